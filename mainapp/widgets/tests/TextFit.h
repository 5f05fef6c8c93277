// Checks for tests of windows: texts measured with their own font against
// the room their cell or control gives them.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>

#include "WindowShot.h"

namespace kv::widgets::test
{

// Columns (shown) narrower than their title or one of their cells' texts.
inline QStringList CutColumns(const QTableWidget &grid)
{
    QStringList cut;
    const QHeaderView *header = grid.horizontalHeader();
    // Wrapping titles are checked word by word, split at single spaces. Each word must fit with 4
    // pixels of margin, and a title is reported once for every word that does not fit.
    const bool wraps = header->defaultAlignment() & Qt::TextWordWrap;
    const QFontMetrics titleFont(header->font());
    for (int c = 0; c < grid.columnCount(); ++c) {
        const int width = grid.columnWidth(c);
        if (width <= 0 || grid.isColumnHidden(c))
            continue;
        const QTableWidgetItem *h = grid.horizontalHeaderItem(c);
        const QString title = h ? h->text() : QString();
        QStringList pieces = wraps ? title.split(QLatin1Char(' ')) : QStringList{title};
        for (const QString &piece : pieces)
            if (titleFont.horizontalAdvance(piece) + 4 > width)
                cut << QStringLiteral("title %1 \"%2\"").arg(c).arg(title);
        for (int r = 0; r < grid.rowCount(); ++r) {
            const QTableWidgetItem *item = grid.item(r, c);
            // Missing items and hidden rows are skipped.
            if (!item || grid.isRowHidden(r))
                continue;
            const QFontMetrics cellFont(item->font());
            // An icon adds its width plus 4. For a 60-pixel column, a 50-pixel text with a
            // 16-pixel icon needs 50 + 20 + 4 = 74, so the cell is reported as cut.
            const int icon = item->icon().isNull() ? 0 : grid.iconSize().width() + 4;
            if (cellFont.horizontalAdvance(item->text()) + icon + 4 > width)
                cut << QStringLiteral("cell %1,%2 \"%3\"").arg(r).arg(c).arg(item->text());
        }
    }
    return cut;
}

// Labels, buttons and lists under `root` narrower than their text.
inline QStringList CutControls(const QWidget &root)
{
    QStringList cut;
    // Searches all descendants, not only the direct children.
    for (const QWidget *w : root.findChildren<QWidget *>()) {
        QString text;
        int need = 0;
        if (const auto *l = qobject_cast<const QLabel *>(w); l && !l->wordWrap() &&
                                                             l->pixmap().isNull()) {
            text = l->text();
            need = l->fontMetrics().horizontalAdvance(text) + 2 * l->margin();
        } else if (const auto *p = qobject_cast<const QPushButton *>(w)) {
            text = p->text().remove(QLatin1Char('&'));
            need = p->fontMetrics().horizontalAdvance(text) + 8;
        } else if (const auto *b = qobject_cast<const QAbstractButton *>(w)) {
            text = b->text();
            need = b->sizeHint().width();
        } else if (const auto *c = qobject_cast<const QComboBox *>(w)) {
            text = c->currentText();
            need = c->sizeHint().width();
        }
        // A control with empty text is never reported, and neither are wrapping labels and labels
        // showing a pixmap, which never get a text here.
        if (!text.isEmpty() && need > w->width())
            cut << QStringLiteral("%1 \"%2\" %3 < %4")
                       .arg(w->objectName(), text)
                       .arg(w->width())
                       .arg(need);
    }
    return cut;
}

using kv::test::SaveShot;

} // namespace kv::widgets::test
