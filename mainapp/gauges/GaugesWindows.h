// The gauges subsystem in one program: its shared state and alarm table,
// and the windows it opens (the gauges frame, the alarm editor, the warning
// window and the box properties dialog), each released when it closes.
#pragma once

#include "GaugesEnv.h"

#include <QList>
#include <QPointer>

namespace kv::devicelink
{
class Relays;
}

namespace kv::gauges
{
class GaugeBase;
}

namespace kv::gaugewin
{

class MDIgauge;
class frmAlarms;
class frmAlarmWarning;
class frmBoxProperties;
class frmGauge;

class GaugesWindows
{
public:
    // The alarms switch the program's relays (`relays`).
    GaugesWindows(kv::common::App &app, kv::common::Dialogs &dialogs,
                  kv::devicelink::DeviceLink &link, kv::devicelink::Relays &relays);
    ~GaugesWindows();
    GaugesWindows(const GaugesWindows &) = delete;
    GaugesWindows &operator=(const GaugesWindows &) = delete;

    // Opens the frame in `mode` (empty: "gauges"), or raises the open one.
    MDIgauge *ShowGaugesWindow(const QString &mode = {});
    void CloseGaugesWindow();
    MDIgauge *frame() const;
    frmGauge *panel() const;

    // The alarm editor, not modal.
    frmAlarms *ShowAlarms();
    // The warning window's refresh (loads it first when needed).
    frmAlarmWarning *WarningActualizar();
    frmAlarmWarning *warningWindow() const;
    // One alarm pass on the live values.
    void CheckAlarms();

    // The box properties dialog on `box`; `onlyChannel` for the PID
    // monitor's boxes. Modal while a test runs (from the panel).
    frmBoxProperties *ShowBoxProperties(kv::gauges::GaugeBase *box, bool onlyChannel,
                                        frmGauge *panel);
    frmBoxProperties *boxProperties() const;

    GaugesEnv env;

private:
    QPointer<MDIgauge> frame_;
    // Closed frames whose release is still pending.
    QList<QPointer<MDIgauge>> released_;
    QPointer<frmAlarms> alarms_;
    QPointer<frmAlarmWarning> warning_;
    QPointer<frmBoxProperties> boxProperties_;
};

} // namespace kv::gaugewin
