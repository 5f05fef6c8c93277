// The load-cell wizard against the bench simulator: the calibration from
// the unloaded cell and a known weight, what it sends, the factor's range,
// and that closing without OK leaves the calibration last applied.
#include "ControllerWinFixture.h"

#include "mainapp/controllerwin/LoadCellMath.h"
#include "mainapp/controllerwin/WinControls.h"
#include "mainapp/controllerwin/frmLoadCell.h"

#include "mainapp/common/App.h"
#include "mainapp/common/TextContrast.h"

#include "chartcontrol/link/LinkTypes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace kv::controllerwin::test
{
namespace
{

using kv::chart::CTRL_LC_SCALE;
using kv::chart::CTRL_LC_ZERO;

// SetUp connects the simulator and seeds the calibration in force (zero 32000, factor 5000).
// Cancel is expected to restore this pair, and the first writes in each test send it.
class LoadCellTest : public ControllerWinTest
{
protected:
    void SetUp() override
    {
        connect();
        app.cfg.lcell_zero = 32000;
        app.cfg.lcell_scale = 5000;
    }
    // Types into a box and leaves it.
    void enter(QLineEdit *box, const QString &text)
    {
        box->setText(text);
        // editingFinished is emitted by hand because setText alone does not emit it. This is what
        // applies a typed zero or factor.
        emit box->editingFinished();
    }
    QString stored(const char *key)
    {
        // Values are read back from the "cell" section of the application settings, as the wizard
        // stored them.
        return app.store.read(kv::common::kAppSettings, QStringLiteral("cell"), QString::fromLatin1(key));
    }
};

TEST(LoadCellMath, ReferenceTorqueAndFactor)
{
    // A lever of 1000 with a weight of 10 gives 98 N·m.
    EXPECT_DOUBLE_EQ(ReferenceTorque(1000, 10), 98.0);
    // 98 / (33000 − 32000) × 65536 = 6422.528. With equal raw and zero there is no factor.
    EXPECT_NEAR(*CalibrationFactor(98, 33000, 32000), 6422.528, 0.001);
    EXPECT_FALSE(CalibrationFactor(98, 32000, 32000).has_value());
    // The factor must fit an unsigned 16-bit key, so 0 to 65535 inclusive.
    EXPECT_TRUE(FactorInRange(65535));
    EXPECT_TRUE(FactorInRange(0));
    EXPECT_FALSE(FactorInRange(65536));
    EXPECT_FALSE(FactorInRange(-1));
}

TEST_F(LoadCellTest, ZeroAndAKnownWeightCalibrateTheCellAndTheControllerStreamsMeanwhile)
{
    frmLoadCell w(env());
    EXPECT_TRUE(link.state.windows.frmLoadCell_open);
    // Opening the wizard switches the link to streaming (state 4), which the simulator sees as the
    // single letter "R".
    EXPECT_EQ(link.state.link.link_state, 4);
    controller.run(400);
    EXPECT_EQ(letters(), "R");
    EXPECT_EQ(link.state.live.lcell_raw, 32000) << "unloaded";

    w.cmdZero_Click();
    EXPECT_EQ(w.lblZero->text(), "32000");

    controller.sim().setStaticLoad(10, 1000);
    controller.run(400);
    // The static load moves the raw reading by 1285 counts above the zero of 32000. That
    // difference is the divisor in the factor computed below.
    EXPECT_EQ(link.state.live.lcell_raw, 33285);
    w.txtLever->setText("1000");
    w.txtWeight->setText("10");
    EXPECT_EQ(w.lblTorque->text(), "98");
    w.cmdCalc_Click();
    // 98 / 1285 x 65536 = 4998.1
    EXPECT_EQ(w.lblFactor->text(), "4998");
    EXPECT_TRUE(w.lblWarning->isHidden());
    EXPECT_EQ(textColour(w.lblFactor), QColor(0, 0, 255));
    EXPECT_EQ(app.cfg.lcell_scale, 4998.0f);
    EXPECT_EQ(app.cfg.lcell_zero, 32000.0f);
    controller.run(40);
    // Each apply sends the factor, then the zero.
    EXPECT_EQ(writes(), (std::vector<Write>{{CTRL_LC_SCALE, 5000}, {CTRL_LC_ZERO, 32000},
                                            {CTRL_LC_SCALE, 4998}, {CTRL_LC_ZERO, 32000}}));
    // The stored calibration numbers carry a leading space, while lever and weight keep the text
    // as typed.
    EXPECT_EQ(stored("zero"), " 32000");
    EXPECT_EQ(stored("scale"), " 4998");
    EXPECT_EQ(stored("lever"), "1000");
    EXPECT_EQ(stored("weight"), "10");
    // The load-cell chart channel 73 gets the factor scaled into counts: 4998 / 65536.
    EXPECT_EQ(chart.gch(chart.FindGch(73), kv::chart::chfactor).toFloat(), 4998.0f / 65536);

    // The live torque settles on the reference torque.
    controller.run(2000);
    // After 2 s of streaming, one manual tick refreshes the live torque, which should come within
    // 0.15 of the 98 N·m reference.
    w.Timer1_Timer();
    EXPECT_NEAR(w.lblLoadCell->text().toDouble(), 98.0, 0.15);
}

TEST_F(LoadCellTest, ValuesAboveSignedRangeGoOutUnsigned)
{
    frmLoadCell w(env());
    // 33285 and 40000 are both above 32767. The write is rebuilt as low byte + 256 × high byte, so
    // 40000 arriving intact shows it went out as unsigned 16 bits.
    enter(w.lblZero, "33285");
    enter(w.lblFactor, "40000");
    controller.run(40);
    const std::vector<Write> all = writes();
    ASSERT_GE(all.size(), 2u);
    // Only the last two writes belong to this apply. The earlier ones come from SetUp's
    // calibration.
    const std::vector<Write> last(all.end() - 2, all.end());
    EXPECT_EQ(last, (std::vector<Write>{{CTRL_LC_SCALE, 40000}, {CTRL_LC_ZERO, 33285}}));
    EXPECT_EQ(controller.sim().params().raw(CTRL_LC_SCALE), 40000);
}

TEST_F(LoadCellTest, FactorOutsideTheRangeWarnsAndIsStillApplied)
{
    struct Case {
        int raw;
        const char *factor;
        bool warning;
    };
    // Torque 98 N·m over raw - zero counts.
    for (const Case c : {Case{32098, "65536", true}, Case{31000, "-6423", true},
                         Case{33000, "6423", false}}) {
        frmLoadCell w(env());
        w.lblZero->setText("32000");
        link.state.live.lcell_raw = c.raw;
        w.cmdCalc_Click();
        EXPECT_EQ(w.lblFactor->text(), c.factor);
        EXPECT_EQ(!w.lblWarning->isHidden(), c.warning) << c.factor;
        // Red, darkened to stand out from the box.
        const QColor red =
            kv::common::LegibleOn(QColor(255, 0, 0), w.lblFactor->palette().color(QPalette::Base));
        // A warning shows the factor in red adjusted against the box's base colour. An in-range
        // factor is blue.
        EXPECT_EQ(textColour(w.lblFactor), c.warning ? red : QColor(0, 0, 255));
        // The factor is applied even when it is out of range.
        EXPECT_EQ(app.cfg.lcell_scale, QString::fromLatin1(c.factor).toFloat());
    }
    frmLoadCell w(env());
    w.lblFactor->setText("123");
    // Raw equal to the zero makes CalibrationFactor return nothing, so the typed factor is kept.
    link.state.live.lcell_raw = 32000;
    w.cmdCalc_Click();
    EXPECT_EQ(w.lblFactor->text(), "123") << "no division by zero: the factor stays";
    EXPECT_EQ(app.cfg.lcell_scale, 123.0f) << "and is applied";
}

TEST_F(LoadCellTest, CancelPutsBackTheLastAppliedCalibrationAndLeavesTheRunAlone)
{
    // A running test with streaming already on must come through the wizard's open and close
    // unchanged.
    link.state.run.test_running = true;
    link.state.link.link_state = 4;
    auto *w = new frmLoadCell(env());
    EXPECT_TRUE(link.state.run.test_running);
    EXPECT_EQ(link.state.link.link_state, 4);
    w->lblZero->setText("100");
    w->lblFactor->setText("7");
    // A tick applies the typed zero and factor to the configuration so the live torque can follow
    // them. This is not yet the applied calibration that Cancel returns to.
    w->Timer1_Timer();
    EXPECT_EQ(app.cfg.lcell_zero, 100.0f) << "the live torque follows a typed value";
    EXPECT_EQ(app.cfg.lcell_scale, 7.0f);
    // Escape cancels the dialog and restores SetUp's 32000 and 5000.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(app.cfg.lcell_zero, 32000.0f);
    EXPECT_EQ(app.cfg.lcell_scale, 5000.0f);
    EXPECT_FALSE(link.state.windows.frmLoadCell_open);
    EXPECT_TRUE(link.state.run.test_running);
    delete w;

    link.state.run.test_running = false;
    frmLoadCell again(env());
    // Leaving the zero box applies the zero together with the factor then in the box, 5000. So the
    // 9 typed afterwards is undone by reject while 31000 stays.
    enter(again.lblZero, "31000"); // applied
    again.lblFactor->setText("9");
    again.Timer1_Timer();
    again.reject();
    EXPECT_EQ(app.cfg.lcell_zero, 31000.0f);
    EXPECT_EQ(app.cfg.lcell_scale, 5000.0f) << "the factor applied with the zero";
    // With no test running and no other live window open, closing drops the link back to idle (3),
    // and the simulator's last letter is "S".
    EXPECT_EQ(link.state.link.link_state, 3) << "no live consumer left: idle";
    controller.run(40);
    EXPECT_EQ(letters().back(), 'S');
}

TEST_F(LoadCellTest, OpensWithTheStoredInputsAndOkApplies)
{
    // A stored ratio of 2.5 is read back unchanged after OK. Lever and weight open with 1000 and
    // 10.
    app.store.write(kv::common::kAppSettings, "cell", "ratio", "2.5");
    frmLoadCell w(env());
    EXPECT_EQ(w.lblZero->text(), "32000");
    EXPECT_EQ(w.lblFactor->text(), "5000") << "the calibration in force";
    EXPECT_EQ(w.txtLever->text(), "1000");
    EXPECT_EQ(w.txtWeight->text(), "10");
    EXPECT_FALSE(w.chkRatio->isChecked());
    EXPECT_TRUE(w.txtRatio->isEnabled());
    w.chkRatio->setChecked(true);
    // Checking the ratio box disables the ratio text.
    EXPECT_FALSE(w.txtRatio->isEnabled());
    EXPECT_EQ(w.stab->currentIndex(), 0);
    w.cmdSiguiente->click();
    EXPECT_EQ(w.stab->currentIndex(), 1);
    w.cmdBack->click();
    EXPECT_EQ(w.stab->currentIndex(), 0);
    w.cmdOK->click();
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_EQ(app.cfg.lcell_scale, 5000.0f);
    EXPECT_EQ(stored("ratio"), "2.5");
}

} // namespace
} // namespace kv::controllerwin::test
