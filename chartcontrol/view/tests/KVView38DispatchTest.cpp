// The control's member table against its typed members.
#include "chartcontrol/KVView38.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <functional>

using namespace kv::chart;
using Access = KVView38::Access;
using InvokeStatus = KVView38::InvokeStatus;

namespace
{

// One interface member: its numeric id, the control's DispId constant for it, and its name.
struct Member {
    // Ids 1..91 are the control's own; the negative ones are -550, -501, -513 and -512.
    int id;
    KVView38::DispId named;
    const char *name;
};

// Every member of the interface with its fixed id and the id's name.
const Member kMembers[] = {
    {1, KVView38::DISPID_testsel, "testsel"},
    {2, KVView38::DISPID_testcount, "testcount"},
    {3, KVView38::DISPID_curPos, "curPos"},
    {4, KVView38::DISPID_curValueX, "curValueX"},
    {5, KVView38::DISPID_curValueY, "curValueY"},
    {6, KVView38::DISPID_Xname, "Xname"},
    {7, KVView38::DISPID_AddLoadCell, "AddLoadCell"},
    {8, KVView38::DISPID_AutoScale, "AutoScale"},
    {9, KVView38::DISPID_RollerFilter, "RollerFilter"},
    {10, KVView38::DISPID_FilterA, "FilterA"},
    {11, KVView38::DISPID_ShowLabel, "ShowLabel"},
    {12, KVView38::DISPID_running, "running"},
    {13, KVView38::DISPID_avRPMini, "avRPMini"},
    {14, KVView38::DISPID_avRPMend, "avRPMend"},
    {15, KVView38::DISPID_zoom, "zoom"},
    {16, KVView38::DISPID_scroll, "scroll"},
    {17, KVView38::DISPID_ScrollY, "ScrollY"},
    {18, KVView38::DISPID_EnableAverageHP, "EnableAverageHP"},
    {19, KVView38::DISPID_avTimeIni, "avTimeIni"},
    {20, KVView38::DISPID_avTimeEnd, "avTimeEnd"},
    {21, KVView38::DISPID_LowPass2, "LowPass2"},
    {22, KVView38::DISPID_CharSet, "CharSet"},
    {23, KVView38::DISPID_TestSelCUR, "TestSelCUR"},
    {24, KVView38::DISPID_SecondaryTest, "SecondaryTest"},
    {25, KVView38::DISPID_TestSelCUR2, "TestSelCUR2"},
    {26, KVView38::DISPID_RemoteHost, "RemoteHost"},
    {27, KVView38::DISPID_AlgorithmCompatibility, "AlgorithmCompatibility"},
    {28, KVView38::DISPID_offsetY, "offsetY"},
    {29, KVView38::DISPID_mode, "mode"},
    {30, KVView38::DISPID_SimulationTime, "SimulationTime"},
    {31, KVView38::DISPID_SimulationInterval, "SimulationInterval"},
    {32, KVView38::DISPID_GroupChannelColors, "GroupChannelColors"},
    {33, KVView38::DISPID_filterSpeed, "filterSpeed"},
    {34, KVView38::DISPID_BlockScroll, "BlockScroll"},
    {35, KVView38::DISPID_BlockTracking, "BlockTracking"},
    {36, KVView38::DISPID_EnableOBDinterpolation, "EnableOBDinterpolation"},
    {37, KVView38::DISPID_count, "count"},
    {38, KVView38::DISPID_SelCh, "SelCh"},
    {39, KVView38::DISPID_escalaX, "escalaX"},
    {40, KVView38::DISPID_escalaY, "escalaY"},
    {41, KVView38::DISPID_Xratio, "Xratio"},
    {42, KVView38::DISPID_ox, "ox"},
    {43, KVView38::DISPID_SelKey, "SelKey"},
    {44, KVView38::DISPID_Histo, "Histo"},
    {45, KVView38::DISPID_PortInput, "PortInput"},
    {46, KVView38::DISPID_PortState, "PortState"},
    {47, KVView38::DISPID_HideNegative, "HideNegative"},
    {48, KVView38::DISPID_AddLosses, "AddLosses"},
    {49, KVView38::DISPID_AddStaticLosses, "AddStaticLosses"},
    {50, KVView38::DISPID_GlitchFilter, "GlitchFilter"},
    {51, KVView38::DISPID_RemoveCh, "RemoveCh"},
    {52, KVView38::DISPID_AddCh, "AddCh"},
    {53, KVView38::DISPID_RemoveTest, "RemoveTest"},
    {54, KVView38::DISPID_AddTest, "AddTest"},
    {55, KVView38::DISPID_Save, "Save"},
    {56, KVView38::DISPID_Load, "Load"},
    {57, KVView38::DISPID_HPcalculate, "HPcalculate"},
    {58, KVView38::DISPID_FindCh, "FindCh"},
    {59, KVView38::DISPID_ScaleAdjust, "ScaleAdjust"},
    {60, KVView38::DISPID_Render, "Render"},
    {61, KVView38::DISPID_Process, "Process"},
    {62, KVView38::DISPID_Formula, "Formula"},
    {63, KVView38::DISPID_Evaluate, "Evaluate"},
    {64, KVView38::DISPID_FindGch, "FindGch"},
    {65, KVView38::DISPID_PortOpen, "PortOpen"},
    {66, KVView38::DISPID_PortClose, "PortClose"},
    {67, KVView38::DISPID_PortOutput, "PortOutput"},
    {68, KVView38::DISPID_EnumIPs, "EnumIPs"},
    {69, KVView38::DISPID_Broadcast, "Broadcast"},
    {70, KVView38::DISPID_GetConfigName, "GetConfigName"},
    {71, KVView38::DISPID_GetConvertedCommand, "GetConvertedCommand"},
    {72, KVView38::DISPID_WebServer, "WebServer"},
    {73, KVView38::DISPID_EnquiryConfigData, "EnquiryConfigData"},
    {74, KVView38::DISPID_SendEthernetConfig, "SendEthernetConfig"},
    {75, KVView38::DISPID_RecycleBin, "RecycleBin"},
    {76, KVView38::DISPID_SendCommand, "SendCommand"},
    {77, KVView38::DISPID_ReadCommand, "ReadCommand"},
    {78, KVView38::DISPID_ReadConfig, "ReadConfig"},
    {79, KVView38::DISPID_SetConfig, "SetConfig"},
    {80, KVView38::DISPID_Info, "Info"},
    {81, KVView38::DISPID_gch, "gch"},
    {82, KVView38::DISPID_DataMatrix, "DataMatrix"},
    {83, KVView38::DISPID_ScaleInfo, "ScaleInfo"},
    {84, KVView38::DISPID_VoltageArray, "VoltageArray"},
    {85, KVView38::DISPID_ValueArray, "ValueArray"},
    {86, KVView38::DISPID_HistoV, "HistoV"},
    {87, KVView38::DISPID_Constant, "Constant"},
    {88, KVView38::DISPID_LossesRpmArray, "LossesRpmArray"},
    {89, KVView38::DISPID_LossesValueArray, "LossesValueArray"},
    {90, KVView38::DISPID_Test, "Test"},
    {91, KVView38::DISPID_Socket, "Socket"},
    {-550, KVView38::DISPID_REFRESH, "Refresh"},
    {-501, KVView38::DISPID_BACKCOLOR, "BackColor"},
    {-513, KVView38::DISPID_FORECOLOR, "ForeColor"},
    {-512, KVView38::DISPID_FONT, "Font"},
};

// Looks the id up by name, reads it with Get and checks the status without stopping the test; the
// status starts at UnknownId so Invoke must set Ok itself.
QVariant get(KVView38 &c, const char *name, QVariantList args = {})
{
    InvokeStatus st = InvokeStatus::UnknownId;
    const QVariant v =
        c.Invoke(KVView38::DispIdOfName(QLatin1String(name)), Access::Get, args, &st);
    EXPECT_EQ(st, InvokeStatus::Ok) << name;
    return v;
}

// Returns the status instead of checking it, since several tests expect a write to be refused or
// ignored.
InvokeStatus put(KVView38 &c, const char *name, QVariantList args)
{
    InvokeStatus st = InvokeStatus::UnknownId;
    c.Invoke(KVView38::DispIdOfName(QLatin1String(name)), Access::Put, args, &st);
    return st;
}

// Same as get, but with Call, for the members that are methods.
QVariant call(KVView38 &c, const char *name, QVariantList args = {})
{
    InvokeStatus st = InvokeStatus::UnknownId;
    const QVariant v =
        c.Invoke(KVView38::DispIdOfName(QLatin1String(name)), Access::Call, args, &st);
    EXPECT_EQ(st, InvokeStatus::Ok) << name;
    return v;
}

// gtest builds a new fixture, and so a new control, for each test.
class KVView38DispatchTest : public ::testing::Test
{
protected:
    KVView38 control;
};

} // namespace

TEST_F(KVView38DispatchTest, EveryMemberHasItsIdWhateverTheCase)
{
    // Guards the table itself, so a member dropped from kMembers cannot pass unnoticed.
    EXPECT_EQ(std::size(kMembers), 95u);
    for (const Member &m : kMembers) {
        // The name, the DispId constant and the upper-cased name must all give the same id.
        EXPECT_EQ(KVView38::DispIdOfName(QLatin1String(m.name)), m.id) << m.name;
        EXPECT_EQ(m.named, m.id) << m.name;
        EXPECT_EQ(KVView38::DispIdOfName(QString::fromLatin1(m.name).toUpper()), m.id);
    }
    // Other spellings of the same names; "test" matches only Test, 90, not testsel or testcount.
    EXPECT_EQ(KVView38::DispIdOfName(QStringLiteral("TestSel")), 1);
    EXPECT_EQ(KVView38::DispIdOfName(QStringLiteral("TestCount")), 2);
    EXPECT_EQ(KVView38::DispIdOfName(QStringLiteral("lowPass2")), 21);
    EXPECT_EQ(KVView38::DispIdOfName(QStringLiteral("test")), 90);
    EXPECT_EQ(KVView38::DispIdOfName(QStringLiteral("Oncom")), -1);
    InvokeStatus st = InvokeStatus::Ok;
    // 92 is one past the highest positive id.
    control.Invoke(92, Access::Get, {}, &st);
    EXPECT_EQ(st, InvokeStatus::UnknownId);
}

// Each case writes a value by name, then reads it back through the id and through the typed
// getter; comparing as strings lets an int, a float and a QString be checked the same way.
TEST_F(KVView38DispatchTest, PlainPropertiesReadBackThroughBothPaths)
{
    using Typed = std::function<QVariant(KVView38 &)>;
    const struct {
        const char *name;
        QVariant value, readBack;
        Typed typed;
    } cases[] = {
        {"curPos", 1234, 1234, [](KVView38 &c) { return QVariant(c.curPos()); }},
        {"curValueX", 2.5, 2.5f, [](KVView38 &c) { return QVariant(c.curValueX()); }},
        {"curValueY", "-1.25", -1.25f, [](KVView38 &c) { return QVariant(c.curValueY()); }},
        {"Xname", "km/h", "km/h", [](KVView38 &c) { return QVariant(c.Xname()); }},
        {"AddLoadCell", 1, 1, [](KVView38 &c) { return QVariant(int(c.AddLoadCell())); }},
        {"AutoScale", 2.5, 2, [](KVView38 &c) { return QVariant(int(c.AutoScale())); }},
        {"RollerFilter", 3, 3, [](KVView38 &c) { return QVariant(int(c.RollerFilter())); }},
        {"FilterA", 4, 4, [](KVView38 &c) { return QVariant(int(c.FilterA())); }},
        {"ShowLabel", 1, 1, [](KVView38 &c) { return QVariant(int(c.ShowLabel())); }},
        {"running", -1, -1, [](KVView38 &c) { return QVariant(int(c.running())); }},
        {"avRPMini", 3000, 3000.0f, [](KVView38 &c) { return QVariant(c.avRPMini()); }},
        {"avRPMend", 5000, 5000.0f, [](KVView38 &c) { return QVariant(c.avRPMend()); }},
        {"zoom", 3, 3.0f, [](KVView38 &c) { return QVariant(c.zoom()); }},
        {"scroll", -0.5, 0.0f, [](KVView38 &c) { return QVariant(c.scroll()); }},
        {"ScrollY", 0.25, 0.25f, [](KVView38 &c) { return QVariant(c.ScrollY()); }},
        {"EnableAverageHP", 2, 2, [](KVView38 &c) { return QVariant(int(c.EnableAverageHP())); }},
        {"avTimeIni", 1.5, 1.5f, [](KVView38 &c) { return QVariant(c.avTimeIni()); }},
        {"avTimeEnd", 4, 4.0f, [](KVView38 &c) { return QVariant(c.avTimeEnd()); }},
        {"LowPass2", 2, 2, [](KVView38 &c) { return QVariant(int(c.LowPass2())); }},
        {"CharSet", 161, 161, [](KVView38 &c) { return QVariant(int(c.CharSet())); }},
        {"SecondaryTest", 1, 1, [](KVView38 &c) { return QVariant(int(c.SecondaryTest())); }},
        {"RemoteHost", "10.0.0.7", "10.0.0.7",
         [](KVView38 &c) { return QVariant(c.RemoteHost()); }},
        {"AlgorithmCompatibility", 0, 0,
         [](KVView38 &c) { return QVariant(int(c.AlgorithmCompatibility())); }},
        {"offsetY", 5, 1.0f, [](KVView38 &c) { return QVariant(c.offsetY()); }},
        {"mode", 2, 2, [](KVView38 &c) { return QVariant(int(c.mode())); }},
        {"SimulationInterval", 100, 100,
         [](KVView38 &c) { return QVariant(c.SimulationInterval()); }},
        {"GroupChannelColors", 1, 1,
         [](KVView38 &c) { return QVariant(int(c.GroupChannelColors())); }},
        {"filterSpeed", 0, 0, [](KVView38 &c) { return QVariant(int(c.filterSpeed())); }},
        {"BlockTracking", 1, 1, [](KVView38 &c) { return QVariant(int(c.BlockTracking())); }},
        {"EnableOBDinterpolation", 1, 1,
         [](KVView38 &c) { return QVariant(int(c.EnableOBDinterpolation())); }},
        {"HideNegative", 7, 1, [](KVView38 &c) { return QVariant(int(c.HideNegative())); }},
        {"AddLosses", 2, 2, [](KVView38 &c) { return QVariant(int(c.AddLosses())); }},
        {"AddStaticLosses", 1, 1, [](KVView38 &c) { return QVariant(int(c.AddStaticLosses())); }},
        {"GlitchFilter", 1, 1, [](KVView38 &c) { return QVariant(int(c.GlitchFilter())); }},
        {"BackColor", 0x123456, 0x123456u, [](KVView38 &c) { return QVariant(c.BackColor()); }},
        {"ForeColor", 0x1FFFFFF, 0xFFFFFFu, [](KVView38 &c) { return QVariant(c.ForeColor()); }},
    };
    for (const auto &c : cases) {
        // A refused write stops the test, since the reads after it would compare nothing
        // meaningful.
        ASSERT_EQ(put(control, c.name, {c.value}), InvokeStatus::Ok) << c.name;
        const QVariant viaId = get(control, c.name);
        EXPECT_EQ(viaId.toString(), c.readBack.toString()) << c.name;
        EXPECT_EQ(c.typed(control).toString(), c.readBack.toString()) << c.name;
    }
}

// Reads of members that depend on the control's state: tests, channels, a selected channel and a
// painted view.
TEST_F(KVView38DispatchTest, EveryPropertyReadsAsItsTypedMember)
{
    // A control in a state where the properties differ from their defaults.
    control.setGch(0, chkey, 48);
    // Channel keys 48 and 65 sit at gch entries 0 and 1; SelKey and SelCh later move between them.
    control.setGch(1, chkey, 65);
    // Two tests of 100 and 200 samples, with channel 48 added after the first.
    control.AddTest(100);
    control.AddCh(48, 0);
    control.AddTest(200);
    control.setTestSelCUR(1);
    control.setTestSelCUR2(0);
    control.setSelCh(1);
    control.setXratio(2.5f);
    control.setBlockScroll(1);
    // Runs before the reads; the checks below expect escalaX and ox to be above 0 afterwards.
    control.grab();
    using Typed = std::function<QVariant(KVView38 &)>;
    const struct {
        const char *name;
        Typed typed;
    } cases[] = {
        {"testsel", [](KVView38 &c) { return QVariant(int(c.testsel())); }},
        {"testcount", [](KVView38 &c) { return QVariant(int(c.testcount())); }},
        {"SimulationTime", [](KVView38 &c) { return QVariant(c.SimulationTime()); }},
        {"count", [](KVView38 &c) { return QVariant(c.count()); }},
        {"SelCh", [](KVView38 &c) { return QVariant(int(c.SelCh())); }},
        {"escalaX", [](KVView38 &c) { return QVariant(c.escalaX()); }},
        {"escalaY", [](KVView38 &c) { return QVariant(c.escalaY()); }},
        {"Xratio", [](KVView38 &c) { return QVariant(c.Xratio()); }},
        {"ox", [](KVView38 &c) { return QVariant(int(c.ox())); }},
        {"SelKey", [](KVView38 &c) { return QVariant(int(c.SelKey())); }},
        {"Histo", [](KVView38 &c) { return QVariant(c.Histo()); }},
        {"PortState", [](KVView38 &c) { return QVariant(int(c.PortState())); }},
        {"BlockScroll", [](KVView38 &c) { return QVariant(int(c.BlockScroll())); }},
        {"TestSelCUR", [](KVView38 &c) { return QVariant(int(c.TestSelCUR())); }},
        {"TestSelCUR2", [](KVView38 &c) { return QVariant(int(c.TestSelCUR2())); }},
        {"zoom", [](KVView38 &c) { return QVariant(c.zoom()); }},
        {"offsetY", [](KVView38 &c) { return QVariant(c.offsetY()); }},
        {"Xname", [](KVView38 &c) { return QVariant(c.Xname()); }},
    };
    // Every read through the id must print the same as its typed getter.
    for (const auto &c : cases)
        EXPECT_EQ(get(control, c.name).toString(), c.typed(control).toString()) << c.name;
    // SelCh 1 was selected and gch entry 1 has key 65, so SelKey reads 65.
    EXPECT_EQ(control.SelKey(), 65);
    EXPECT_EQ(control.TestSelCUR(), 1);
    EXPECT_GT(control.escalaX(), 0);
    EXPECT_GT(control.ox(), 0);

    // Writes through the ids follow the typed members' rules.
    EXPECT_EQ(put(control, "testsel", {-9}), InvokeStatus::Ok);
    EXPECT_EQ(control.testsel(), TEST_SIMULATION);
    // With two tests, 9 is accepted with status Ok but TestSelCUR stays 1.
    EXPECT_EQ(put(control, "TestSelCUR", {9}), InvokeStatus::Ok);
    EXPECT_EQ(control.TestSelCUR(), 1);
    // Key 48 is at gch entry 0, so writing SelKey 48 selects channel 0.
    EXPECT_EQ(put(control, "SelKey", {48}), InvokeStatus::Ok);
    EXPECT_EQ(control.SelCh(), 0);
    // A number given as a string is accepted for a float property.
    EXPECT_EQ(put(control, "Xratio", {"0.5"}), InvokeStatus::Ok);
}

// Writes that are refused with SetNotSupported, and writes that answer Ok yet change nothing.
TEST_F(KVView38DispatchTest, RefusedAndIgnoredWrites)
{
    // These three are read-only and refuse any Put.
    for (const char *name : {"ox", "PortInput", "PortState"})
        EXPECT_EQ(put(control, name, {1}), InvokeStatus::SetNotSupported) << name;
    const float escala = control.escalaX();
    // These accept the write, but the reads below show escalaX unchanged and escalaY, Histo and
    // HistoV[3] at 0.
    for (const char *name : {"escalaX", "escalaY", "Histo"})
        EXPECT_EQ(put(control, name, {5.0}), InvokeStatus::Ok) << name;
    EXPECT_EQ(put(control, "HistoV", {3, 5.0}), InvokeStatus::Ok);
    EXPECT_FLOAT_EQ(control.escalaX(), escala);
    EXPECT_FLOAT_EQ(get(control, "escalaY").toFloat(), 0);
    EXPECT_FLOAT_EQ(get(control, "Histo").toFloat(), 0);
    EXPECT_FLOAT_EQ(get(control, "HistoV", {3}).toFloat(), 0);
    // A method cannot be written; wrong counts and types are refused.
    EXPECT_EQ(put(control, "AddTest", {100}), InvokeStatus::SetNotSupported);
    InvokeStatus st = InvokeStatus::Ok;
    // Id 54 is AddTest; calling it without its argument is refused.
    control.Invoke(54, Access::Call, {}, &st);
    EXPECT_EQ(st, InvokeStatus::WrongArguments);
    // Id 1 is testsel; a non-numeric string and 70000 are both refused.
    control.Invoke(1, Access::Put, {QStringLiteral("x")}, &st);
    EXPECT_EQ(st, InvokeStatus::WrongArguments);
    control.Invoke(1, Access::Put, {70000}, &st);
    EXPECT_EQ(st, InvokeStatus::WrongArguments);
    // No refused call or write to AddTest created a test.
    EXPECT_EQ(control.testcount(), 0);
}

// Tests, channels, sample data and indexed members reached by name, each checked against its typed
// member.
TEST_F(KVView38DispatchTest, TestsChannelsAndSamplesThroughIds)
{
    call(control, "AddTest", {100});
    EXPECT_EQ(get(control, "testcount").toInt(), 1);
    // testcount answers Ok to a write but keeps counting only real tests.
    EXPECT_EQ(put(control, "testcount", {5}), InvokeStatus::Ok); // ignored
    EXPECT_EQ(control.testcount(), 1);
    // Both AddCh calls return 0, and afterwards FindCh gives index 1 for channel 73.
    EXPECT_EQ(call(control, "AddCh", {73, 0}).toInt(), 0);
    EXPECT_EQ(call(control, "AddCh", {48, 0}).toInt(), 0);
    EXPECT_EQ(call(control, "FindCh", {73}).toInt(), 1);
    EXPECT_EQ(control.FindCh(73), 1);
    // Indexed members take their indices first and the value last: sample 5 of channel 0 here.
    EXPECT_EQ(put(control, "DataMatrix", {5, 0, 12.5}), InvokeStatus::Ok);
    EXPECT_FLOAT_EQ(get(control, "DataMatrix", {5, 0}).toFloat(), 12.5f);
    EXPECT_FLOAT_EQ(control.DataMatrix(5, 0), 12.5f);
    // Info takes the channel index and the field, chname, before the value.
    EXPECT_EQ(put(control, "Info", {1, int(chname), QStringLiteral("Cell")}), InvokeStatus::Ok);
    EXPECT_EQ(get(control, "Info", {1, int(chname)}).toString(), QStringLiteral("Cell"));
    EXPECT_EQ(put(control, "Test", {int(TD_Name), QStringLiteral("Run")}), InvokeStatus::Ok);
    EXPECT_EQ(control.Test(TD_Name).toString(), QStringLiteral("Run"));
    // count reads the 100 samples given to AddTest.
    EXPECT_EQ(get(control, "count").toInt(), 100);

    // Key 48 put at gch entry 0 is then found by FindGch at 0.
    EXPECT_EQ(put(control, "gch", {0, int(chkey), 48}), InvokeStatus::Ok);
    EXPECT_EQ(call(control, "FindGch", {48}).toInt(), 0);
    // ScaleInfo keeps the 800 under index -4, while index -6 reads 0.
    EXPECT_EQ(put(control, "ScaleInfo", {-4, 800.0}), InvokeStatus::Ok);
    EXPECT_FLOAT_EQ(get(control, "ScaleInfo", {-4}).toFloat(), 800);
    EXPECT_FLOAT_EQ(control.ScaleInfo(-6), 0);
    EXPECT_EQ(put(control, "Constant", {2, 9.5}), InvokeStatus::Ok);
    EXPECT_FLOAT_EQ(control.Constant(2), 9.5f);
    // Formula is a method, so it goes through call, and its result must equal the typed call's.
    EXPECT_FLOAT_EQ(call(control, "Formula", {QStringLiteral("2*3")}).toFloat(),
                    control.Formula(QStringLiteral("2*3")));
    EXPECT_EQ(put(control, "LossesRpmArray", {1, 2000.0}), InvokeStatus::Ok);
    // The reads are compared with the typed getters rather than fixed numbers.
    EXPECT_FLOAT_EQ(get(control, "LossesRpmArray", {1}).toFloat(), control.LossesRpmArray(1));
    EXPECT_EQ(put(control, "VoltageArray", {0, 1, 2.5}), InvokeStatus::Ok);
    EXPECT_FLOAT_EQ(control.VoltageArray(0, 1), get(control, "VoltageArray", {0, 1}).toFloat());
    EXPECT_EQ(put(control, "Socket", {1, 4000}), InvokeStatus::Ok);
    EXPECT_EQ(get(control, "Socket", {1}).toInt(), control.Socket(1));

    // Index 1 holds channel 73, so removing it makes FindCh(73) give -1; removing test 0 leaves no
    // tests.
    call(control, "RemoveCh", {1});
    EXPECT_EQ(control.FindCh(73), -1);
    call(control, "RemoveTest", {0});
    EXPECT_EQ(control.testcount(), 0);
}

// Methods and link members: results through the ids must match the typed calls, and a few fixed
// results are checked.
TEST_F(KVView38DispatchTest, MethodsWithoutAHomeAndTheLinkMembers)
{
    // Both calls must answer Ok and return 0; the path given to RecycleBin does not exist.
    EXPECT_EQ(call(control, "WebServer", {80}).toInt(), 0);
    EXPECT_EQ(call(control, "RecycleBin", {QStringLiteral("/nonexistent/file.kv1")}).toInt(), 0);
    EXPECT_EQ(get(control, "PortState").toInt(), control.PortState());
    // With no PortOpen call in this test PortInput reads -1.
    EXPECT_EQ(get(control, "PortInput").toInt(), -1);
    EXPECT_EQ(call(control, "GetConfigName", {193}).toString(), control.GetConfigName(193));
    // Writes a config value through the id, then ReadConfig is compared across both paths rather
    // than with 12.
    call(control, "SetConfig", {int(CFG_CURR_VALUE), 193, 12.0});
    EXPECT_FLOAT_EQ(call(control, "ReadConfig", {int(CFG_CURR_VALUE), 193}).toFloat(),
                    control.ReadConfig(CFG_CURR_VALUE, 193));
    EXPECT_FLOAT_EQ(call(control, "ReadCommand", {193}).toFloat(), control.ReadCommand(193));
    // Refresh has the negative id -550 and takes no arguments.
    call(control, "Refresh");
    call(control, "ScaleAdjust");
    call(control, "HPcalculate");

    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    // Render needs a QPainter pointer wrapped in a QVariant; the same call on id 60 with 0 in its
    // place is refused.
    call(control, "Render", {QVariant::fromValue(&p), 200, 100, 0, 1, 0});
    InvokeStatus st = InvokeStatus::Ok;
    control.Invoke(60, Access::Call, {0, 200, 100, 0, 1, 0}, &st);
    EXPECT_EQ(st, InvokeStatus::WrongArguments);

    QFont f(QStringLiteral("Serif"));
    f.setPixelSize(20);
    // Font is written as a QFont variant and read back through both paths with its pixel size of
    // 20.
    EXPECT_EQ(put(control, "Font", {f}), InvokeStatus::Ok);
    EXPECT_EQ(control.Font().pixelSize(), 20);
    EXPECT_EQ(get(control, "Font").value<QFont>().pixelSize(), 20);
}
