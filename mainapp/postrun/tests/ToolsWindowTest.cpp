// The tools window from Ctrl+F1 of a loaded main window: the filter slider
// and the second low-pass filter applied to every loaded test at once, and
// the thermocouple offsets handed on as one unsigned byte.
#include "mainapp/mainwindow/tests/ProgramFixture.h"

#include "mainapp/devicelink/ParamWindow.h"
#include "mainapp/postrun/frmTools.h"

#include "RecordedTest.h"
#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <map>

using kv::mainwindow::test::ProgramTest;
using namespace kv::chart;

namespace
{

// An open parameter window: what it is handed.
struct SeenParams : kv::devicelink::ParamWindow {
    // Keeps the last value handed for each key. A later hand-off for the same key replaces the
    // earlier one.
    void Update(std::int16_t &key, float &value) override { seen[key] = value; }
    std::map<int, float> seen;
};

// The main window is loaded on construction. open presses Ctrl+F1 and returns the first visible
// frmTools among the top-level widgets, or null if there is none.
class ToolsWindowTest : public ProgramTest
{
protected:
    ToolsWindowTest() { w().Form_Load({}); }
    kv::postrun::frmTools *open()
    {
        QTest::keyClick(&w(), Qt::Key_F1, Qt::ControlModifier);
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<kv::postrun::frmTools *>(top); t && t->isVisible())
                return t;
        return nullptr;
    }
    void addTests(int n)
    {
        for (int i = 0; i < n; ++i) {
            kv::test::AddRecordedTest(*w().oGraphs, w().tests, QStringLiteral("T%1").arg(i), 100);
            // Clears row 1's modified mark after each addition, so a "*" seen later comes from the
            // tools window.
            w().tests.setTextMatrix(1, 43, QString());
        }
    }
    // Counts the calls to ActualizaTodo that asked for a recalculation.
    int recalculations = 0;
};

TEST_F(ToolsWindowTest, SliderMarksEveryTestAndRecalculatesAll)
{
    KVView38 &chart = *w().oGraphs;
    chart.setFilterA(5);
    addTests(2);
    const auto before = w().hooks.ActualizaTodo;
    // Wraps the hook and still calls the one it replaced, so the window keeps its usual behaviour
    // while being counted.
    w().hooks.ActualizaTodo = [&](bool recalc) {
        recalculations += recalc ? 1 : 0;
        before(recalc);
    };
    kv::postrun::frmTools *tools = open();
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(program.linkMachine.connect_details);
    EXPECT_EQ(tools->sFiltroa->maximum(), 19);
    EXPECT_EQ(tools->sFiltroa->value(), 5);
    // Opening the window reads the chart's filter value and does not recalculate.
    EXPECT_EQ(recalculations, 0);

    // One Right key step moves the slider from 5 to 6. The chart, the label, one recalculation and
    // every loaded test's TD_HFfilter and mark all follow.
    QTest::keyClick(tools->sFiltroa, Qt::Key_Right);
    EXPECT_EQ(chart.FilterA(), 6);
    EXPECT_EQ(tools->lblFiltroa->text(), "6");
    EXPECT_FALSE(tools->lblFiltroHz->text().isEmpty());
    EXPECT_EQ(recalculations, 1);
    for (int t = 0; t < 2; ++t) {
        chart.setTestsel(std::int16_t(t));
        EXPECT_EQ(chart.Test(TD_HFfilter).toInt(), 6) << t;
        EXPECT_EQ(w().tests.TextMatrix(t + 1, 43), "*") << t;
    }
    QTest::keyClick(tools, Qt::Key_Escape);
    EXPECT_FALSE(tools->isVisible());
    // connect_details stays set after the window is closed.
    EXPECT_TRUE(program.linkMachine.connect_details) << "for the rest of the run";
}

TEST_F(ToolsWindowTest, OpeningWithTheSecondLowPassTicksItAndMarksTheTests)
{
    KVView38 &chart = *w().oGraphs;
    // With the second low-pass already on, opening the window ticks its box. Opening alone writes
    // TD_LowPass2 into the test and marks the test modified.
    chart.setLowPass2(1);
    addTests(1);
    kv::postrun::frmTools *tools = open();
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->chkLowPass2->isChecked());
    chart.setTestsel(0);
    EXPECT_EQ(chart.Test(TD_LowPass2).toInt(), 1);
    EXPECT_EQ(w().tests.TextMatrix(1, 43), "*");
    tools->chkLowPass2->click();
    EXPECT_EQ(chart.LowPass2(), 0);
    tools->close();
}

TEST_F(ToolsWindowTest, OffsetsReachTheProgramsCopyAsOneByteAndRefreshKeepsElevenEntries)
{
    program.link.state.params.termo_offset1 = 2;
    // 2 is found in the list, so it is shown. 9 is not, so the second list has no current entry.
    program.link.state.params.termo_offset2 = 9; // outside the list: nothing chosen
    SeenParams window;
    // The window opened in the Throttle slot receives what the combo boxes hand on.
    program.link.windows.open(kv::devicelink::ParamWindowSlot::Throttle, &window);
    kv::postrun::frmTools *tools = open();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->cmbT1->currentText(), "2");
    EXPECT_EQ(tools->cmbT2->currentIndex(), -1);

    // A negative offset is handed as its unsigned byte: -2 becomes 256 - 2 = 254, -1 becomes 255,
    // and 3 stays 3.
    const struct {
        QComboBox *list;
        int key;
        const char *chosen;
        float handed;
    } cases[] = {{tools->cmbT1, CTRL_TC1, "-2", 254},
                 {tools->cmbT1, CTRL_TC1, "3", 3},
                 {tools->cmbT2, CTRL_TC2, "-1", 255}};
    for (const auto &c : cases) {
        const int index = c.list->findText(c.chosen);
        ASSERT_GE(index, 0);
        c.list->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, so the signal is emitted here, as a choice by
        // the operator would emit it.
        emit c.list->activated(index);
        EXPECT_FLOAT_EQ(window.seen[c.key], c.handed) << c.chosen;
    }

    // After two refreshes each list still holds eleven entries, so a refresh does not append to
    // the lists.
    w().hooks.ActualizaVentanas();
    w().hooks.ActualizaVentanas();
    EXPECT_EQ(tools->cmbT1->count(), 11);
    EXPECT_EQ(tools->cmbT2->count(), 11);
    tools->close();
    // Closes the slot so it does not keep a pointer to the window on this stack frame.
    program.link.windows.close(kv::devicelink::ParamWindowSlot::Throttle);
}

} // namespace
