// Shows the test grid's rows in the main window's table widget: titles,
// texts and grey cells follow the row store; the store's current row is
// the widget's and a row the operator picks becomes the store's. Column 0
// shows the visibility mark, columns 3 and 4 the test's colours. Column
// widths stay in step with the settings' copy (twips).
#pragma once

#include <QColor>
#include <QList>
#include <QObject>

#include <array>

class QTableWidget;
class QTableWidgetItem;

namespace kv::analysis
{
class TestGrid;
}
namespace kv::common
{
class App;
}

namespace kv::testgrid
{

class TestGridView : public QObject
{
    Q_OBJECT
public:
    // `cargando` is held while the view moves the widget's current cell.
    TestGridView(const kv::common::App &app, kv::analysis::TestGrid &store, QTableWidget *grd,
                 bool &cargando, std::array<int, 44> &widthsTwips);

    // Back and text colours of columns 3 and 4 of a test row.
    void setTestColours(int row, QColor power, QColor torque);
    // The visibility mark of column 0.
    void setMark(int row, bool shown);
    bool mark(int row) const;
    // The back colour a cell shows; invalid for none.
    QColor back(int row, int col) const;
    // Widths from the settings' copy; 0 hides a column.
    void applyWidths();

private:
    struct Look {
        QColor power, torque;
        bool mark = true;
    };
    void rebuild();
    void fillRow(int row);
    void fillCell(int row, int col);
    QTableWidgetItem *item(int row, int col);
    void fillHeader(int first, int last);
    void showCurrentRow();
    void userMovedTo(int widgetRow, int widgetCol);
    // Widens a shown column to one cell's text (row -1: the title).
    void widenFor(int widgetRow, int col);
    void widthChanged(int col, int pixels);

    const kv::common::App &app_;
    kv::analysis::TestGrid &store_;
    QTableWidget *grd_;
    bool &cargando_;
    std::array<int, 44> &widths_;
    QList<Look> looks_; // by test row - 1
    bool syncing_ = false;
};

} // namespace kv::testgrid
