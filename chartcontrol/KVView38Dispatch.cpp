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

// Builds the one table shared by every KVView38 object. Each entry ties a dispatch id and a name
// to typed members. A property entry pairs a getter with its setter. A readOnly entry names only a
// getter and is given PutRule::Refused; ox, PortInput and PortState are the entries made this way.
// A method entry binds a single member function. The table holds no object, so the same entries
// serve every instance.
const T &memberTable()
{
    // As a function-local static, the table is built on the first call only, and C++ makes that
    // first build happen once even if two threads call at the same time. The last four entries,
    // Refresh, BackColor, ForeColor and Font, take the upper-case DISPID constants, unlike the
    // rest.
    static const T table({
        T::property<&K::testsel, &K::setTestsel>(K::DISPID_testsel, "testsel"),
        T::property<&K::testcount, &K::setTestcount>(K::DISPID_testcount, "testcount"),
        T::property<&K::curPos, &K::setCurPos>(K::DISPID_curPos, "curPos"),
        T::property<&K::curValueX, &K::setCurValueX>(K::DISPID_curValueX, "curValueX"),
        T::property<&K::curValueY, &K::setCurValueY>(K::DISPID_curValueY, "curValueY"),
        T::property<&K::Xname, &K::setXname>(K::DISPID_Xname, "Xname"),
        T::property<&K::AddLoadCell, &K::setAddLoadCell>(K::DISPID_AddLoadCell, "AddLoadCell"),
        T::property<&K::AutoScale, &K::setAutoScale>(K::DISPID_AutoScale, "AutoScale"),
        T::property<&K::RollerFilter, &K::setRollerFilter>(K::DISPID_RollerFilter, "RollerFilter"),
        T::property<&K::FilterA, &K::setFilterA>(K::DISPID_FilterA, "FilterA"),
        T::property<&K::ShowLabel, &K::setShowLabel>(K::DISPID_ShowLabel, "ShowLabel"),
        T::property<&K::running, &K::setRunning>(K::DISPID_running, "running"),
        T::property<&K::avRPMini, &K::setAvRPMini>(K::DISPID_avRPMini, "avRPMini"),
        T::property<&K::avRPMend, &K::setAvRPMend>(K::DISPID_avRPMend, "avRPMend"),
        T::property<&K::zoom, &K::setZoom>(K::DISPID_zoom, "zoom"),
        T::property<&K::scroll, &K::setScroll>(K::DISPID_scroll, "scroll"),
        T::property<&K::ScrollY, &K::setScrollY>(K::DISPID_ScrollY, "ScrollY"),
        T::property<&K::EnableAverageHP, &K::setEnableAverageHP>(K::DISPID_EnableAverageHP,
                                                                 "EnableAverageHP"),
        T::property<&K::avTimeIni, &K::setAvTimeIni>(K::DISPID_avTimeIni, "avTimeIni"),
        T::property<&K::avTimeEnd, &K::setAvTimeEnd>(K::DISPID_avTimeEnd, "avTimeEnd"),
        T::property<&K::LowPass2, &K::setLowPass2>(K::DISPID_LowPass2, "LowPass2"),
        T::property<&K::CharSet, &K::setCharSet>(K::DISPID_CharSet, "CharSet"),
        T::property<&K::TestSelCUR, &K::setTestSelCUR>(K::DISPID_TestSelCUR, "TestSelCUR"),
        T::property<&K::SecondaryTest, &K::setSecondaryTest>(K::DISPID_SecondaryTest,
                                                             "SecondaryTest"),
        T::property<&K::TestSelCUR2, &K::setTestSelCUR2>(K::DISPID_TestSelCUR2, "TestSelCUR2"),
        T::property<&K::RemoteHost, &K::setRemoteHost>(K::DISPID_RemoteHost, "RemoteHost"),
        T::property<&K::AlgorithmCompatibility, &K::setAlgorithmCompatibility>(
            K::DISPID_AlgorithmCompatibility, "AlgorithmCompatibility"),
        T::property<&K::offsetY, &K::setOffsetY>(K::DISPID_offsetY, "offsetY"),
        T::property<&K::mode, &K::setMode>(K::DISPID_mode, "mode"),
        T::property<&K::SimulationTime, &K::setSimulationTime>(K::DISPID_SimulationTime,
                                                               "SimulationTime"),
        T::property<&K::SimulationInterval, &K::setSimulationInterval>(K::DISPID_SimulationInterval,
                                                                       "SimulationInterval"),
        T::property<&K::GroupChannelColors, &K::setGroupChannelColors>(K::DISPID_GroupChannelColors,
                                                                       "GroupChannelColors"),
        T::property<&K::filterSpeed, &K::setFilterSpeed>(K::DISPID_filterSpeed, "filterSpeed"),
        T::property<&K::BlockScroll, &K::setBlockScroll>(K::DISPID_BlockScroll, "BlockScroll"),
        T::property<&K::BlockTracking, &K::setBlockTracking>(K::DISPID_BlockTracking,
                                                             "BlockTracking"),
        T::property<&K::EnableOBDinterpolation, &K::setEnableOBDinterpolation>(
            K::DISPID_EnableOBDinterpolation, "EnableOBDinterpolation"),
        T::property<&K::count, &K::setCount>(K::DISPID_count, "count"),
        T::property<&K::SelCh, &K::setSelCh>(K::DISPID_SelCh, "SelCh"),
        T::property<&K::escalaX, &K::setEscalaX>(K::DISPID_escalaX, "escalaX"),
        T::property<&K::escalaY, &K::setEscalaY>(K::DISPID_escalaY, "escalaY"),
        T::property<&K::Xratio, &K::setXratio>(K::DISPID_Xratio, "Xratio"),
        T::readOnly<&K::ox>(K::DISPID_ox, "ox", PutRule::Refused),
        T::property<&K::SelKey, &K::setSelKey>(K::DISPID_SelKey, "SelKey"),
        T::property<&K::Histo, &K::setHisto>(K::DISPID_Histo, "Histo"),
        T::readOnly<&K::PortInput>(K::DISPID_PortInput, "PortInput", PutRule::Refused),
        T::readOnly<&K::PortState>(K::DISPID_PortState, "PortState", PutRule::Refused),
        T::property<&K::HideNegative, &K::setHideNegative>(K::DISPID_HideNegative, "HideNegative"),
        T::property<&K::AddLosses, &K::setAddLosses>(K::DISPID_AddLosses, "AddLosses"),
        T::property<&K::AddStaticLosses, &K::setAddStaticLosses>(K::DISPID_AddStaticLosses,
                                                                 "AddStaticLosses"),
        T::property<&K::GlitchFilter, &K::setGlitchFilter>(K::DISPID_GlitchFilter, "GlitchFilter"),
        T::method<&K::RemoveCh>(K::DISPID_RemoveCh, "RemoveCh"),
        T::method<&K::AddCh>(K::DISPID_AddCh, "AddCh"),
        T::method<&K::RemoveTest>(K::DISPID_RemoveTest, "RemoveTest"),
        T::method<&K::AddTest>(K::DISPID_AddTest, "AddTest"),
        T::method<&K::Save>(K::DISPID_Save, "Save"),
        T::method<&K::Load>(K::DISPID_Load, "Load"),
        T::method<&K::HPcalculate>(K::DISPID_HPcalculate, "HPcalculate"),
        T::method<&K::FindCh>(K::DISPID_FindCh, "FindCh"),
        T::method<&K::ScaleAdjust>(K::DISPID_ScaleAdjust, "ScaleAdjust"),
        T::method<&K::Render>(K::DISPID_Render, "Render"),
        T::method<&K::Process>(K::DISPID_Process, "Process"),
        T::method<&K::Formula>(K::DISPID_Formula, "Formula"),
        T::method<&K::Evaluate>(K::DISPID_Evaluate, "Evaluate"),
        T::method<&K::FindGch>(K::DISPID_FindGch, "FindGch"),
        T::method<&K::PortOpen>(K::DISPID_PortOpen, "PortOpen"),
        T::method<&K::PortClose>(K::DISPID_PortClose, "PortClose"),
        T::method<&K::PortOutput>(K::DISPID_PortOutput, "PortOutput"),
        T::method<&K::EnumIPs>(K::DISPID_EnumIPs, "EnumIPs"),
        T::method<&K::Broadcast>(K::DISPID_Broadcast, "Broadcast"),
        T::method<&K::GetConfigName>(K::DISPID_GetConfigName, "GetConfigName"),
        T::method<&K::GetConvertedCommand>(K::DISPID_GetConvertedCommand, "GetConvertedCommand"),
        T::method<&K::WebServer>(K::DISPID_WebServer, "WebServer"),
        T::method<&K::EnquiryConfigData>(K::DISPID_EnquiryConfigData, "EnquiryConfigData"),
        T::method<&K::SendEthernetConfig>(K::DISPID_SendEthernetConfig, "SendEthernetConfig"),
        T::method<&K::RecycleBin>(K::DISPID_RecycleBin, "RecycleBin"),
        T::method<&K::SendCommand>(K::DISPID_SendCommand, "SendCommand"),
        T::method<&K::ReadCommand>(K::DISPID_ReadCommand, "ReadCommand"),
        T::method<&K::ReadConfig>(K::DISPID_ReadConfig, "ReadConfig"),
        T::method<&K::SetConfig>(K::DISPID_SetConfig, "SetConfig"),
        T::property<&K::Info, &K::setInfo>(K::DISPID_Info, "Info"),
        T::property<&K::gch, &K::setGch>(K::DISPID_gch, "gch"),
        T::property<&K::DataMatrix, &K::setDataMatrix>(K::DISPID_DataMatrix, "DataMatrix"),
        T::property<&K::ScaleInfo, &K::setScaleInfo>(K::DISPID_ScaleInfo, "ScaleInfo"),
        T::property<&K::VoltageArray, &K::setVoltageArray>(K::DISPID_VoltageArray, "VoltageArray"),
        T::property<&K::ValueArray, &K::setValueArray>(K::DISPID_ValueArray, "ValueArray"),
        T::property<&K::HistoV, &K::setHistoV>(K::DISPID_HistoV, "HistoV"),
        T::property<&K::Constant, &K::setConstant>(K::DISPID_Constant, "Constant"),
        T::property<&K::LossesRpmArray, &K::setLossesRpmArray>(K::DISPID_LossesRpmArray,
                                                               "LossesRpmArray"),
        T::property<&K::LossesValueArray, &K::setLossesValueArray>(K::DISPID_LossesValueArray,
                                                                   "LossesValueArray"),
        T::property<&K::Test, &K::setTest>(K::DISPID_Test, "Test"),
        T::property<&K::Socket, &K::setSocket>(K::DISPID_Socket, "Socket"),
        T::method<&K::Refresh>(K::DISPID_REFRESH, "Refresh"),
        T::property<&K::BackColor, &K::setBackColor>(K::DISPID_BACKCOLOR, "BackColor"),
        T::property<&K::ForeColor, &K::setForeColor>(K::DISPID_FORECOLOR, "ForeColor"),
        T::property<&K::Font, &K::setFont>(K::DISPID_FONT, "Font"),
    });
    // The reference stays valid until the program ends, because the table is static. Callers may
    // keep it without copying.
    return table;
}

} // namespace

// The single entry point for calls by dispatch id. A property read or write and a method call all
// come through here, told apart by access and the id.
QVariant KVView38::Invoke(int dispid, Access access, const QVariantList &args, InvokeStatus *status)
{
    // The object itself is passed on each call, so the shared table reaches this instance's
    // members. The table fills in status and builds the returned QVariant.
    return memberTable().invoke(*this, dispid, access, args, status);
}

// Finds the dispatch id a host should use for a member name, from the same entries that Invoke
// looks up by id.
int KVView38::DispIdOfName(const QString &name)
{
    // The names looked up are the exact strings written in the table, such as "curPos" or
    // "Refresh".
    return memberTable().idOfName(name);
}

} // namespace kv::chart
