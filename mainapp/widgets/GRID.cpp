/*
 * Edits the cells of a QTableWidget in place: a line edit, or a combo box the caller passes in, is
 * placed over the current cell and its text goes back into the cell when committed. `inicializar`
 * must run first; it stores the host window, grid, editor, event sink, settings store and a shared
 * loading flag. Clicks and cell moves hand the cell to the sink's `EditarCelda`, which picks the
 * editor; committed text passes the sink's `ValidarCelda`. Keys in the editor walk to neighbouring
 * editable cells. Column widths are read from and written to the settings store in twips, written
 * when the host hides.
 */
#include "GRID.h"

#include "WindowFit.h"

#include "mainapp/common/Twips.h"

#include "mainapp/common/Settings.h"
#include "mainapp/common/SettingsStore.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

namespace kv::grid
{

namespace
{

using kv::widgets::LimitListRows;

// Entries a list placed over a cell shows before it scrolls.
constexpr int kListRows = 15;

// Sets a flag for the lifetime of the object and clears it afterwards.
class FlagOn
{
public:
    explicit FlagOn(bool &flag) : flag_(flag) { flag_ = true; }
    ~FlagOn() { flag_ = false; }
    FlagOn(const FlagOn &) = delete;
    FlagOn &operator=(const FlagOn &) = delete;

private:
    // A reference, so the flag must outlive this object.
    bool &flag_;
};

// Places a box over a cell of the grid's viewport.
void placeOver(QWidget *box, QTableWidget *grd, int row, int col)
{
    // `visualRect` is in viewport coordinates, which is why every box placed here is a child of
    // the viewport; a box is never made shorter than its own size hint.
    const QRect cell = grd->visualRect(grd->model()->index(row, col));
    box->setGeometry(cell.x(), cell.y(), cell.width(),
                     std::max(cell.height(), box->sizeHint().height()));
}

} // namespace

GRID::GRID(QObject *parent) : QObject(parent) {}

void GRID::inicializar(QWidget *host, bool &cargando, QTableWidget *grd, QLineEdit *txtGrd,
                       GridEvents &events, kv::common::SettingsStore &store, int fixedCols)
{
    host_ = host;
    // The loading flag belongs to the caller. While it is set, scrolling, typing and cell moves
    // are ignored here.
    cargando_ = &cargando;
    grd_ = grd;
    txtGrd_ = txtGrd;
    events_ = &events;
    store_ = &store;
    fixedCols_ = fixedCols;
    // Qt's own cell editors never open; all editing goes through the line edit or a combo placed
    // by this class.
    grd_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Parented to the viewport so that `placeOver`'s viewport coordinates apply to it.
    txtGrd_->setParent(grd_->viewport());
    txtGrd_->hide();
    // The host's Hide saves the widths; the grid gives Enter and focus-out; the editor gives keys
    // and focus-out.
    host_->installEventFilter(this);
    grd_->installEventFilter(this);
    txtGrd_->installEventFilter(this);
    connect(grd_, &QTableWidget::cellClicked, this, &GRID::onClick);
    connect(grd_, &QTableWidget::currentCellChanged, this, &GRID::onCurrentCellChanged);
    // A scrolled grid would leave the boxes over the wrong cell, so they are hidden, except while
    // loading.
    const auto scrolled = [this] {
        if (!*cargando_)
            OcultarCajas();
    };
    connect(grd_->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(grd_->horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    // Only typing marks a change. `setText` in `EditarCelda` runs under the loading flag, so
    // opening a cell never counts as one.
    connect(txtGrd_, &QLineEdit::textChanged, this, [this] {
        if (!*cargando_)
            cambio_ = true;
    });
}

QString GRID::cellText(int row, int col) const
{
    const QTableWidgetItem *item = grd_->item(row, col);
    return item != nullptr ? item->text() : QString();
}

bool GRID::editable(int row, int col) const
{
    // Columns below `fixedCols_` are never editable, and neither are hidden or zero-sized rows and
    // columns.
    if (row < 0 || row >= grd_->rowCount() || col < fixedCols_ || col >= grd_->columnCount())
        return false;
    if (grd_->isRowHidden(row) || grd_->rowHeight(row) == 0 || grd_->isColumnHidden(col) ||
        grd_->columnWidth(col) == 0)
        return false;
    const QTableWidgetItem *item = grd_->item(row, col);
    // A cell with no item yet is editable; `commit` creates the item.
    if (item == nullptr)
        return true;
    const QBrush fore = item->foreground();
    // Any foreground colour other than black marks the cell read-only.
    return fore.style() == Qt::NoBrush || fore.color() == QColor(Qt::black);
}

void GRID::EditarCelda()
{
    // Cleared so that a cell opened and left without typing skips validation.
    cambio_ = false;
    const int row = grd_->currentRow(), col = grd_->currentColumn();
    if (grd_->rowCount() == 0 || row < 0 || row >= grd_->rowCount() || col < 0)
        return;
    {
        FlagOn loading(*cargando_);
        grd_->scrollTo(grd_->model()->index(row, col));
        placeOver(txtGrd_, grd_, row, col);
        txtGrd_->setText(cellText(row, col));
        const QTableWidgetItem *item = grd_->item(row, col);
        const QBrush back = item != nullptr ? item->background() : QBrush();
        QPalette palette = txtGrd_->palette();
        // The editor takes the cell's background colour, or white where the cell has no brush.
        palette.setColor(QPalette::Base,
                         back.style() == Qt::NoBrush ? QColor(Qt::white) : back.color());
        txtGrd_->setPalette(palette);
        editRow_ = row;
        editCol_ = col;
        txtGrd_->show();
        txtGrd_->raise();
        // Focus is taken only while the host is shown; the text is selected either way.
        if (host_->isVisible())
            txtGrd_->setFocus();
        txtGrd_->selectAll();
    }
}

void GRID::EditarCombo(QComboBox *cmb)
{
    cambio_ = false;
    const int row = grd_->currentRow(), col = grd_->currentColumn();
    if (row < 0 || col < 0)
        return;
    editRow_ = row;
    editCol_ = col;
    // Reparented only the first time, so that `placeOver`'s viewport coordinates fit.
    if (cmb->parentWidget() != grd_->viewport())
        cmb->setParent(grd_->viewport());
    LimitListRows(cmb, kListRows);
    placeOver(cmb, grd_, row, col);
    {
        FlagOn loading(*cargando_);
        // Exact, case-sensitive match; text absent from the list gives index -1, so nothing is
        // selected.
        cmb->setCurrentIndex(
            cmb->findText(cellText(row, col), Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    cmb->show();
    if (host_->isVisible() && cmb->isEnabled())
        cmb->setFocus();
    cmb->raise();
}

void GRID::OcultarCajas()
{
    {
        // `hiding_` makes the editor's focus-out, raised by this hide, skip `commit`. Then the
        // sink hides its own boxes.
        FlagOn hiding(hiding_);
        txtGrd_->hide();
    }
    events_->OcultarCajas(*this);
    activo_ = false;
}

bool GRID::commit()
{
    // No typed change, or no cell opened yet: nothing to validate and nothing refused.
    if (!cambio_ || editRow_ < 0)
        return true;
    QString valor = txtGrd_->text();
    bool cancel = false;
    // The sink may rewrite `valor` or set `cancel`. On cancel the cell keeps its old text and
    // `cambio_` stays set, so the next focus-out validates again.
    events_->ValidarCelda(*this, editCol_, valor, cancel);
    if (cancel)
        return false;
    QTableWidgetItem *item = grd_->item(editRow_, editCol_);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        grd_->setItem(editRow_, editCol_, item);
    }
    item->setText(valor);
    cambio_ = false; // the cell now holds the text: no second validation
    return true;
}

void GRID::moveTo(int row, int col)
{
    // Under the loading flag `onCurrentCellChanged` returns at once, so the callers hide the boxes
    // and reopen the editor themselves, one time.
    FlagOn loading(*cargando_);
    grd_->setCurrentCell(row, col);
}

void GRID::raiseEditarCelda()
{
    const int row = grd_->currentRow(), col = grd_->currentColumn();
    // The sink receives the current cell and its text, and chooses which editor, if any, to open.
    events_->EditarCelda(*this, row, col, cellText(row, col));
}

void GRID::SiguienteCelda()
{
    commit();
    OcultarCajas();
    int row = grd_->currentRow(), col = grd_->currentColumn();
    // The next editable cell in reading order; none: the cell stays.
    for (int r = row, c = col + 1; r < grd_->rowCount(); ++r, c = fixedCols_) {
        for (; c < grd_->columnCount(); ++c) {
            if (editable(r, c)) {
                row = r;
                col = c;
                r = grd_->rowCount();
                break;
            }
        }
    }
    grd_->setUpdatesEnabled(false);
    moveTo(row, col);
    grd_->setUpdatesEnabled(true);
    raiseEditarCelda();
    activo_ = true;
}

bool GRID::onEditorKey(int key)
{
    // The change is dropped before hiding, so the focus-out that follows validates nothing;
    // returning false lets the editor see the key too.
    if (key == Qt::Key_Escape) {
        cambio_ = false;
        OcultarCajas();
        return false;
    }
    // Without navigation the rows stay where they are while a cell is typed.
    if (!navigation_)
        return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
               key == Qt::Key_PageDown;
    const int row = grd_->currentRow(), col = grd_->currentColumn();
    const bool nothingSelected = !txtGrd_->hasSelectedText();
    int toRow = row, toCol = col;
    switch (key) {
    case Qt::Key_Tab:
        SiguienteCelda();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter advances only while the grid is active, that is after a click or a move.
        if (!activo_)
            return false;
        SiguienteCelda();
        return true;
    case Qt::Key_Right:
        // Right leaves the cell only with the caret at the end and no selection. `EditarCelda`
        // selects all, so the first Right press only drops the selection.
        if (txtGrd_->cursorPosition() != txtGrd_->text().size() || !nothingSelected)
            return false;
        SiguienteCelda();
        return true;
    case Qt::Key_Left:
        if (txtGrd_->cursorPosition() != 0 || !nothingSelected)
            return false;
        // Stops at column 1; `editable` already refuses columns below `fixedCols_`. With no
        // editable cell to the left, the column stays.
        for (int c = col - 1; c >= 1; --c)
            if (editable(row, c)) {
                toCol = c;
                break;
            }
        break;
    case Qt::Key_Up:
        // Up and Down look for the nearest editable row in the same column; when there is none,
        // the editor reopens on the same cell.
        for (int r = row - 1; r >= 0; --r)
            if (editable(r, col)) {
                toRow = r;
                break;
            }
        break;
    case Qt::Key_Down:
        for (int r = row + 1; r < grd_->rowCount(); ++r)
            if (editable(r, col)) {
                toRow = r;
                break;
            }
        break;
    default:
        return false;
    }
    // The same order as `SiguienteCelda`: commit, hide the boxes, move, then ask the sink for the
    // new cell's editor.
    commit();
    OcultarCajas();
    moveTo(toRow, toCol);
    raiseEditarCelda();
    return true;
}

void GRID::onClick(int row, int col)
{
    // Set again after the sink returns, because the sink may hide the boxes, and `OcultarCajas`
    // clears `activo_`.
    activo_ = true;
    if (grd_->rowCount() == 0 || col < fixedCols_ || grd_->isRowHidden(row) ||
        grd_->rowHeight(row) == 0)
        return;
    events_->EditarCelda(*this, row, col, cellText(row, col));
    activo_ = true;
}

void GRID::onCurrentCellChanged()
{
    if (*cargando_)
        return;
    OcultarCajas();
    // With navigation on, every cell move made by the user reopens an editor on the new cell.
    if (navigation_ && grd_->currentRow() >= 0 && grd_->currentColumn() >= 0)
        raiseEditarCelda();
}

bool GRID::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtGrd_ && event->type() == QEvent::KeyPress)
        return onEditorKey(static_cast<QKeyEvent *>(event)->key());
    // Leaving the editor commits. A refused text takes the focus back while the host is shown, so
    // the operator must correct it or press Escape.
    if (watched == txtGrd_ && event->type() == QEvent::FocusOut && !hiding_ &&
        txtGrd_->isVisible() && !commit() && host_->isVisible())
        txtGrd_->setFocus(); // a refused text keeps the focus
    if (watched == grd_ && event->type() == QEvent::KeyPress && activo_ && navigation_) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SiguienteCelda();
            return true;
        }
    }
    // After the grid loses focus, Enter no longer advances until a click or a move sets `activo_`
    // again.
    if (watched == grd_ && event->type() == QEvent::FocusOut)
        activo_ = false;
    if (watched == host_ && event->type() == QEvent::Hide)
        SaveColWidths();
    return QObject::eventFilter(watched, event);
}

QString GRID::widthKey(int col) const
{
    // Keys are stored under the host's object name, for example `<grid name>_colwidth3` for column
    // 3.
    return grd_->objectName() + QStringLiteral("_colwidth") + QString::number(col);
}

void GRID::CargarColWidths()
{
    for (int c = 0; c < grd_->columnCount(); ++c) {
        // Columns without a stored entry keep their current width; a stored text that is not a
        // number reads as 0 twips.
        const auto stored =
            store_->find(kv::common::kAppSettings, host_->objectName(), widthKey(c));
        if (stored)
            grd_->setColumnWidth(c, kv::common::toPixels(stored->trimmed().toInt()));
    }
}

void GRID::SaveColWidths()
{
    kv::common::SettingsStore::Batch batch(*store_);
    for (int c = 0; c < grd_->columnCount(); ++c) {
        const int pixels = grd_->columnWidth(c);
        const auto stored =
            store_->find(kv::common::kAppSettings, host_->objectName(), widthKey(c));
        // A width that shows as stored keeps its stored twips.
        if (stored && kv::common::toPixels(stored->trimmed().toInt()) == pixels)
            continue;
        store_->write(kv::common::kAppSettings, host_->objectName(), widthKey(c),
                      QString::number(kv::common::toTwips(pixels)));
    }
}

} // namespace kv::grid
