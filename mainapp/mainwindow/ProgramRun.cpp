// The test run in the program: the start button from the controller, the
// menu, the toolbar, F5, the REC box and the gauges window; the stop
// request; the automatic-start panel; the commands switched off while a
// test records.
#include "Program.h"

#include "SimulatedBench.h"
#include "StatusPanels.h"

#include "mainapp/analysis/TestRecalc.h"
#include "mainapp/automation/Automation.h"
#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/run/RunControl.h"
#include "mainapp/setup/frmTestData.h"
#include "mainapp/testfiles/TestFiles.h"

#include <QAction>
#include <QActionEvent>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QSessionManager>
#include <QTimer>
#include <QToolBar>

#include <memory>

namespace kv::mainwindow
{

namespace
{

// Runs `fn` when `watched` receives an event of `type`.
class EventHook : public QObject
{
public:
    EventHook(QObject *watched, QEvent::Type type, std::function<void()> fn)
        : QObject(watched), type_(type), fn_(std::move(fn))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type_)
            fn_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> fn_;
};

// While a test records every command but the start button is off, and
// stays off whoever enables it meanwhile (a menu's refresh as it opens, the
// OBD-II state, a port opening); entries a menu gains during the run (a
// pop-up's tests and channels) come in off. The end of the test enables
// every command.
class CommandLock : public QObject
{
public:
    explicit CommandLock(frmMain &w) : QObject(&w), w_(w)
    {
        for (QMenu *menu : w_.menus.menus())
            menu->installEventFilter(this);
    }
    void EnableMenus(bool running)
    {
        running_ = running;
        for (QAction *a : commands()) {
            hold(a);
            a->setEnabled(!running);
        }
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (running_ && event->type() == QEvent::ActionAdded) {
            QAction *a = static_cast<QActionEvent *>(event)->action();
            if (locks(a)) {
                hold(a);
                a->setEnabled(false);
            }
        }
        return false;
    }

private:
    bool locks(const QAction *a) const { return a != w_.menus.mnRun && !a->isSeparator(); }
    QList<QAction *> commands() const
    {
        QList<QAction *> all = w_.menus.entries();
        for (QMenu *menu : w_.menus.menus())
            for (QAction *a : menu->actions())
                if (locks(a) && !all.contains(a))
                    all << a;
        all.removeOne(w_.menus.mnRun);
        for (QAction *a : w_.comEntries.mnCom)
            if (!all.contains(a))
                all << a;
        for (auto it = w_.toolButtons.cbegin(); it != w_.toolButtons.cend(); ++it)
            if (it.key() != QLatin1String("run"))
                all << it.value();
        return all;
    }
    // Turns `a` off again whenever it is enabled while a test records.
    void hold(QAction *a)
    {
        if (a->property(kHeld).toBool())
            return;
        a->setProperty(kHeld, true);
        connect(a, &QAction::enabledChanged, this, [this, a](bool enabled) {
            if (enabled && running_)
                a->setEnabled(false);
        });
    }

    static constexpr const char *kHeld = "runLockHeld";
    frmMain &w_;
    bool running_ = false;
};

} // namespace

BenchNote::State Program::benchState() const
{
    using State = BenchNote::State;
    if (link.streamOwner)
        return State::Transfer;
    // Back only once the controller has answered the handshake.
    if (link.gate.held())
        return link.gate.lost() || link.gate.awaitingReport() ? State::Lost : State::Back;
    return link.state.windows.seq_running ? State::Sequence : State::Free;
}

void Program::bindRun()
{
    frmMain &w = *window;
    automation = std::make_unique<kv::automation::Automation>(app, link);
    run = std::make_unique<kv::run::RunControl>(app, dialogs, channels, link, *automation, *gauges,
                                                w.testContext);
    kv::run::RunControl &r = *run;
    auto *lock = new CommandLock(w);

    kv::run::RunHooks &h = r.hooks;
    h.ActualizaTodo = [&w](bool recalculate) {
        if (w.hooks.ActualizaTodo)
            w.hooks.ActualizaTodo(recalculate);
    };
    h.ActualizaColoresEnsayos = [&w] { runHook(w.hooks.ActualizaColoresEnsayos); };
    h.ActualizaGrid = [&w] { runHook(w.hooks.ActualizaGrid); };
    h.SaveTestFile = [this](int test, QString &error) {
        return testFiles && testFiles->SaveTestFileUnasked(test, error);
    };
    h.SetLinkState = [this] { linkMachine.SetLinkState(2); };
    h.EnableRunTimer = [&w] { w.EnableRunTimer(); };
    // Nobody sits at the simulated bench: its driver drives the operator's
    // runs and lets go when the recording ends.
    h.OperatorRunStarted = [&w] {
        if (w.simulatedBench)
            w.simulatedBench->OperatorRunStarted();
    };
    h.RecordingEnded = [&w] {
        if (w.simulatedBench)
            w.simulatedBench->RecordingEnded();
    };
    h.ShowRecording = [&w](bool visible) {
        // The band comes with its text, whatever the last run's blink left.
        if (visible)
            w.lblREC->show();
        w.picREC->setVisible(visible);
        w.tool->setVisible(!visible);
    };
    h.EnableMenus = [this, lock] { lock->EnableMenus(link.state.run.test_running); };
    h.StatusComment = [&w](const QString &text) {
        w.estado->setText(QStringLiteral("comment"), text);
    };
    h.TakeBackComment = [&w](const QString &text) {
        w.estado->takeBack(QStringLiteral("comment"), text);
    };
    h.HidePopup = [&w] { w.lblPopup->hide(); };
    h.ShowPopup = [&w](const QString &text) { w.ShowPopup(text); };
    h.SelectTest = [&w](int test) {
        if (w.hooks.SelectTest)
            w.hooks.SelectTest(test);
    };
    h.TestDataEnable = [this](bool enabled) {
        if (kv::setup::frmTestData *panel = testDataPanel())
            panel->SetEnable(enabled);
    };
    h.TestDataInertial = [this] {
        if (kv::setup::frmTestData *panel = testDataPanel())
            panel->SelectInertialAfterTest();
    };
    h.TestDataName = [this](const QString &name) {
        if (kv::setup::frmTestData *panel = testDataPanel())
            panel->ShowNextTestName(name);
    };
    h.TestDataTypeSetPoints = [this] {
        if (kv::setup::frmTestData *panel = testDataPanel())
            panel->SendTypeSetPoints();
    };
    h.ReportLater = [this](const QString &text) { warnLater(text); };

    w.hooks.ButtonPressed = [&r](int) { r.ButtonPressed(0); };
    w.hooks.EndOfTest = [&r] { r.EndOfTest(); };
    w.hooks.EndRunForClose = [&r] { r.EndForClose(); };
    w.hooks.CloseAnswered = [&r](bool goesOn) { r.CloseAnswered(goesOn); };
    link.hooks.ButtonPressed = [&r](std::int16_t) { r.ButtonPressed(0); };
    link.hooks.PressHeldByToolWindow = [&r] { r.HeldByToolWindow(); };
    link.hooks.EndOfTest = [&r] { r.EndOfTest(); };
    link.hooks.LinkLost = [&r](std::int64_t lastDataMs) { r.LinkLost(lastDataMs); };
    link.hooks.StreamReleased = [this, &r](bool cut) {
        r.TransferEnded(cut);
        benchNote.Refresh(benchState());
    };
    benchNote.show = [&w](const QString &text) {
        w.estado->setText(QStringLiteral("comment"), text);
    };
    benchNote.shown = [&w] { return w.estado->text(QStringLiteral("comment")); };
    link.hooks.CommandRefused = [this](const QString &text) {
        benchNote.Refused(text, benchState());
    };
    link.hooks.ReportLater = [this](const QString &text) { warnLater(text); };
    link.hooks.SeqRequestStop = [this] { automation->SeqRequestStop(); };
    link.hooks.RecordingStatus = [&w](const QString &comment, bool recVisible) {
        w.estado->setText(QStringLiteral("comment"), comment);
        w.lblREC->setVisible(recVisible);
    };
    kv::gaugewin::GaugeHooks &g = gauges->env.hooks;
    g.ShowMessage = [&r](int message) { r.vermensaje(message); };
    g.UpdateMessage = [&r] { r.actualizarMensaje(); };
    g.CloseMessage = [&r] { r.CloseMessage(); };

    // Every start button of the window goes through the main window's hook;
    // the toolbar's "run" button clicks this entry.
    const auto mnRun_Click = [&w] { w.hooks.ButtonPressed(0); };
    w.menus.mnRun->setEnabled(true);
    // F5 reaches the window's key handler; the entry only shows it.
    w.menus.mnRun->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(w.menus.mnRun, &QAction::triggered, &w, mnRun_Click);
    new EventHook(w.picREC, QEvent::MouseButtonPress, mnRun_Click);
    new EventHook(&w, QEvent::WindowActivate, [this, lock] {
        if (link.state.run.test_running)
            lock->EnableMenus(true);
    });
    // The session ends: the window closes as the operator closes it; where
    // nobody may answer, the run still ends first.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &w,
                     [&r, &w](QSessionManager &session) {
                         if (!session.allowsInteraction()) {
                             r.EndForClose();
                             r.CloseAnswered(true);
                             return;
                         }
                         if (!w.close())
                             session.cancel();
                         session.release();
                     });
}

} // namespace kv::mainwindow
