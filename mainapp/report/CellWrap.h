// The lines of a report cell: a line takes as many characters as fit
// strictly inside the cell, at least four, and never a CR, which ends the
// line and is dropped. A cell prints a bounded number of lines.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace kv::report
{

struct CellLine {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const CellLine &) const = default;
};

// The width of a piece of text in the report's font.
using TextMeasure = std::function<double(const QString &)>;

// The most lines a cell prints; a row of cells stays within a fifth of a page.
inline constexpr int kMaxCellLines = 16;

// The lines of `text` in a cell `width` wide, at most `maxLines`. Each
// character's advance is measured once to find where a line ends, and the
// line is measured whole to confirm it, so the work grows with what is
// printed, never with the square of the text.
// With `atSpaces` a line that would end inside a word ends after the last
// space before it instead (a word wider than the cell still breaks).
std::vector<CellLine> WrapCell(const QString &text, double width, const TextMeasure &measure,
                               int maxLines = kMaxCellLines, bool atSpaces = false);

} // namespace kv::report
