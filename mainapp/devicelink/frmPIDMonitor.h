// The PID monitor: live traces of the engine speed, the loop's target, the
// calculated speed and the brake output, thirteen numeric boxes bound to
// channels, and the controller's PID parameters on a tab control. While it
// is open the controller streams, every roller frame draws one trace
// column, and every parameter change reaches its Update.
#pragma once

#include "ParamWindow.h"
#include "PidTraces.h"

#include "mainapp/common/WheelHook.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kv::common
{
class App;
class Dialogs;
} // namespace kv::common

namespace kv::gauges
{
class GaugeBase;
class number;
} // namespace kv::gauges

namespace kv::devicelink
{

class DeviceLink;
class PidParamTabs;
struct StepTestSettings;
class TracePicture;

struct PidMonitorHooks {
    // The link decides again whether the controller streams.
    std::function<void()> SetLinkState;
    // True while the connect handshake runs: boxes, traces and fields wait.
    std::function<bool()> handshakeRunning;
    // The box properties dialog for one box, channel, decimals and colour only.
    std::function<void(kv::gauges::GaugeBase *box)> ShowBoxProperties;
};

class frmPIDMonitor : public QWidget, public ParamWindow, public kv::common::MouseWheelTarget
{
    Q_OBJECT
public:
    static constexpr int kBoxes = 13;

    frmPIDMonitor(kv::common::App &app, kv::common::Dialogs &dialogs, DeviceLink &link,
                  StepTestSettings &stepTest, PidMonitorHooks hooks, QWidget *parent = nullptr);
    ~frmPIDMonitor() override;

    // The load: fields, boxes, axes; then open, streaming and filled.
    void Form_Load();

    void UpdateChannels(bool force);
    void Update(std::int16_t &key, float &value) override;
    void Clear();
    void mousewheel(int &MouseKeys, int &Rotation, int &Xpos, int &Ypos) override;
    // The integral label and the firmware text from the controller's messages.
    void ShowLabels();

    void DrawAxes();
    void cmdSave_Click();
    void lblFW_ver_Click();
    // A press on the speed picture's label margin: the full-scale input.
    void picRPM_MouseDown(int x);
    void Form_KeyDown(int key, Qt::KeyboardModifiers modifiers, bool &handled);

    std::array<kv::gauges::number *, kBoxes> number{};
    TracePicture *picControl;
    TracePicture *picRPM;
    PidParamTabs *stab;
    QPushButton *cmdRecall, *cmdClear, *cmdSave;
    QLabel *lblFW_ver;
    QCheckBox *chkMouseWheel, *chkEngine;
    PidTraces traces;
    std::int16_t refresh_count = 0;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBoxes();
    // Widens the tab control to its texts and moves what stands right of
    // it; the width the window then needs.
    int fitToText();
    void loadBoxes();
    void saveBoxes();
    void refreshBoxes();
    void mouseWheelChanged(bool on);
    void saveTo(const QString &folder);
    bool handshakeRunning() const;
    // Closed: the open flag cleared, out of the broadcast, the stream decided again.
    void unload();

    kv::common::App &app_;
    kv::common::Dialogs &dialogs_;
    DeviceLink &link_;
    PidMonitorHooks hooks_;
    bool loaded_ = false;
};

} // namespace kv::devicelink
