// Sizes and first placements that follow the font: tables whose columns
// hold their texts, controls as wide as their captions, windows as large
// as their content and placed over their owner, on the screen and clear of
// the owner's menu bar.
#pragma once

#include <QSize>

class QComboBox;
class QTableWidget;
class QWidget;

namespace kv::widgets
{

// Widens every shown column (width above 0) to its header text and its
// cells' texts; a word-wrapping header needs its longest word, and grows
// in height to its wrapped lines.
void FitColumnsToText(QTableWidget *grid);

// Widens one column, when shown, to the text of one cell (row -1: the
// header).
void WidenColumnToCell(QTableWidget *grid, int row, int col);

// The size at which the table shows every row and column without scroll
// bars.
QSize TableContentSize(const QTableWidget *grid);

// Widens the labels, buttons, check boxes and combo boxes under `root`
// that are narrower than their text, and their frames with them; returns
// how many pixels `root`'s widest child grew past its right edge.
int GrowControlsToText(QWidget *root);

// Gives `window` at least `needed` (within the screen's free area) and
// keeps it on that screen, below the menu bar of its owner (the parent
// window, or the program's main window).
void KeepOnScreen(QWidget *window, QSize needed);

// A drop-down list that opens as a scrolling list of at most `rows`
// entries below the box, never as tall as the screen.
void LimitListRows(QComboBox *combo, int rows);

// The first placement: `needed` as above, centred over the owner (the
// screen when there is none).
void PlaceOverOwner(QWidget *window, QSize needed);

} // namespace kv::widgets
