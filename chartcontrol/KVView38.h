// The chart and acquisition control: owns the tests and their samples, the
// screen and print scales, the controller link with its parameter store,
// and the cursor; draws and prints the comparison chart and follows the
// mouse. The host reaches every member typed, or by dispatch id through
// Invoke; events arrive as signals.
#pragma once

#include "chartcontrol/link/ChartLink.h"
#include "chartcontrol/model/ChartModel.h"
#include "chartcontrol/view/ChartCursor.h"
#include "chartcontrol/view/ChartScale.h"
#include "chartcontrol/view/ModelAccess.h"

#include "platform/dispatch/Dispatch.h"

#include <QFont>
#include <QImage>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QTimer;

namespace kv::chart
{

class SimulationSnapshot;

#define KVVIEW38_EXPORT __attribute__((visibility("default")))

class KVVIEW38_EXPORT KVView38 : public QWidget, private ChartSources, private CursorHost
{
    Q_OBJECT

public:
    using Access = kv::dispatch::Access;
    using InvokeStatus = kv::dispatch::InvokeStatus;

    // Dispatch ids of the members, and of the stock members.
    enum DispId : int {
        DISPID_testsel = 1,
        DISPID_testcount = 2,
        DISPID_curPos = 3,
        DISPID_curValueX = 4,
        DISPID_curValueY = 5,
        DISPID_Xname = 6,
        DISPID_AddLoadCell = 7,
        DISPID_AutoScale = 8,
        DISPID_RollerFilter = 9,
        DISPID_FilterA = 10,
        DISPID_ShowLabel = 11,
        DISPID_running = 12,
        DISPID_avRPMini = 13,
        DISPID_avRPMend = 14,
        DISPID_zoom = 15,
        DISPID_scroll = 16,
        DISPID_ScrollY = 17,
        DISPID_EnableAverageHP = 18,
        DISPID_avTimeIni = 19,
        DISPID_avTimeEnd = 20,
        DISPID_LowPass2 = 21,
        DISPID_CharSet = 22,
        DISPID_TestSelCUR = 23,
        DISPID_SecondaryTest = 24,
        DISPID_TestSelCUR2 = 25,
        DISPID_RemoteHost = 26,
        DISPID_AlgorithmCompatibility = 27,
        DISPID_offsetY = 28,
        DISPID_mode = 29,
        DISPID_SimulationTime = 30,
        DISPID_SimulationInterval = 31,
        DISPID_GroupChannelColors = 32,
        DISPID_filterSpeed = 33,
        DISPID_BlockScroll = 34,
        DISPID_BlockTracking = 35,
        DISPID_EnableOBDinterpolation = 36,
        DISPID_count = 37,
        DISPID_SelCh = 38,
        DISPID_escalaX = 39,
        DISPID_escalaY = 40,
        DISPID_Xratio = 41,
        DISPID_ox = 42,
        DISPID_SelKey = 43,
        DISPID_Histo = 44,
        DISPID_PortInput = 45,
        DISPID_PortState = 46,
        DISPID_HideNegative = 47,
        DISPID_AddLosses = 48,
        DISPID_AddStaticLosses = 49,
        DISPID_GlitchFilter = 50,
        DISPID_RemoveCh = 51,
        DISPID_AddCh = 52,
        DISPID_RemoveTest = 53,
        DISPID_AddTest = 54,
        DISPID_Save = 55,
        DISPID_Load = 56,
        DISPID_HPcalculate = 57,
        DISPID_FindCh = 58,
        DISPID_ScaleAdjust = 59,
        DISPID_Render = 60,
        DISPID_Process = 61,
        DISPID_Formula = 62,
        DISPID_Evaluate = 63,
        DISPID_FindGch = 64,
        DISPID_PortOpen = 65,
        DISPID_PortClose = 66,
        DISPID_PortOutput = 67,
        DISPID_EnumIPs = 68,
        DISPID_Broadcast = 69,
        DISPID_GetConfigName = 70,
        DISPID_GetConvertedCommand = 71,
        DISPID_WebServer = 72,
        DISPID_EnquiryConfigData = 73,
        DISPID_SendEthernetConfig = 74,
        DISPID_RecycleBin = 75,
        DISPID_SendCommand = 76,
        DISPID_ReadCommand = 77,
        DISPID_ReadConfig = 78,
        DISPID_SetConfig = 79,
        DISPID_Info = 80,
        DISPID_gch = 81,
        DISPID_DataMatrix = 82,
        DISPID_ScaleInfo = 83,
        DISPID_VoltageArray = 84,
        DISPID_ValueArray = 85,
        DISPID_HistoV = 86,
        DISPID_Constant = 87,
        DISPID_LossesRpmArray = 88,
        DISPID_LossesValueArray = 89,
        DISPID_Test = 90,
        DISPID_Socket = 91,
        DISPID_REFRESH = -550,
        DISPID_BACKCOLOR = -501,
        DISPID_FORECOLOR = -513,
        DISPID_FONT = -512,
    };

    // Dispatch ids of the events.
    enum EventId : int {
        EVENTID_KeyDown = -602,
        EVENTID_MouseMove = -606,
        EVENTID_MouseDown = -605,
        EVENTID_DblClick = -601,
        EVENTID_Oncom = 1,
        EVENTID_MouseUp = -607,
    };

    explicit KVView38(QWidget *parent = nullptr);
    ~KVView38() override;

    // Every member by dispatch id; a Put passes the new value last.
    QVariant Invoke(int dispid, Access access, const QVariantList &args,
                    InvokeStatus *status = nullptr);
    // Matches member names without regard to case; -1 for none.
    static int DispIdOfName(const QString &name);

    // Shows a warning box; drawing failures reach it only after the paint.
    void ShowControlError(const QString &text);
    // Replaces the warning boxes (tests, or a host with its own dialogs).
    void setErrorPresenter(std::function<void(const QString &)> presenter);
    // Who makes a clicked curve's test current: without one the control
    // makes it `TestSelCUR` itself, and the one before it `TestSelCUR2`.
    void setTestChooser(std::function<void(std::int16_t test)> chooser);
    // Told when a drawing tied the cursor to another row or value (the
    // chart rescaled, a test changed): the host's read-outs follow it.
    void setCursorFollower(std::function<void()> follower);
    // What channel `key` of the cursor test reads at the cursor's row, as
    // the cursor panel shows it; none where the panel reads N/A.
    std::optional<float> CursorValue(int key);

    // Members 1..36: stored properties and those served by the model.
    std::int16_t testsel() const override { return model_->testsel(); }
    void setTestsel(std::int16_t v) { model_->setTestsel(v); }
    std::int16_t testcount() const { return model_->testcount(); }
    void setTestcount(std::int16_t v) { model_->setTestcount(v); }
    std::int32_t curPos() const { return props_.curPos; }
    void setCurPos(std::int32_t v) { props_.curPos = v; }
    float curValueX() const { return props_.curValueX; }
    void setCurValueX(float v) { props_.curValueX = v; }
    float curValueY() const { return props_.curValueY; }
    void setCurValueY(float v) { props_.curValueY = v; }
    QString Xname() const { return xname_; }
    void setXname(const QString &v);
    std::int16_t AddLoadCell() const { return model_->AddLoadCell(); }
    void setAddLoadCell(std::int16_t v) { model_->setAddLoadCell(v); }
    std::int16_t AutoScale() const { return autoScale_; }
    void setAutoScale(std::int16_t v) { autoScale_ = v; }
    std::int16_t RollerFilter() const { return model_->RollerFilter(); }
    void setRollerFilter(std::int16_t v) { model_->setRollerFilter(v); }
    std::int16_t FilterA() const { return model_->FilterA(); }
    void setFilterA(std::int16_t v) { model_->setFilterA(v); }
    std::int16_t ShowLabel() const { return props_.ShowLabel; }
    void setShowLabel(std::int16_t v) { props_.ShowLabel = v; }
    std::int16_t running() const { return props_.running; }
    // The end of a recording lets a give-back it held off wait its idle time.
    void setRunning(std::int16_t v);
    float avRPMini() const { return avRPMini_; }
    void setAvRPMini(float v);
    float avRPMend() const { return avRPMend_; }
    void setAvRPMend(float v);
    float zoom() const { return props_.zoom; }
    void setZoom(float v) override;
    float scroll() const { return props_.scroll; }
    void setScroll(float v);
    float ScrollY() const { return props_.ScrollY; }
    void setScrollY(float v);
    std::int16_t EnableAverageHP() const { return enableAverageHP_; }
    void setEnableAverageHP(std::int16_t v);
    float avTimeIni() const { return avTimeIni_; }
    void setAvTimeIni(float v);
    float avTimeEnd() const { return avTimeEnd_; }
    void setAvTimeEnd(float v);
    std::int16_t LowPass2() const { return model_->LowPass2(); }
    void setLowPass2(std::int16_t v) { model_->setLowPass2(v); }
    std::int16_t CharSet() const { return charSet_; }
    void setCharSet(std::int16_t v) { charSet_ = v; }
    std::int16_t TestSelCUR() const { return props_.TestSelCUR; }
    void setTestSelCUR(std::int16_t v);
    std::int16_t SecondaryTest() const { return props_.SecondaryTest; }
    void setSecondaryTest(std::int16_t v) { props_.SecondaryTest = v; }
    std::int16_t TestSelCUR2() const { return props_.TestSelCUR2; }
    void setTestSelCUR2(std::int16_t v);
    QString RemoteHost() const { return link_->RemoteHost(); }
    void setRemoteHost(const QString &v) { link_->setRemoteHost(v); }
    std::int16_t AlgorithmCompatibility() const { return model_->AlgorithmCompatibility(); }
    void setAlgorithmCompatibility(std::int16_t v) { model_->setAlgorithmCompatibility(v); }
    float offsetY() const { return offsetY_; }
    void setOffsetY(float v);
    std::int16_t mode() const { return screen_->mode; }
    void setMode(std::int16_t v);
    std::int32_t SimulationTime() const { return link_->SimulationTime(); }
    void setSimulationTime(std::int32_t v);
    // The host's way out for the playback's commands, called on the
    // control's own thread; empty: they go straight to the link.
    void setCommandRoute(std::function<void(std::int16_t key, float value)> route);
    std::int32_t SimulationInterval() const { return simulationInterval_; }
    void setSimulationInterval(std::int32_t v) { simulationInterval_ = v; }
    std::int16_t GroupChannelColors() const { return groupChannelColors_; }
    void setGroupChannelColors(std::int16_t v);
    std::int16_t filterSpeed() const { return model_->filterSpeed(); }
    void setFilterSpeed(std::int16_t v) { model_->setFilterSpeed(v); }
    std::int16_t BlockScroll() const { return props_.BlockScroll; }
    void setBlockScroll(std::int16_t v);
    std::int16_t BlockTracking() const { return props_.BlockTracking; }
    void setBlockTracking(std::int16_t v) { props_.BlockTracking = v; }
    std::int16_t EnableOBDinterpolation() const { return model_->EnableOBDinterpolation(); }
    void setEnableOBDinterpolation(std::int16_t v) { model_->setEnableOBDinterpolation(v); }

    // Members 37..50: properties served by routines.
    std::int32_t count() { return model_->count(); }
    void setCount(std::int32_t v) { model_->setCount(v); }
    std::int16_t SelCh() const { return model_->liveTest().selectedChannel; }
    void setSelCh(std::int16_t v) override;
    float escalaX() const;
    void setEscalaX(float) {}
    float escalaY() const { return 0; }
    void setEscalaY(float) {}
    float Xratio() { return model_->Xratio(); }
    void setXratio(float v) { model_->setXratio(v); }
    std::int16_t ox() const;
    std::int16_t SelKey() const;
    void setSelKey(std::int16_t v);
    float Histo() { return model_->Histo(); }
    void setHisto(float) {}
    std::int16_t PortInput() { return link_->PortInput(); }
    std::int16_t PortState() { return link_->PortState(); }
    std::int16_t HideNegative() const { return screen_->HideNegative; }
    void setHideNegative(std::int16_t v);
    std::int16_t AddLosses() const { return model_->AddLosses(); }
    void setAddLosses(std::int16_t v) { model_->setAddLosses(v); }
    std::int16_t AddStaticLosses() const { return model_->AddStaticLosses(); }
    void setAddStaticLosses(std::int16_t v) { model_->setAddStaticLosses(v); }
    std::int16_t GlitchFilter() const { return model_->GlitchFilter(); }
    void setGlitchFilter(std::int16_t v) { model_->setGlitchFilter(v); }

    // Members 51..79: methods.
    void RemoveCh(std::int16_t Ch) { model_->RemoveCh(Ch); }
    std::int16_t AddCh(std::int16_t Key, std::int32_t count) { return model_->AddCh(Key, count); }
    // A removed test's samples stay in the heap for a test opened soon
    // after; once the control has idled kGiveBackMs since the last removal
    // (its "giveBackTimer"), the heap gives them back to the system, never
    // while a test records: then it waits for the recording's end.
    void RemoveTest(std::int16_t test);
    static constexpr int kGiveBackMs = 30000;
    void AddTest(std::int32_t lenght) { model_->AddTest(lenght); }
    bool Save(const QString &FileName, const QString &Header)
    {
        return model_->Save(FileName, Header);
    }
    bool Load(const QString &FileName) { return model_->Load(FileName); }
    // Load reading exactly the channels of `stored` (keys) from the block.
    bool LoadStored(const QString &FileName, const std::vector<std::int16_t> &stored)
    {
        return model_->Load(FileName, &stored);
    }
    // How the last Load went: a truncated block loads zero-filled, which the
    // host tells the operator.
    LoadResult lastLoadResult() const { return model_->lastLoadResult(); }
    void HPcalculate() { model_->HPcalculate(); }
    std::int16_t FindCh(std::int16_t Key) { return model_->FindCh(Key); }
    void ScaleAdjust();
    // Draws the chart into a painter of the host's (screen, QImage,
    // QPrinter); a null painter draws nothing.
    void Render(QPainter *hdc, std::int16_t width, std::int16_t height, std::int32_t pos,
                std::int16_t print_mode, std::int16_t dark);
    void Process(std::int32_t pos, std::int16_t pre_data) { model_->Process(pos, pre_data); }
    float Formula(const QString &expr) const { return model_->Formula(expr); }
    float Evaluate(std::int16_t Ch, float voltage) const { return model_->Evaluate(Ch, voltage); }
    std::int16_t FindGch(std::int16_t Key) const { return model_->FindGch(Key); }
    std::int16_t PortOpen(std::int16_t port) { return link_->PortOpen(port); }
    void PortClose() { link_->PortClose(); }
    std::int16_t PortOutput(const QString &data, std::int16_t len)
    {
        return link_->PortOutput(data, len);
    }
    QString EnumIPs(IPinfoType infotype) const { return link_->EnumIPs(infotype); }
    std::int16_t Broadcast(const QString &IP) { return link_->Broadcast(IP); }
    QString GetConfigName(std::int16_t Key) const { return link_->GetConfigName(Key); }
    float GetConvertedCommand(std::int16_t Key, std::int32_t data) const
    {
        return link_->GetConvertedCommand(Key, data);
    }
    std::int16_t WebServer(std::int16_t) { return 0; }
    std::int16_t EnquiryConfigData(CONFIG_ID ConfigId)
    {
        return link_->EnquiryConfigData(ConfigId);
    }
    std::int16_t SendEthernetConfig(CONFIG_ID ConfigId, const QString &Value)
    {
        return link_->SendEthernetConfig(ConfigId, Value);
    }
    std::int16_t RecycleBin(const QString &FileName);
    void SendCommand(std::int16_t Key, float nNewValue) { link_->SendCommand(Key, nNewValue); }
    float ReadCommand(std::int16_t Key) const { return link_->ReadCommand(Key); }
    float ReadConfig(CfgType event, std::int16_t Key) const
    {
        return link_->ReadConfig(event, Key);
    }
    void SetConfig(CfgType event, std::int16_t Key, float newValue)
    {
        link_->SetConfig(event, Key, newValue);
    }

    // Members 80..91: parameterised properties.
    QVariant Info(std::int16_t Ch, std::int32_t item) { return model_->Info(Ch, item); }
    void setInfo(std::int16_t Ch, std::int32_t item, const QVariant &v)
    {
        model_->setInfo(Ch, item, v);
    }
    QVariant gch(std::int16_t Ch, std::int32_t item) const { return model_->gch(Ch, item); }
    void setGch(std::int16_t Ch, std::int32_t item, const QVariant &v)
    {
        model_->setGch(Ch, item, v);
    }
    float DataMatrix(std::int32_t pos, std::int16_t Ch) { return model_->DataMatrix(pos, Ch); }
    void setDataMatrix(std::int32_t pos, std::int16_t Ch, float v)
    {
        model_->setDataMatrix(pos, Ch, v);
    }
    float ScaleInfo(std::int16_t item);
    void setScaleInfo(std::int16_t item, float v);
    float VoltageArray(std::int16_t Ch, std::int16_t pos) const
    {
        return model_->VoltageArray(Ch, pos);
    }
    void setVoltageArray(std::int16_t Ch, std::int16_t pos, float v)
    {
        model_->setVoltageArray(Ch, pos, v);
    }
    float ValueArray(std::int16_t Ch, std::int16_t pos) const
    {
        return model_->ValueArray(Ch, pos);
    }
    void setValueArray(std::int16_t Ch, std::int16_t pos, float v)
    {
        model_->setValueArray(Ch, pos, v);
    }
    float HistoV(std::int16_t pos) { return model_->HistoV(pos); }
    void setHistoV(std::int16_t, float) {}
    float Constant(std::int16_t index) const { return model_->Constant(index); }
    void setConstant(std::int16_t index, float v) { model_->setConstant(index, v); }
    float LossesRpmArray(std::int16_t index) const { return model_->LossesRpmArray(index); }
    void setLossesRpmArray(std::int16_t index, float v) { model_->setLossesRpmArray(index, v); }
    float LossesValueArray(std::int16_t index) const { return model_->LossesValueArray(index); }
    void setLossesValueArray(std::int16_t index, float v) { model_->setLossesValueArray(index, v); }
    QVariant Test(std::int32_t item);
    void setTest(std::int32_t item, const QVariant &v) { model_->setTest(item, v); }
    std::int16_t Socket(std::int16_t type) const { return link_->Socket(type); }
    void setSocket(std::int16_t type, std::int16_t v) { link_->setSocket(type, v); }

    // Stock members.
    void Refresh() { redraw(); }
    Colour BackColor() const { return backColor_; }
    void setBackColor(Colour v);
    Colour ForeColor() const { return foreColor_; }
    void setForeColor(Colour v) { foreColor_ = v & 0xFFFFFF; }
    QFont Font() const { return font(); }
    void setFont(const QFont &f) { QWidget::setFont(f); }

    // The saved state of the control: its version and the three stock
    // properties, as texts (no other property is kept). Missing or bad
    // entries take the ambient defaults.
    void SaveProperties(QMap<QString, QString> &bag) const;
    void LoadProperties(const QMap<QString, QString> &bag);

    // The control's own parts, for its host and tests.
    ChartModel &model() { return *model_; }
    // The channel of `key` as a recorded test names it: the cursor test's,
    // else the first loaded test's that holds it; null when none does.
    const ChannelRecord *RecordedChannel(int key) { return recordedChannel(key); }
    ChartLink &link() { return *link_; }
    ChartScale &screenScale() { return *screen_; }
    ChartScale &printScale() { return *print_; }
    ChartCursor &cursor() { return *cursor_; }

signals:
    void KeyDown(short &KeyCode, short Shift);
    void MouseMove(short Button, short Shift, int x, int y);
    void MouseDown(short Button, short Shift, int x, int y);
    void DblClick();
    void Oncom();
    void MouseUp(short Button, short Shift, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // ChartSources
    ChartTest &grdTest() override { return model_->liveTest(); }
    ChartTest &simulationTest() override { return model_->simulationTest(); }
    int testCount() const override { return model_->testcount(); }
    ChartTest *loadedTest(int index) override { return model_->loadedTest(index); }
    ChartTest *currentTest() override { return model_->currentTest(); }
    DrawSettings drawSettings() const override;
    // CursorHost
    void redraw() override;
    ChartFont controlFont() const override;
    bool chooseTest(std::int16_t test) override;

    void OnDraw(const QRect &invalid);
    // The scale's size and colour from the window's; starts the link's poll.
    void prepareScale();
    // The chart picture: made at the window's size, filled and drawn.
    void renderChart();
    void drawChart(QPainter &painter);
    void drawCursorOverlay();
    void drawCursor(QPainter &painter);
    // front_ made again from the chart picture, the cursor on top.
    void syncFront();
    void onPollTick();
    void reportDrawingFailure(const QString &text);
    void present(const QString &caption, const QString &text);
    std::int16_t clampedTestIndex(std::int16_t v) const;

    std::unique_ptr<ChartLink> link_;
    std::unique_ptr<ChartModel> model_;
    std::unique_ptr<ChartScale> screen_;
    std::unique_ptr<ChartScale> print_;
    std::unique_ptr<ChartCursor> cursor_;
    std::unique_ptr<SimulationSnapshot> simulation_;
    CursorProperties props_;

    QString xname_;
    std::int16_t autoScale_ = 0;
    float avRPMini_ = 0, avRPMend_ = 0;
    std::int16_t enableAverageHP_ = 0;
    float avTimeIni_ = 0, avTimeEnd_ = 0;
    std::int16_t charSet_ = 0;
    float offsetY_ = 0;
    std::int32_t simulationInterval_ = 5000;
    std::int16_t groupChannelColors_ = 0;
    Colour backColor_ = 0;
    Colour foreColor_ = 0;
    QFont ambientFont_;

    QImage surface_;          // the chart picture (memory surface)
    QImage front_;            // what the window shows: the chart with the cursor on top
    // After a full redraw the window shows the chart with the cursor drawn
    // over it; front_ is made again from them when the cursor next moves.
    bool frontStale_ = false;
    bool frontOnly_ = false;  // the next paint only shows the window picture
    bool fullPending_ = true; // the next paint redraws the chart
    bool drawing_ = false;
    QTimer *pollTimer_ = nullptr;
    QTimer *giveBackTimer_ = nullptr;
    bool giveBackOwed_ = false;
    void giveBack();
    std::function<void(const QString &)> presentError_;
    std::function<void(std::int16_t)> chooseTest_;
    std::function<void()> followCursor_;
};

} // namespace kv::chart
