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

struct Member {
    int id;
    const char *name;
};

// Every member of the interface with its fixed id.
const Member kMembers[] = {
    {1, "testsel"},
    {2, "testcount"},
    {3, "curPos"},
    {4, "curValueX"},
    {5, "curValueY"},
    {6, "Xname"},
    {7, "AddLoadCell"},
    {8, "AutoScale"},
    {9, "RollerFilter"},
    {10, "FilterA"},
    {11, "ShowLabel"},
    {12, "running"},
    {13, "avRPMini"},
    {14, "avRPMend"},
    {15, "zoom"},
    {16, "scroll"},
    {17, "ScrollY"},
    {18, "EnableAverageHP"},
    {19, "avTimeIni"},
    {20, "avTimeEnd"},
    {21, "LowPass2"},
    {22, "CharSet"},
    {23, "TestSelCUR"},
    {24, "SecondaryTest"},
    {25, "TestSelCUR2"},
    {26, "RemoteHost"},
    {27, "AlgorithmCompatibility"},
    {28, "offsetY"},
    {29, "mode"},
    {30, "SimulationTime"},
    {31, "SimulationInterval"},
    {32, "GroupChannelColors"},
    {33, "filterSpeed"},
    {34, "BlockScroll"},
    {35, "BlockTracking"},
    {36, "EnableOBDinterpolation"},
    {37, "count"},
    {38, "SelCh"},
    {39, "escalaX"},
    {40, "escalaY"},
    {41, "Xratio"},
    {42, "ox"},
    {43, "SelKey"},
    {44, "Histo"},
    {45, "PortInput"},
    {46, "PortState"},
    {47, "HideNegative"},
    {48, "AddLosses"},
    {49, "AddStaticLosses"},
    {50, "GlitchFilter"},
    {51, "RemoveCh"},
    {52, "AddCh"},
    {53, "RemoveTest"},
    {54, "AddTest"},
    {55, "Save"},
    {56, "Load"},
    {57, "HPcalculate"},
    {58, "FindCh"},
    {59, "ScaleAdjust"},
    {60, "Render"},
    {61, "Process"},
    {62, "Formula"},
    {63, "Evaluate"},
    {64, "FindGch"},
    {65, "PortOpen"},
    {66, "PortClose"},
    {67, "PortOutput"},
    {68, "EnumIPs"},
    {69, "Broadcast"},
    {70, "GetConfigName"},
    {71, "GetConvertedCommand"},
    {72, "WebServer"},
    {73, "EnquiryConfigData"},
    {74, "SendEthernetConfig"},
    {75, "RecycleBin"},
    {76, "SendCommand"},
    {77, "ReadCommand"},
    {78, "ReadConfig"},
    {79, "SetConfig"},
    {80, "Info"},
    {81, "gch"},
    {82, "DataMatrix"},
    {83, "ScaleInfo"},
    {84, "VoltageArray"},
    {85, "ValueArray"},
    {86, "HistoV"},
    {87, "Constant"},
    {88, "LossesRpmArray"},
    {89, "LossesValueArray"},
    {90, "Test"},
    {91, "Socket"},
    {-550, "Refresh"},
    {-501, "BackColor"},
    {-513, "ForeColor"},
    {-512, "Font"},
};

QVariant get(KVView38 &c, const char *name, QVariantList args = {})
{
    InvokeStatus st = InvokeStatus::UnknownId;
    const QVariant v =
        c.Invoke(KVView38::DispIdOfName(QLatin1String(name)), Access::Get, args, &st);
    EXPECT_EQ(st, InvokeStatus::Ok) << name;
    return v;
}

InvokeStatus put(KVView38 &c, const char *name, QVariantList args)
{
    InvokeStatus st = InvokeStatus::UnknownId;
    c.Invoke(KVView38::DispIdOfName(QLatin1String(name)), Access::Put, args, &st);
    return st;
}

QVariant call(KVView38 &c, const char *name, QVariantList args = {})
{
    InvokeStatus st = InvokeStatus::UnknownId;
    const QVariant v =
        c.Invoke(KVView38::DispIdOfName(QLatin1String(name)), Access::Call, args, &st);
    EXPECT_EQ(st, InvokeStatus::Ok) << name;
    return v;
}

class KVView38DispatchTest : public ::testing::Test
{
protected:
    KVView38 control;
};

} // namespace

TEST_F(KVView38DispatchTest, EveryMemberHasItsIdWhateverTheCase)
{
    EXPECT_EQ(std::size(kMembers), 95u);
    for (const Member &m : kMembers) {
        EXPECT_EQ(KVView38::DispIdOfName(QLatin1String(m.name)), m.id) << m.name;
        EXPECT_EQ(KVView38::DispIdOfName(QString::fromLatin1(m.name).toUpper()), m.id);
    }
    EXPECT_EQ(KVView38::DispIdOfName(QStringLiteral("TestSel")), 1);
    EXPECT_EQ(KVView38::DispIdOfName(QStringLiteral("TestCount")), 2);
    EXPECT_EQ(KVView38::DispIdOfName(QStringLiteral("lowPass2")), 21);
    EXPECT_EQ(KVView38::DispIdOfName(QStringLiteral("test")), 90);
    EXPECT_EQ(KVView38::DispIdOfName(QStringLiteral("Oncom")), -1);
    InvokeStatus st = InvokeStatus::Ok;
    control.Invoke(92, Access::Get, {}, &st);
    EXPECT_EQ(st, InvokeStatus::UnknownId);
}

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
        ASSERT_EQ(put(control, c.name, {c.value}), InvokeStatus::Ok) << c.name;
        const QVariant viaId = get(control, c.name);
        EXPECT_EQ(viaId.toString(), c.readBack.toString()) << c.name;
        EXPECT_EQ(c.typed(control).toString(), c.readBack.toString()) << c.name;
    }
}

TEST_F(KVView38DispatchTest, EveryPropertyReadsAsItsTypedMember)
{
    // A control in a state where the properties differ from their defaults.
    control.setGch(0, chkey, 48);
    control.setGch(1, chkey, 65);
    control.AddTest(100);
    control.AddCh(48, 0);
    control.AddTest(200);
    control.setTestSelCUR(1);
    control.setTestSelCUR2(0);
    control.setSelCh(1);
    control.setXratio(2.5f);
    control.setBlockScroll(1);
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
    for (const auto &c : cases)
        EXPECT_EQ(get(control, c.name).toString(), c.typed(control).toString()) << c.name;
    EXPECT_EQ(control.SelKey(), 65);
    EXPECT_EQ(control.TestSelCUR(), 1);
    EXPECT_GT(control.escalaX(), 0);
    EXPECT_GT(control.ox(), 0);

    // Writes through the ids follow the typed members' rules.
    EXPECT_EQ(put(control, "testsel", {-9}), InvokeStatus::Ok);
    EXPECT_EQ(control.testsel(), TEST_SIMULATION);
    EXPECT_EQ(put(control, "TestSelCUR", {9}), InvokeStatus::Ok);
    EXPECT_EQ(control.TestSelCUR(), 1);
    EXPECT_EQ(put(control, "SelKey", {48}), InvokeStatus::Ok);
    EXPECT_EQ(control.SelCh(), 0);
    EXPECT_EQ(put(control, "Xratio", {"0.5"}), InvokeStatus::Ok);
}

TEST_F(KVView38DispatchTest, RefusedAndIgnoredWrites)
{
    for (const char *name : {"ox", "PortInput", "PortState"})
        EXPECT_EQ(put(control, name, {1}), InvokeStatus::SetNotSupported) << name;
    const float escala = control.escalaX();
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
    control.Invoke(54, Access::Call, {}, &st);
    EXPECT_EQ(st, InvokeStatus::WrongArguments);
    control.Invoke(1, Access::Put, {QStringLiteral("x")}, &st);
    EXPECT_EQ(st, InvokeStatus::WrongArguments);
    control.Invoke(1, Access::Put, {70000}, &st);
    EXPECT_EQ(st, InvokeStatus::WrongArguments);
    EXPECT_EQ(control.testcount(), 0);
}

TEST_F(KVView38DispatchTest, TestsChannelsAndSamplesThroughIds)
{
    call(control, "AddTest", {100});
    EXPECT_EQ(get(control, "testcount").toInt(), 1);
    EXPECT_EQ(put(control, "testcount", {5}), InvokeStatus::Ok); // ignored
    EXPECT_EQ(control.testcount(), 1);
    EXPECT_EQ(call(control, "AddCh", {73, 0}).toInt(), 0);
    EXPECT_EQ(call(control, "AddCh", {48, 0}).toInt(), 0);
    EXPECT_EQ(call(control, "FindCh", {73}).toInt(), 1);
    EXPECT_EQ(control.FindCh(73), 1);
    EXPECT_EQ(put(control, "DataMatrix", {5, 0, 12.5}), InvokeStatus::Ok);
    EXPECT_FLOAT_EQ(get(control, "DataMatrix", {5, 0}).toFloat(), 12.5f);
    EXPECT_FLOAT_EQ(control.DataMatrix(5, 0), 12.5f);
    EXPECT_EQ(put(control, "Info", {1, int(chname), QStringLiteral("Cell")}), InvokeStatus::Ok);
    EXPECT_EQ(get(control, "Info", {1, int(chname)}).toString(), QStringLiteral("Cell"));
    EXPECT_EQ(put(control, "Test", {int(TD_Name), QStringLiteral("Run")}), InvokeStatus::Ok);
    EXPECT_EQ(control.Test(TD_Name).toString(), QStringLiteral("Run"));
    EXPECT_EQ(get(control, "count").toInt(), 100);

    EXPECT_EQ(put(control, "gch", {0, int(chkey), 48}), InvokeStatus::Ok);
    EXPECT_EQ(call(control, "FindGch", {48}).toInt(), 0);
    EXPECT_EQ(put(control, "ScaleInfo", {-4, 800.0}), InvokeStatus::Ok);
    EXPECT_FLOAT_EQ(get(control, "ScaleInfo", {-4}).toFloat(), 800);
    EXPECT_FLOAT_EQ(control.ScaleInfo(-6), 0);
    EXPECT_EQ(put(control, "Constant", {2, 9.5}), InvokeStatus::Ok);
    EXPECT_FLOAT_EQ(control.Constant(2), 9.5f);
    EXPECT_FLOAT_EQ(call(control, "Formula", {QStringLiteral("2*3")}).toFloat(),
                    control.Formula(QStringLiteral("2*3")));
    EXPECT_EQ(put(control, "LossesRpmArray", {1, 2000.0}), InvokeStatus::Ok);
    EXPECT_FLOAT_EQ(get(control, "LossesRpmArray", {1}).toFloat(), control.LossesRpmArray(1));
    EXPECT_EQ(put(control, "VoltageArray", {0, 1, 2.5}), InvokeStatus::Ok);
    EXPECT_FLOAT_EQ(control.VoltageArray(0, 1), get(control, "VoltageArray", {0, 1}).toFloat());
    EXPECT_EQ(put(control, "Socket", {1, 4000}), InvokeStatus::Ok);
    EXPECT_EQ(get(control, "Socket", {1}).toInt(), control.Socket(1));

    call(control, "RemoveCh", {1});
    EXPECT_EQ(control.FindCh(73), -1);
    call(control, "RemoveTest", {0});
    EXPECT_EQ(control.testcount(), 0);
}

TEST_F(KVView38DispatchTest, MethodsWithoutAHomeAndTheLinkMembers)
{
    EXPECT_EQ(call(control, "WebServer", {80}).toInt(), 0);
    EXPECT_EQ(call(control, "RecycleBin", {QStringLiteral("/nonexistent/file.kv1")}).toInt(), 0);
    EXPECT_EQ(get(control, "PortState").toInt(), control.PortState());
    EXPECT_EQ(get(control, "PortInput").toInt(), -1);
    EXPECT_EQ(call(control, "GetConfigName", {193}).toString(), control.GetConfigName(193));
    call(control, "SetConfig", {int(CFG_CURR_VALUE), 193, 12.0});
    EXPECT_FLOAT_EQ(call(control, "ReadConfig", {int(CFG_CURR_VALUE), 193}).toFloat(),
                    control.ReadConfig(CFG_CURR_VALUE, 193));
    EXPECT_FLOAT_EQ(call(control, "ReadCommand", {193}).toFloat(), control.ReadCommand(193));
    call(control, "Refresh");
    call(control, "ScaleAdjust");
    call(control, "HPcalculate");

    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    call(control, "Render", {QVariant::fromValue(&p), 200, 100, 0, 1, 0});
    InvokeStatus st = InvokeStatus::Ok;
    control.Invoke(60, Access::Call, {0, 200, 100, 0, 1, 0}, &st);
    EXPECT_EQ(st, InvokeStatus::WrongArguments);

    QFont f(QStringLiteral("Serif"));
    f.setPixelSize(20);
    EXPECT_EQ(put(control, "Font", {f}), InvokeStatus::Ok);
    EXPECT_EQ(control.Font().pixelSize(), 20);
    EXPECT_EQ(get(control, "Font").value<QFont>().pixelSize(), 20);
}
