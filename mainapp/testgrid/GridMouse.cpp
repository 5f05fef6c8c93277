// The test grid's mouse and keys: the current test from a click, the
// Test menu over a row, the header's show-all cell and column chooser,
// the snapshot tool tip and the Delete key.
#include "GridColumns.h"
#include "MainTestGrid.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/ChartModel.h"
#include "chartcontrol/model/ChartTest.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Twips.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>

namespace kv::testgrid
{

namespace
{

constexpr int kBorderPixels = 4; // a press this near a title's edge resizes the column

} // namespace

bool MainTestGrid::eventFilter(QObject *watched, QEvent *event)
{
    QTableWidget *grd = controls.grd;
    const QEvent::Type type = event->type();
    if (watched == grd && type == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        gridDelete();
        return true;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint pos = mouse->position().toPoint();
    if (watched == grd->horizontalHeader()->viewport()) {
        if (type != QEvent::MouseButtonPress)
            return false;
        QHeaderView *header = grd->horizontalHeader();
        const int col = header->logicalIndexAt(pos);
        const int edge = header->sectionViewportPosition(col) + header->sectionSize(col);
        if (mouse->button() == Qt::LeftButton && col >= 0 &&
            std::abs(pos.x() - edge) <= kBorderPixels)
            return false;
        headerMouseDown(mouse->button(), pos);
        return true;
    }
    if (watched != grd->viewport())
        return false;
    if (type == QEvent::MouseMove) {
        grd->viewport()->setToolTip(ToolTipOf(grd->rowAt(pos.y()) + 1, grd->columnAt(pos.x())));
        return false;
    }
    // The release and the double click of a press on a hidden test's cell
    // go nowhere: by then the row under the mouse may be another test's.
    if (type != QEvent::MouseButtonPress)
        return hiddenPressAt_ &&
               (pos - *hiddenPressAt_).manhattanLength() <= QApplication::startDragDistance();
    hiddenPressAt_.reset();
    if (mouse->button() != Qt::LeftButton) {
        cellMouseDown(mouse->button(), pos);
        return true;
    }
    if (chart().testcount() > 0) {
        const bool hidden = hiddenTestCell(pos);
        // The press first makes the row under the mouse current; a hidden
        // test passes the selection on and the row follows.
        const int row = grd->rowAt(pos.y());
        const int col = grd->columnAt(pos.x());
        if (row >= 0 && col >= 0)
            grd->setCurrentCell(row, col);
        if (tests.Row() >= 1 && tests.Row() - 1 <= chart().testcount())
            SelectTest(tests.Row() - 1);
        // Its cell opens no editor over the test selected.
        if (hidden) {
            hiddenPressAt_ = pos;
            return true;
        }
    }
    return false;
}

bool MainTestGrid::hiddenTestCell(const QPoint &pos) const
{
    QTableWidget *grd = controls.grd;
    const kv::chart::ChartTest *test = chart().model().loadedTest(grd->rowAt(pos.y()));
    return test != nullptr && grd->columnAt(pos.x()) > 0 && test->header.visible == 0;
}

void MainTestGrid::cellMouseDown(Qt::MouseButton button, const QPoint &pos)
{
    QTableWidget *grd = controls.grd;
    const int row = grd->rowAt(pos.y()) + 1;
    if (button == Qt::MiddleButton) {
        if (app.cfg.secondary_test != 0 && row >= 1 && hooks.setPanel)
            hooks.setPanel(QStringLiteral("test2"), tests.TextMatrix(row, 1));
    } else if (button == Qt::RightButton && row >= 1 && tests.Rows() > 1) {
        tests.setRow(row);
        RowColChange();
        chart().setTestsel(std::int16_t(row - 1));
        if (hooks.PopupTestMenu)
            hooks.PopupTestMenu(grd->viewport()->mapToGlobal(pos));
    }
}

void MainTestGrid::headerMouseDown(Qt::MouseButton button, const QPoint &pos)
{
    QTableWidget *grd = controls.grd;
    if (button == Qt::RightButton) {
        ShowColumnChooser(grd->horizontalHeader()->viewport()->mapToGlobal(pos));
    } else if (button == Qt::LeftButton && chart().testcount() > 0 &&
               grd->horizontalHeader()->logicalIndexAt(pos) == 0) {
        ShowHideAll();
    }
}

void MainTestGrid::ShowColumnChooser(const QPoint &globalPos)
{
    QMenu *menu = controls.mnColumns;
    QTableWidget *grd = controls.grd;
    for (int c = 0; c < kTestColumns; ++c) {
        const QString title = ColumnName(tests, c);
        const QString name = QStringLiteral("mnColumn%1").arg(c);
        auto *item = menu->findChild<QAction *>(name);
        if (item == nullptr && title.isEmpty())
            continue;
        if (item == nullptr) {
            item = menu->addAction(title);
            item->setObjectName(name);
            item->setCheckable(true);
            connect(item, &QAction::triggered, this, [this, c] { mnColumn_Click(c); });
        }
        item->setText(title);
        item->setVisible(!title.isEmpty());
        item->setChecked(grd->columnWidth(c) > 0);
    }
    menu->popup(globalPos);
}

void MainTestGrid::mnColumn_Click(int col)
{
    QTableWidget *grd = controls.grd;
    grd->setColumnWidth(col, grd->columnWidth(col) > 0 ? 0 : kv::common::toPixels(kChooserWidth));
}

QString MainTestGrid::ToolTipOf(int row, int col) const
{
    if (tests.Rows() <= 1 || row < 1 || col != 39)
        return {};
    return SnapshotToolTip(tests.TextMatrix(row, 36), tests.TextMatrix(row, 39));
}

void MainTestGrid::gridDelete()
{
    // No test file is deleted while a test records.
    if (hooks.test_running && hooks.test_running())
        return;
    if (hooks.mnBorrar)
        hooks.mnBorrar();
}

} // namespace kv::testgrid
