// The control's member table: every member by its dispatch id and name,
// bound to the typed members.
#include "KVView38.h"

#include "chartcontrol/view/DispatchTable.h"

#include <QPainter>

namespace kv::chart
{

namespace
{

using K = KVView38;
using T = DispatchTable<KVView38>;

const T &memberTable()
{
    static const T table({
        T::property<&K::testsel, &K::setTestsel>(1, "testsel"),
        T::property<&K::testcount, &K::setTestcount>(2, "testcount"),
        T::property<&K::curPos, &K::setCurPos>(3, "curPos"),
        T::property<&K::curValueX, &K::setCurValueX>(4, "curValueX"),
        T::property<&K::curValueY, &K::setCurValueY>(5, "curValueY"),
        T::property<&K::Xname, &K::setXname>(6, "Xname"),
        T::property<&K::AddLoadCell, &K::setAddLoadCell>(7, "AddLoadCell"),
        T::property<&K::AutoScale, &K::setAutoScale>(8, "AutoScale"),
        T::property<&K::RollerFilter, &K::setRollerFilter>(9, "RollerFilter"),
        T::property<&K::FilterA, &K::setFilterA>(10, "FilterA"),
        T::property<&K::ShowLabel, &K::setShowLabel>(11, "ShowLabel"),
        T::property<&K::running, &K::setRunning>(12, "running"),
        T::property<&K::avRPMini, &K::setAvRPMini>(13, "avRPMini"),
        T::property<&K::avRPMend, &K::setAvRPMend>(14, "avRPMend"),
        T::property<&K::zoom, &K::setZoom>(15, "zoom"),
        T::property<&K::scroll, &K::setScroll>(16, "scroll"),
        T::property<&K::ScrollY, &K::setScrollY>(17, "ScrollY"),
        T::property<&K::EnableAverageHP, &K::setEnableAverageHP>(18, "EnableAverageHP"),
        T::property<&K::avTimeIni, &K::setAvTimeIni>(19, "avTimeIni"),
        T::property<&K::avTimeEnd, &K::setAvTimeEnd>(20, "avTimeEnd"),
        T::property<&K::LowPass2, &K::setLowPass2>(21, "LowPass2"),
        T::property<&K::CharSet, &K::setCharSet>(22, "CharSet"),
        T::property<&K::TestSelCUR, &K::setTestSelCUR>(23, "TestSelCUR"),
        T::property<&K::SecondaryTest, &K::setSecondaryTest>(24, "SecondaryTest"),
        T::property<&K::TestSelCUR2, &K::setTestSelCUR2>(25, "TestSelCUR2"),
        T::property<&K::RemoteHost, &K::setRemoteHost>(26, "RemoteHost"),
        T::property<&K::AlgorithmCompatibility, &K::setAlgorithmCompatibility>(
            27, "AlgorithmCompatibility"),
        T::property<&K::offsetY, &K::setOffsetY>(28, "offsetY"),
        T::property<&K::mode, &K::setMode>(29, "mode"),
        T::property<&K::SimulationTime, &K::setSimulationTime>(30, "SimulationTime"),
        T::property<&K::SimulationInterval, &K::setSimulationInterval>(31, "SimulationInterval"),
        T::property<&K::GroupChannelColors, &K::setGroupChannelColors>(32, "GroupChannelColors"),
        T::property<&K::filterSpeed, &K::setFilterSpeed>(33, "filterSpeed"),
        T::property<&K::BlockScroll, &K::setBlockScroll>(34, "BlockScroll"),
        T::property<&K::BlockTracking, &K::setBlockTracking>(35, "BlockTracking"),
        T::property<&K::EnableOBDinterpolation, &K::setEnableOBDinterpolation>(
            36, "EnableOBDinterpolation"),
        T::property<&K::count, &K::setCount>(37, "count"),
        T::property<&K::SelCh, &K::setSelCh>(38, "SelCh"),
        T::property<&K::escalaX, &K::setEscalaX>(39, "escalaX"),
        T::property<&K::escalaY, &K::setEscalaY>(40, "escalaY"),
        T::property<&K::Xratio, &K::setXratio>(41, "Xratio"),
        T::readOnly<&K::ox>(42, "ox", PutRule::Refused),
        T::property<&K::SelKey, &K::setSelKey>(43, "SelKey"),
        T::property<&K::Histo, &K::setHisto>(44, "Histo"),
        T::readOnly<&K::PortInput>(45, "PortInput", PutRule::Refused),
        T::readOnly<&K::PortState>(46, "PortState", PutRule::Refused),
        T::property<&K::HideNegative, &K::setHideNegative>(47, "HideNegative"),
        T::property<&K::AddLosses, &K::setAddLosses>(48, "AddLosses"),
        T::property<&K::AddStaticLosses, &K::setAddStaticLosses>(49, "AddStaticLosses"),
        T::property<&K::GlitchFilter, &K::setGlitchFilter>(50, "GlitchFilter"),
        T::method<&K::RemoveCh>(51, "RemoveCh"),
        T::method<&K::AddCh>(52, "AddCh"),
        T::method<&K::RemoveTest>(53, "RemoveTest"),
        T::method<&K::AddTest>(54, "AddTest"),
        T::method<&K::Save>(55, "Save"),
        T::method<&K::Load>(56, "Load"),
        T::method<&K::HPcalculate>(57, "HPcalculate"),
        T::method<&K::FindCh>(58, "FindCh"),
        T::method<&K::ScaleAdjust>(59, "ScaleAdjust"),
        T::method<&K::Render>(60, "Render"),
        T::method<&K::Process>(61, "Process"),
        T::method<&K::Formula>(62, "Formula"),
        T::method<&K::Evaluate>(63, "Evaluate"),
        T::method<&K::FindGch>(64, "FindGch"),
        T::method<&K::PortOpen>(65, "PortOpen"),
        T::method<&K::PortClose>(66, "PortClose"),
        T::method<&K::PortOutput>(67, "PortOutput"),
        T::method<&K::EnumIPs>(68, "EnumIPs"),
        T::method<&K::Broadcast>(69, "Broadcast"),
        T::method<&K::GetConfigName>(70, "GetConfigName"),
        T::method<&K::GetConvertedCommand>(71, "GetConvertedCommand"),
        T::method<&K::WebServer>(72, "WebServer"),
        T::method<&K::EnquiryConfigData>(73, "EnquiryConfigData"),
        T::method<&K::SendEthernetConfig>(74, "SendEthernetConfig"),
        T::method<&K::RecycleBin>(75, "RecycleBin"),
        T::method<&K::SendCommand>(76, "SendCommand"),
        T::method<&K::ReadCommand>(77, "ReadCommand"),
        T::method<&K::ReadConfig>(78, "ReadConfig"),
        T::method<&K::SetConfig>(79, "SetConfig"),
        T::property<&K::Info, &K::setInfo>(80, "Info"),
        T::property<&K::gch, &K::setGch>(81, "gch"),
        T::property<&K::DataMatrix, &K::setDataMatrix>(82, "DataMatrix"),
        T::property<&K::ScaleInfo, &K::setScaleInfo>(83, "ScaleInfo"),
        T::property<&K::VoltageArray, &K::setVoltageArray>(84, "VoltageArray"),
        T::property<&K::ValueArray, &K::setValueArray>(85, "ValueArray"),
        T::property<&K::HistoV, &K::setHistoV>(86, "HistoV"),
        T::property<&K::Constant, &K::setConstant>(87, "Constant"),
        T::property<&K::LossesRpmArray, &K::setLossesRpmArray>(88, "LossesRpmArray"),
        T::property<&K::LossesValueArray, &K::setLossesValueArray>(89, "LossesValueArray"),
        T::property<&K::Test, &K::setTest>(90, "Test"),
        T::property<&K::Socket, &K::setSocket>(91, "Socket"),
        T::method<&K::Refresh>(K::DISPID_REFRESH, "Refresh"),
        T::property<&K::BackColor, &K::setBackColor>(K::DISPID_BACKCOLOR, "BackColor"),
        T::property<&K::ForeColor, &K::setForeColor>(K::DISPID_FORECOLOR, "ForeColor"),
        T::property<&K::Font, &K::setFont>(K::DISPID_FONT, "Font"),
    });
    return table;
}

} // namespace

QVariant KVView38::Invoke(int dispid, Access access, const QVariantList &args, InvokeStatus *status)
{
    return memberTable().invoke(*this, dispid, access, args, status);
}

int KVView38::DispIdOfName(const QString &name)
{
    return memberTable().idOfName(name);
}

} // namespace kv::chart
