// The box properties dialog on the panel's boxes and in channel-only mode.
#include "GaugesFixture.h"

#include "mainapp/common/FileText.h"
#include "mainapp/gauges/frmBoxProperties.h"
#include "mainapp/widgets/BoxKey.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace kv::gaugewin::test
{
namespace
{

class BoxPropertiesTest : public GaugesTest
{
protected:
    frmBoxProperties &open(kv::gauges::GaugeBase *box, bool onlyChannel = false)
    {
        // In channel-only mode the dialog gets no panel.
        return *gw.ShowBoxProperties(box, onlyChannel, onlyChannel ? nullptr : gw.panel());
    }
    void choose(QComboBox *list, const QString &entry)
    {
        const int i = list->findText(entry);
        ASSERT_GE(i, 0) << entry.toStdString();
        list->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, so it is emitted by hand to act as a user's
        // choice.
        emit list->activated(i);
    }
    void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        // Selecting all first makes the typed text replace the field's contents.
        field->selectAll();
        QTest::keyClicks(field, text);
    }
};

TEST_F(BoxPropertiesTest, SizeEntriesFollowTheKindsStep)
{
    gw.ShowGaugesWindow();
    frmGauge &p = panel();
    frmBoxProperties &d = open(p.termo[0]);
    EXPECT_EQ(d.cmbSize->currentText(), "x6");
    EXPECT_EQ(d.cmbType->currentText(), "Termo");
    // On a Termo, x14 makes the box 2800 twips wide.
    choose(d.cmbSize, "x14");
    EXPECT_EQ(p.termo[0]->widthTwips(), 2800);
    d.actualizar(p.number[0], &p);
    EXPECT_EQ(d.cmbSize->currentText(), "x1");
    p.gauge[1]->setSizeTwips(4000, 4000);
    // A gauge 4000 twips wide reads as x4, while a number box reads as x1.
    d.actualizar(p.gauge[1], &p);
    EXPECT_EQ(d.cmbSize->currentText(), "x4");
    EXPECT_FALSE(d.cmbSpeed->isEnabled());
    snapshot(&d, "boxproperties");
}

TEST_F(BoxPropertiesTest, FieldsGoIntoTheBoxAndTheChannel)
{
    gw.ShowGaugesWindow();
    frmGauge &p = panel();
    frmBoxProperties &d = open(p.termo[0]);
    // termo[0] shows channel row 2 (Exhaust), whose upper bound is 900.
    EXPECT_EQ(d.txtUppB->text(), " 900");
    // Decimals are kept within 0 to 9: -2 becomes 0, 32767 becomes 9, and " 3" reads as 3. Each is
    // stored in the channel row and in the box.
    for (const auto &[typed, decimals] : {std::pair{"-2", 0}, {"32767", 9}, {" 3", 3}}) {
        type(d.txtDecimals, typed);
        d.validateDecimals();
        EXPECT_EQ(chart.gch(2, kv::chart::chdecs).toInt(), decimals) << typed;
        EXPECT_EQ(p.termo[0]->decs(), decimals) << typed;
    }
    // A comma is turned into a point as it is typed.
    type(d.txtFactor, "1,5");
    EXPECT_EQ(d.txtFactor->text(), "1.5");
    d.validateFactor();
    EXPECT_FLOAT_EQ(chart.gch(2, kv::chart::chfactor).toFloat(), 1.5f);
    // A lower bound that is not a number leaves the box's minimum at 0.
    type(d.txtLowB, "x");
    d.validateLower();
    EXPECT_FLOAT_EQ(p.termo[0]->Min(), 0);
}

TEST_F(BoxPropertiesTest, EngineUpperBoundSetsTheFullScaleOfEveryEngineGauge)
{
    gw.ShowGaugesWindow();
    frmGauge &p = panel();
    frmBoxProperties &d = open(p.gauge[1]);
    type(d.txtUppB, "9000");
    d.validateUpper();
    EXPECT_EQ(app.cfg.max_engine_rpm, 9000);
    EXPECT_EQ(p.gauge[1]->unit(), "RPM");
    EXPECT_FLOAT_EQ(p.gauge[1]->Max(), 9000);
}

TEST_F(BoxPropertiesTest, ChoosingTheEngineChannelTakesItsBoundWhenNoneIsSet)
{
    gw.ShowGaugesWindow();
    chart.setGch(1, kv::chart::chuppb, 12000.0f);
    app.cfg.max_engine_rpm = 0;
    frmBoxProperties &d = open(panel().gauge[0]);
    // Entries show the code in hex: 31 is code 49, the engine row. With max_engine_rpm at 0, the
    // channel's upper bound of 12000 is taken for it.
    choose(d.cmbChannel, "31-Engine RPM");
    EXPECT_EQ(panel().gauge[0]->Key(), "1");
    EXPECT_EQ(app.cfg.max_engine_rpm, 12000);
    EXPECT_EQ(d.txtUppB->text(), " 12000");
}

TEST_F(BoxPropertiesTest, BoxWithoutAChannelRowHasNoDecimalsOrScale)
{
    gw.ShowGaugesWindow();
    frmGauge &p = panel();
    // With no channel row for K, the decimals and factor fields are off, but the size stays
    // adjustable.
    p.number[4]->setKey(QStringLiteral("K")); // code 75: not in the table
    frmBoxProperties &d = open(p.number[4]);
    EXPECT_EQ(d.channel_row, -1);
    EXPECT_FALSE(d.txtDecimals->isEnabled());
    EXPECT_FALSE(d.txtFactor->isEnabled());
    EXPECT_TRUE(d.cmbSize->isEnabled());
}

TEST_F(BoxPropertiesTest, ChannelOnlyModeOffersChannelColourAndDecimals)
{
    // A standalone box, not on any panel, in channel-only mode: only the channel, colour and
    // decimals can change.
    kv::gauges::number box;
    box.setKey(QStringLiteral("I"));
    frmBoxProperties &d = open(&box, true);
    EXPECT_FALSE(d.cmbSize->isEnabled());
    EXPECT_FALSE(d.txtUppB->isEnabled());
    EXPECT_FALSE(d.txtFactor->isEnabled());
    EXPECT_TRUE(d.txtDecimals->isEnabled());
    choose(d.cmbChannel, "41-Exhaust");
    EXPECT_EQ(box.Key(), "A");
    EXPECT_EQ(box.Caption(), "Exhaust");
    d.close();
    // Deferred deletes are run so the closed dialog is destroyed and clears the shared open flag.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(gw.env.shared.frmBoxProperties_open);

    gw.ShowGaugesWindow();
    frmBoxProperties &again = open(panel().termo[0]);
    EXPECT_TRUE(again.txtUppB->isEnabled()) << "a fresh dialog from the panel";
}

TEST_F(BoxPropertiesTest, AnObdChannelsBoxKeepsItsChannelThroughTheStoredLayout)
{
    // Code 145's key is the file codec's character for byte 0x91.
    const auto row = std::int16_t(std::size(kRows));
    chart.setGch(row, kv::chart::chkey, 145);
    chart.setGch(row, kv::chart::chname, QStringLiteral("OBD Engine RPM"));
    chart.setGch(row, kv::chart::chavailable, 2);
    app.channels.ch_count = std::int16_t(row + 1);
    gw.ShowGaugesWindow();
    frmBoxProperties &d = open(panel().number[0]);
    choose(d.cmbChannel, "91-OBD Engine RPM");
    EXPECT_EQ(boxCode(panel().number[0]), 145);
    d.close();
    // Reopening rebuilds the panel from the stored layout, and the box still has code 145.
    reopen();
    EXPECT_EQ(boxCode(panel().number[0]), 145);
    // The settings file holds the key as its byte.
    EXPECT_EQ(kv::common::toFileBytes(stored("gauges", "number0").section(',', 6, 6)), "\x91");
}

} // namespace
} // namespace kv::gaugewin::test
