/*
 * Builds the controller of the main window's test grid and routes the table widget's input through
 * it. Mouse and key events of the grid, its viewport and its header's viewport go to this object's
 * event filter. Current-cell changes, clicks on the mark column and double-clicks go to the
 * selection, visibility and properties handlers. The properties window is created on first request
 * and held through a guarded pointer, so a refresh reaches it only while it exists and is visible.
 */
#include "MainTestGrid.h"

#include "GridColumns.h"
#include "frmTestProperties.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/App.h"
#include "mainapp/common/ToolWindowFocus.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace kv::testgrid
{

MainTestGrid::MainTestGrid(kv::common::App &app_, kv::channels::ChannelTable &channels_,
                           kv::analysis::TestGrid &tests_, QWidget *host, GridControls controls_)
    : QObject(host), app(app_), channels(channels_), tests(tests_), controls(controls_),
      view(app_, tests_, controls_.grd, app_.frmMain.cargando, app_.frmMain.grd_colwidth), editor(*this),
      host_(host)
{
    setObjectName(QStringLiteral("testGrid"));
    QTableWidget *grd = controls.grd;
    // Move events reach the filter even with no button held.
    grd->setMouseTracking(true);
    // Presses on cells arrive at the viewport and presses on titles at the header's viewport, not
    // at the table itself, so each gets its own filter.
    grd->viewport()->installEventFilter(this);
    grd->horizontalHeader()->viewport()->installEventFilter(this);
    grd->installEventFilter(this);
    connect(grd, &QTableWidget::currentCellChanged, this, &MainTestGrid::RowColChange);
    connect(grd, &QTableWidget::cellClicked, this, [this](int row, int col) {
        // The mark shows what is drawn: a click turns that over.
        if (col == 0 && row < chart().testcount()) {
            // The row's test becomes the chart's selected one so that the following
            // Test(TD_Visible) reads that test. Grid rows count from 0 but test rows from 1, hence
            // row + 1. A value of 0 means hidden, so a hidden test is shown and a shown one
            // hidden.
            chart().setTestsel(std::int16_t(row));
            markVisible(row + 1, chart().Test(kv::chart::TD_Visible).toInt() == 0);
        }
    });
    connect(grd, &QTableWidget::cellDoubleClicked, this, &MainTestGrid::ShowProperties);
}

MainTestGrid::~MainTestGrid()
{
    delete properties_;
}

kv::chart::KVView38 &MainTestGrid::chart() const
{
    return *app.chart;
}

void MainTestGrid::grdProp_inicializar()
{
    editor.inicializar(host_, app.frmMain.cargando, controls.grd, controls.txtGrd,
                       controls.cmbCorrection, controls.cmdComments, controls.picCalcular);
}

void MainTestGrid::ShowProperties()
{
    // Created on the first double-click, parented to the main window, and reused after that.
    if (!properties_)
        properties_ = new frmTestProperties(*this, host_);
    kv::common::BringForward(properties_);
}

frmTestProperties *MainTestGrid::properties() const
{
    return properties_;
}

void MainTestGrid::grdProp_Load()
{
    // A closed or never-opened window is not reloaded.
    if (properties_ && properties_->isVisible())
        properties_->Form_Load();
}

} // namespace kv::testgrid
