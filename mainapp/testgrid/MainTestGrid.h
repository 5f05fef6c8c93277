// The main window's test grid: one row per loaded test over the chart's
// tests, its computed columns and colours, the current test and its
// selection by mouse and keys, showing and hiding tests, removing them,
// and the cell editor with the properties window.
#pragma once

#include "TestGridHooks.h"
#include "TestGridView.h"
#include "grdProp.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <optional>

class QMenu;
class QTableWidget;

namespace kv::analysis
{
class TestGrid;
}
namespace kv::channels
{
class ChannelTable;
}
namespace kv::chart
{
class KVView38;
}
namespace kv::common
{
class App;
}

namespace kv::testgrid
{

class frmTestProperties;

// The main window's editing controls of the grid.
struct GridControls {
    QTableWidget *grd = nullptr;
    QLineEdit *txtGrd = nullptr;
    QComboBox *cmbCorrection = nullptr;
    QPushButton *cmdComments = nullptr;
    QPushButton *picCalcular = nullptr;
    QMenu *mnColumns = nullptr;
};

class MainTestGrid : public QObject
{
    Q_OBJECT
public:
    // `host` is the main window: it owns the grid's editing controls.
    MainTestGrid(kv::common::App &app, kv::channels::ChannelTable &channels,
                 kv::analysis::TestGrid &tests, QWidget *host, GridControls controls);
    ~MainTestGrid() override;

    // Columns, titles and widths.
    void SetGridHeaders();
    // Computed columns of every row; nothing without tests.
    void ActualizaGrid();
    // Text of a maximum cell for channel `c` of the selected test at X `position`.
    QString FormatMaxCell(std::int16_t c, float position);
    void ActualizaColoresEnsayos();

    // Selection, visibility and removal.
    void SelectTest(int test);
    // Draws or hides a test and marks its row so; the selection stays.
    void setTestVisible(int test, bool shown);
    void ShowHideAll();
    void mnQuitar_Click();
    void mnNuevo_Click();
    void ActualizaVentanas();
    void UpdatePanels();

    // The properties window (opened when needed) and its refresh after
    // the configuration dialog.
    void ShowProperties();
    void grdProp_Load();
    frmTestProperties *properties() const;

    // The column chooser over the header; `col` of an item chosen.
    void ShowColumnChooser(const QPoint &globalPos);
    void mnColumn_Click(int col);
    // The tool tip of a test cell.
    QString ToolTipOf(int row, int col) const;

    // The cell editor binds at the window's load.
    void grdProp_inicializar();

    kv::common::App &app;
    kv::channels::ChannelTable &channels;
    kv::analysis::TestGrid &tests;
    GridControls controls;
    TestGridHooks hooks;
    TestGridView view;
    grdProp editor;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    kv::chart::KVView38 &chart() const;
    void RowColChange();
    // True over a cell of a hidden test, its mark column aside.
    bool hiddenTestCell(const QPoint &pos) const;
    void cellMouseDown(Qt::MouseButton button, const QPoint &pos);
    void headerMouseDown(Qt::MouseButton button, const QPoint &pos);
    void gridDelete();
    void widenForText(int col, const QString &text);
    void markVisible(int row, bool shown);
    // A run started while a removal asked: the operator is told, nothing goes.
    bool startedMeanwhile();

    QWidget *host_;
    QPointer<frmTestProperties> properties_;
    bool showAll_ = false; // inverted by every ShowHideAll
    std::uint64_t readoutTest_ = 0; // serial of the test the read-outs were written for
    std::optional<QPoint> hiddenPressAt_; // where the last press fell on a hidden test's cell
};

} // namespace kv::testgrid
