#include "SimulatedBench.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/SettingsLoadSave.h"

#include <QProcess>

#include <csignal>

#include <sys/prctl.h>

namespace kv::mainwindow
{

namespace
{

constexpr int kStartMs = 5000;
const QString kComms = QStringLiteral("COMMS");
const QString kMainComm = QStringLiteral("Main_COMM");

// Its messages after the address: a failed discovery socket is reported
// before the model line, an open one right after it as
// "benchsim: discovery on 127.0.0.1:<port>". Nothing more follows until
// the program types at its console.
QString readDiscoveryAddress(QProcess &p)
{
    p.setReadChannel(QProcess::StandardError);
    const auto nextLine = [&p] {
        while (!p.canReadLine() && p.waitForReadyRead(kStartMs)) {
        }
        return p.canReadLine() ? QString::fromLatin1(p.readLine()).trimmed() : QString();
    };
    QString line;
    for (line = nextLine(); !line.isEmpty(); line = nextLine()) {
        if (line.contains(QLatin1String("no discovery answers")))
            return {};
        if (line.startsWith(QLatin1String("benchsim: KV")))
            break;
    }
    if (line.isEmpty())
        return {};
    line = nextLine();
    const QString prefix = QStringLiteral("benchsim: discovery on ");
    return line.startsWith(prefix) ? line.mid(prefix.size()) : QString();
}

} // namespace

SimulatedBench::~SimulatedBench()
{
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(2000))
            process_->kill();
        process_->waitForFinished(1000);
    }
}

bool SimulatedBench::NoControllerConfigured(kv::common::App &app)
{
    return !app.store.find(kv::common::kAppSettings, kComms, kMainComm).has_value();
}

std::unique_ptr<SimulatedBench> SimulatedBench::start(const QString &program)
{
    std::unique_ptr<SimulatedBench> bench(new SimulatedBench);
    bench->process_ = std::make_unique<QProcess>();
    QProcess &p = *bench->process_;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // It ends with the program, also when the program is killed outright.
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Discovery answers go to a free port of its own: the controllers'
    // discovery port stays free for real controllers and other programs.
    // Its console is the program's pipe: the program plays the driver.
    p.start(program,
            {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--discovery-port"),
             QStringLiteral("0"), QStringLiteral("--stdin")});
    if (!p.waitForStarted(kStartMs))
        return nullptr;
    // Its first line is the address it listens on, "127.0.0.1:<port>".
    while (!p.canReadLine() && p.waitForReadyRead(kStartMs)) {
    }
    const QString line = QString::fromLatin1(p.readLine()).trimmed();
    bool ok = false;
    const int port = line.section(QLatin1Char(':'), -1).toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        return nullptr;
    bench->port_ = port;
    bench->discoveryAddress_ = readDiscoveryAddress(p);
    return bench;
}

void SimulatedBench::OperatorRunStarted()
{
    type("run");
}

void SimulatedBench::RecordingEnded()
{
    type("lift");
}

void SimulatedBench::type(const char *command)
{
    if (process_ && process_->state() == QProcess::Running)
        process_->write(QByteArray(command) + '\n');
}

QString SimulatedBench::statusText() const
{
    return QStringLiteral("Simulated bench: the driver runs the engine when the test starts");
}

void SimulatedBench::pointLinkAt(kv::common::App &app)
{
    kv::chart::KVView38 &chart = *app.chart;
    socketType_ = chart.Socket(0);
    tcpPort_ = chart.Socket(1);
    remoteHost_ = chart.RemoteHost();
    mainComm_ = app.cfg.main_comm;
    chart.setSocket(0, 2);                                // TCP
    chart.setSocket(1, static_cast<std::int16_t>(port_)); // kept as 16 bits, used unsigned
    chart.setRemoteHost(QStringLiteral("127.0.0.1"));
    app.cfg.main_comm = 0;
    pointed_ = true;
}

void SimulatedBench::restoreLink(kv::common::App &app)
{
    if (!pointed_ || !app.chart)
        return;
    kv::chart::KVView38 &chart = *app.chart;
    chart.setSocket(0, socketType_);
    chart.setSocket(1, tcpPort_);
    chart.setRemoteHost(remoteHost_);
    if (app.cfg.main_comm == 0)
        app.cfg.main_comm = mainComm_;
}

QString SimulatedBench::linkRead(kv::common::App &app, bool fromFile)
{
    if (!pointed_ || !app.chart)
        return {};
    chosen_ = chosen_ || fromFile;
    pointLinkAt(app);
    return fromFile ? QStringLiteral("Until then the simulated bench answers.") : QString();
}

void SimulatedBench::SaveChosenSettings(kv::common::App &app, SimulatedBench *bench)
{
    if (!bench || !bench->pointed_ || !app.chart) {
        kv::common::SaveSettings(app);
        return;
    }
    bench->restoreLink(app);
    kv::common::SaveSettings(app, bench->chosen_ ? kv::common::LinkChoice::Written
                                                 : kv::common::LinkChoice::LeftOut);
    bench->pointLinkAt(app);
}

} // namespace kv::mainwindow
