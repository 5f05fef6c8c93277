// The bundled bench simulator standing in for the controller on a first
// start: started on a free loopback TCP port, the link pointed at it, and
// ended with the program. It leaves no trace in the stored link settings.
#pragma once

#include <QString>

#include <memory>

class QProcess;

namespace kv::common
{
class App;
}

namespace kv::mainwindow
{

class SimulatedBench
{
public:
    ~SimulatedBench();

    // True when no controller link was ever stored.
    static bool NoControllerConfigured(kv::common::App &app);
    // Starts `program --tcp 0 --stdin` (discovery on a free port); null when
    // it does not start or names no port.
    static std::unique_ptr<SimulatedBench> start(const QString &program);

    int port() const { return port_; }
    // Where it answers discovery ("127.0.0.1:<port>"), empty when it does not.
    const QString &discoveryAddress() const { return discoveryAddress_; }
    // A run the operator drives started recording: the driver opens the
    // throttle wide until the engine nears its limiter, then shuts it (the
    // simulator's `run`). A throttle set point from the program ends it.
    void OperatorRunStarted();
    // The recording ended: the driver lets go (the simulator's `lift`).
    void RecordingEnded();
    // The status text that says the bench is simulated.
    QString statusText() const;

    // Points the chart's network link at the simulator (port 0, TCP).
    void pointLinkAt(kv::common::App &app);
    // Before the settings are saved: the link settings it replaced come back.
    void restoreLink(kv::common::App &app);
    // A configuration file was read over the link it replaced: the link in
    // force becomes the operator's choice when `fromFile` (it is saved from
    // now on), and the link points at the simulator again. Returns what the
    // operator is to know of it.
    QString linkRead(kv::common::App &app, bool fromFile);
    // Saves every setting as the operator chose it: while `bench` stands in
    // for the controller, the link it replaced is saved when the operator
    // chose it, else left out, and the link stays on the simulator.
    static void SaveChosenSettings(kv::common::App &app, SimulatedBench *bench);

private:
    SimulatedBench() = default;
    // A line at the simulator's console.
    void type(const char *command);
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
    QString discoveryAddress_;
    bool pointed_ = false;
    // The link it replaced was chosen by the operator (an imported one).
    bool chosen_ = false;
    std::int16_t socketType_ = 0, tcpPort_ = 0, mainComm_ = 0;
    QString remoteHost_;
};

} // namespace kv::mainwindow
