// The current test, showing and hiding tests, and removing them.
#include "MainTestGrid.h"
#include "frmTestProperties.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/ChartModel.h"
#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/analysis/TestCreation.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"

#include <QTableWidget>

namespace kv::testgrid
{

namespace
{

using namespace kv::chart;

constexpr int kTest2WidthTwips = 3000;

// Empties the cursor's channel and X read-outs of the status bar.
void clearCursorPanels(const TestGridHooks &hooks)
{
    if (!hooks.setPanel)
        return;
    hooks.setPanel(QStringLiteral("channel"), QString());
    hooks.setPanel(QStringLiteral("x_val"), QString());
}

} // namespace

void MainTestGrid::SelectTest(int test)
{
    KVView38 &chart = this->chart();
    kv::analysis::MakeCurrentTest(chart, test);
    kv::analysis::SkipHiddenCurrentTest(chart);
}

void MainTestGrid::RowColChange()
{
    const int row = tests.Row();
    if (app.chart == nullptr || app.frmMain.cargando || row <= 0 || row == chart().TestSelCUR() + 1)
        return;
    SelectTest(row - 1);
    // A hidden test passes the selection on: the row follows it.
    if (chart().TestSelCUR() + 1 != row)
        tests.setRow(chart().TestSelCUR() + 1);
    chart().Refresh();
    ActualizaVentanas();
}

void MainTestGrid::setTestVisible(int test, bool shown)
{
    KVView38 &chart = this->chart();
    if (test < 0 || test >= chart.testcount())
        return;
    const std::int16_t remembered = chart.testsel();
    chart.setTestsel(std::int16_t(test));
    chart.setTest(TD_Visible, shown ? -1 : 0);
    view.setMark(test + 1, shown);
    chart.setTestsel(remembered);
}

void MainTestGrid::markVisible(int row, bool shown)
{
    KVView38 &chart = this->chart();
    if (row < 1 || row >= tests.Rows())
        return;
    const std::int16_t remembered = chart.testsel();
    kv::analysis::MakeCurrentTest(chart, row - 1);
    setTestVisible(row - 1, shown);
    kv::analysis::SkipHiddenCurrentTest(chart);
    tests.setRow(chart.TestSelCUR() + 1);
    ActualizaVentanas();
    chart.ScaleAdjust();
    if (chart.testsel() != remembered)
        chart.setTestsel(remembered);
}

void MainTestGrid::ShowHideAll()
{
    KVView38 &chart = this->chart();
    app.frmMain.cargando = true;
    controls.grd->setUpdatesEnabled(false);
    for (std::int16_t i = 0; i < chart.testcount(); ++i)
        setTestVisible(i, showAll_);
    if (tests.Rows() > 1) {
        kv::analysis::MakeCurrentTest(chart, 0);
        tests.setRow(1);
    }
    showAll_ = !showAll_;
    controls.grd->setUpdatesEnabled(true);
    app.frmMain.cargando = false;
    chart.Refresh();
    ActualizaVentanas();
}

bool MainTestGrid::startedMeanwhile()
{
    if (!hooks.test_running || !hooks.test_running())
        return false;
    app.warning(QStringLiteral("A run started while you were asked: no test was removed."));
    return true;
}

void MainTestGrid::mnQuitar_Click()
{
    KVView38 &chart = this->chart();
    // The running test records into its own test: none is removed meanwhile.
    if (hooks.test_running && hooks.test_running())
        return;
    if (hooks.HidePopup)
        hooks.HidePopup();
    if (chart.testcount() == 0)
        return;
    if (chart.testcount() == 1) {
        mnNuevo_Click();
        return;
    }
    // The test asked about, held by identity: a run that starts during the
    // question takes test 0 and moves the others.
    const ChartTest *asked = chart.model().loadedTest(chart.TestSelCUR());
    const std::uint64_t serial = asked ? asked->serial : 0;
    if (hooks.AskSaveTests && !hooks.AskSaveTests(chart.TestSelCUR() + 1))
        return;
    const int t = chart.model().indexOfSerial(serial);
    if (startedMeanwhile() || t < 0)
        return;
    editor.OcultarCajasGrid();
    tests.removeTestRow(t + 1);
    chart.RemoveTest(std::int16_t(t));
    kv::analysis::CurrentTestRemoved(chart, t);
    ActualizaColoresEnsayos();
    chart.Refresh();
    ActualizaVentanas();
}

void MainTestGrid::mnNuevo_Click()
{
    KVView38 &chart = this->chart();
    if (hooks.test_running && hooks.test_running())
        return;
    if (hooks.HidePopup)
        hooks.HidePopup();
    if (hooks.AskSaveTests && !hooks.AskSaveTests(0))
        return;
    if (startedMeanwhile())
        return;
    editor.OcultarCajasGrid();
    while (chart.testcount() > 0)
        chart.RemoveTest(0);
    tests.clearTests();
    chart.setZoom(1);
    chart.setScroll(0);
    chart.setScrollY(0);
    chart.Refresh();
    ActualizaVentanas();
    if (hooks.LoadChannelListCtrl)
        hooks.LoadChannelListCtrl();
}

void MainTestGrid::ActualizaVentanas()
{
    if (hooks.EndCutMode)
        hooks.EndCutMode();
    if (hooks.setPanel)
        hooks.setPanel(QStringLiteral("tests"), kv::analysis::testsPanelText(app));
    if (app.frmMain.cargando)
        return;
    // With no test left the name of the last one goes too.
    if (hooks.setPanel)
        hooks.setPanel(QStringLiteral("name"), kv::analysis::CurrentTestName(chart(), tests));
    // The cursor's read-outs and the channel list's names were the test's
    // current when they were written: with another test current the
    // read-outs wait for the cursor to move again, and the list is rebuilt.
    const kv::chart::ChartTest *current =
        chart().testcount() > 0 ? chart().model().loadedTest(chart().TestSelCUR()) : nullptr;
    if (const std::uint64_t serial = current ? current->serial : 0; serial != readoutTest_) {
        readoutTest_ = serial;
        clearCursorPanels(hooks);
        if (hooks.LoadChannelListCtrl)
            hooks.LoadChannelListCtrl();
    }
    if (properties_ && properties_->isVisible())
        properties_->actualizar();
    if (hooks.RefreshTools)
        hooks.RefreshTools();
}

void MainTestGrid::UpdatePanels()
{
    const bool on = app.cfg.secondary_test != 0;
    chart().setSecondaryTest(app.cfg.secondary_test);
    if (hooks.showPanel)
        hooks.showPanel(QStringLiteral("test2"), on, kTest2WidthTwips);
}

} // namespace kv::testgrid
