// What the operator writes reaches the bench simulator as the controller
// reads it, or not at all: scripts and playback files opened and run from
// the sequencer window, and the step test's speed fields of the set-up
// panel, each parameter at, just inside and just beyond both ends of what
// the controller and the settings take.
#include "BenchRun.h"

#include "mainapp/automation/frmSequencer.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/config/frmConfiguration.h"
#include "mainapp/controllerwin/frmPIDConfiguration.h"
#include "mainapp/controllerwin/frmThrottle.h"
#include "mainapp/devicelink/PidParamTabs.h"
#include "mainapp/devicelink/frmPIDMonitor.h"
#include "mainapp/setup/frmTestData.h"

#include "chartcontrol/link/ConfigKeyTable.h"

#include "ParamTable.h"
#include "WindowShot.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>

namespace kv::run::test
{
namespace
{

// The shown top-level window of type W, if any.
template <typename W> W *shown()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *w = dynamic_cast<W *>(top); w && w->isVisible())
            return w;
    return nullptr;
}

class SetPointLimits : public BenchRun
{
protected:
    SetPointLimits()
    {
        kv::benchsim::Config config;
        config.model = 4;
        begin(config);
        kv::common::SettingsState &cfg = app().cfg;
        cfg.automatic_start = 0;
        cfg.automatic_stop = 0;
        cfg.keep_gauges = 0;
        cfg.popup_message = 0;
        cfg.show_seq_status = 0;
        program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            kv::common::Dialogs::Reply reply;
            if (r.kind == kv::common::Dialogs::Kind::OpenFiles) {
                reply.accepted = true;
                reply.paths = QStringList{chosen};
            } else {
                asked << r.title + "|" + r.text;
            }
            return reply;
        });
    }
    void connect()
    {
        kv::devicelink::DeviceLinkState &s = program.link.state;
        ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    }
    kv::automation::frmSequencer *sequencerOn(int tab)
    {
        w().menus.mnSequencer->trigger();
        kv::automation::frmSequencer *win = program.sequencer->window();
        if (win)
            win->tabs->setCurrentIndex(tab);
        return win;
    }
    // Runs what the window has loaded, to its end.
    void runToEnd(kv::automation::frmSequencer &win)
    {
        win.tbRun->trigger();
        runSeq(5000, [&] { return !program.sequencer->seq_running(); });
        run(100);
    }
    std::size_t mark() const { return sim->sim().commands().size(); }
    // The values of `key` the simulator received from `from` on, as it
    // reads them: every key unsigned but the ramp rate.
    std::vector<double> received(int key, std::size_t from) const
    {
        std::vector<double> out;
        const auto &all = sim->sim().commands();
        for (std::size_t i = from; i < all.size(); ++i) {
            const Command &c = all[i].command;
            if (c.kind != Command::Kind::ParamWrite || c.bytes[0] != key)
                continue;
            const int raw = c.bytes[1] + 256 * c.bytes[2];
            const double scale = kv::benchsim::ParamTable::scaleOf(key);
            out.push_back((key == key::kRampRate ? std::int16_t(raw) : raw) * (scale ? scale : 1));
        }
        return out;
    }
    // The raw counts of `key` the simulator received from `from` on.
    std::vector<int> counts(int key, std::size_t from) const
    {
        std::vector<int> out;
        const auto &all = sim->sim().commands();
        for (std::size_t i = from; i < all.size(); ++i) {
            const Command &c = all[i].command;
            if (c.kind == Command::Kind::ParamWrite && c.bytes[0] == key) {
                const int raw = c.bytes[1] + 256 * c.bytes[2];
                out.push_back(key == key::kRampRate ? std::int16_t(raw) : raw);
            }
        }
        return out;
    }
    static void leave(QWidget *field)
    {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(field, &out);
    }
    // Typed into the box of an active window, then Enter.
    static void enter(QLineEdit *box, const char *text)
    {
        QApplication::setActiveWindow(box->window());
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(text));
        QTest::keyClick(box, Qt::Key_Return);
    }
    static double scaleOf(int key)
    {
        const double scale = kv::benchsim::ParamTable::scaleOf(key);
        return scale ? scale : 1;
    }

    QString chosen;
};

// Each command's parameter and setting at, just inside and just beyond both
// ends: what reads is sent as written, what does not is a read error naming
// its line, and the run is refused with nothing sent.
TEST_F(SetPointLimits, ScriptsSendOnlyWhatTheControllerReadsAsWritten)
{
    connect();
    kv::automation::frmSequencer *win = sequencerOn(1);
    ASSERT_NE(win, nullptr);
    kv::common::SettingsState &cfg = app().cfg;
    const struct {
        const char *command;
        int key;
        double sent; // as the controller reads it; NAN: refused
    } cases[] = {
        {"REF=0", 210, 0},
        {"REF=0.5", 210, 0.5},
        {"REF=-0.5", 210, NAN},
        {"REF=-100", 210, NAN},
        {"PID_REF=-16383.5", 210, NAN},
        {"REF=16383", 210, 16383},
        {"REF=16383.5", 210, 16383.5},
        {"REF=16384", 210, NAN},
        {"RAMP=-16383.5", 193, -16383.5},
        {"RAMP=-16383", 193, -16383},
        {"RAMP=-16384", 193, NAN},
        {"RAMP=16383", 193, 16383},
        {"RAMP=16383.5", 193, 16383.5},
        {"RAMP=16384", 193, NAN},
        {"THR=0", 212, 0},
        {"THR=0.5", 212, 0.5},
        {"THR=-0.5", 212, NAN},
        {"THR=99.5", 212, 99.5},
        {"THR=100", 212, 100},
        {"THR=100.5", 212, NAN},
        {"BRAKE=0", 194, 0},
        {"BRAKE=0.1", 194, 0.1},
        {"BRAKE=-0.1", 194, NAN},
        {"BRAKE=99.9", 194, 99.9},
        {"BRAKE=100", 194, 100},
        {"BRAKE=100.1", 194, NAN},
        // The ratio fits its parameter and the settings, which take what it holds (0 to 127).
        {"RATIO=0", 198, 0},
        {"RATIO=0.5", 198, 0.5},
        {"RATIO=-0.5", 198, NAN},
        {"RATIO=126.5", 198, 126.5},
        {"RATIO=127", 198, 127},
        {"RATIO=127.5", 198, NAN},
        {"RATIO=200", 198, NAN},
        {"RATIO=1000", 198, NAN},
        {"RATIO=1E30", 198, NAN},
        // Speeds go out as whole RPM: 16383.5 would be 16384.
        {"MIN_RPM=0", 199, 0},
        {"MIN_RPM=1", 199, 1},
        {"MIN_RPM=-1", 199, NAN},
        {"MIN_RPM=16382", 199, 16382},
        {"MIN_RPM=16383", 199, 16383},
        {"MIN_RPM=16383.5", 199, NAN},
        {"MIN_RPM=20000", 199, NAN},
        {"MAX_RPM=0", 200, 0},
        {"MAX_RPM=1", 200, 1},
        {"MAX_RPM=-5", 200, NAN},
        {"MAX_RPM=16383", 200, 16383},
        {"RPM_MAX=16384", 200, NAN},
        {"MAX_RPM=1E30", 200, NAN},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        asked.clear();
        cfg.rpm_ratio = 3;
        cfg.auto_rpm_start = 6000;
        cfg.auto_rpm_stop = 9000;
        chosen = script(QByteArray("; set point\n") + c.command + "\n");
        QTest::mouseClick(win->cmdOpen, Qt::LeftButton);
        const std::size_t from = mark();
        runToEnd(*win);
        const std::vector<double> got = received(c.key, from);
        if (std::isnan(c.sent)) {
            EXPECT_TRUE(!asked.isEmpty() && asked[0].startsWith("OpenFile|Line 2: the set point"))
                << asked.join('\n').toStdString();
            EXPECT_TRUE(got.empty()) << got.front();
            EXPECT_EQ(cfg.rpm_ratio, 3);
            EXPECT_EQ(cfg.auto_rpm_start, 6000);
            EXPECT_EQ(cfg.auto_rpm_stop, 9000);
            continue;
        }
        EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
        ASSERT_EQ(got.size(), 1u);
        // The nearest whole count: at most half a count away.
        EXPECT_NEAR(got[0], c.sent, scaleOf(c.key) * 0.5 + 1e-6) << "reaches the bench as written";
        if (c.key == 198) {
            EXPECT_EQ(cfg.rpm_ratio, float(c.sent));
        } else if (c.key == 199) {
            EXPECT_EQ(cfg.auto_rpm_start, c.sent);
        } else if (c.key == 200) {
            EXPECT_EQ(cfg.auto_rpm_stop, c.sent);
        }
    }
    win->close();
}

// A playback row beyond what its speed or throttle holds refuses the file
// at load, naming the row; the file loaded before stays loaded.
TEST_F(SetPointLimits, PlaybackRowsSendOnlyWhatTheControllerReadsAsWritten)
{
    connect();
    kv::automation::frmSequencer *win = sequencerOn(2);
    ASSERT_NE(win, nullptr);
    chosen = script("1;2000;10\n2;3000;20\n", "first.csv");
    QTest::mouseClick(win->cmdOpenCSV, Qt::LeftButton);
    ASSERT_EQ(program.sequencer->playback.seq_csv_rows(), 2);
    const struct {
        const char *row;
        double rpm, throttle; // NAN: the file is refused
        const char *says;
    } cases[] = {
        {"0;50", 0, 50, ""},
        {"0.5;50", 0.5, 50, ""},
        {"-0.5;50", NAN, 0, "the engine speed \"-0.5\""},
        {"-100;50", NAN, 0, "the engine speed \"-100\""},
        {"16383;50", 16383, 50, ""},
        {"16383.5;50", 16383.5, 50, ""},
        {"16384;50", NAN, 0, "the engine speed \"16384\""},
        {"20000;50", NAN, 0, "the engine speed \"20000\""},
        {"3000;0", 3000, 0, ""},
        {"3000;0.5", 3000, 0.5, ""},
        {"3000;-0.5", NAN, 0, "the throttle \"-0.5\""},
        {"3000;99.5", 3000, 99.5, ""},
        {"3000;100", 3000, 100, ""},
        {"3000;100.5", NAN, 0, "the throttle \"100.5\""},
    };
    int file = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        asked.clear();
        const QString before = win->txtFileCSV->text();
        chosen = script(QByteArray("1;2000;10\n2;") + c.row + "\n",
                        QStringLiteral("rows%1.csv").arg(++file));
        QTest::mouseClick(win->cmdOpenCSV, Qt::LeftButton);
        if (std::isnan(c.rpm)) {
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked[0].startsWith(QStringLiteral("OpenFile|Line 2: ") + c.says))
                << asked[0].toStdString();
            EXPECT_EQ(win->txtFileCSV->text(), before) << "the file loaded before stays";
            EXPECT_EQ(program.sequencer->playback.seq_csv_rows(), 2);
            continue;
        }
        ASSERT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
        const std::size_t from = mark();
        runToEnd(*win);
        const std::vector<double> rpm = received(210, from), throttle = received(212, from);
        ASSERT_GE(rpm.size(), 2u);
        EXPECT_NEAR(rpm[1], c.rpm, 0.5);
        ASSERT_GE(throttle.size(), 2u);
        EXPECT_NEAR(throttle[1], c.throttle, scaleOf(212));
    }
    win->close();
}

// The step test's speed fields take only what the step test's settings
// take, say why at once, and send nothing they refuse.
TEST_F(SetPointLimits, StepSpeedFieldsTakeOnlyWhatTheStepTestTakes)
{
    kv::devicelink::StepTestSettings &step = program.testData->state.step;
    step.step_rec_time = 1; // the step test is offered
    arm();
    kv::setup::frmTestData *panel = program.testDataPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->optTestType[6]->isEnabled());
    panel->optTestType[6]->click(); // "Step Test"
    panel->stab->setCurrentIndex(panel->stab->count() - 1);
    ASSERT_TRUE(panel->txtStepMinRPM->isVisible());
    run(200); // the step test's first target reaches the bench
    const struct {
        bool lowest;      // the Min RPM field, else Max RPM
        const char *text; // pasted, then Enter
        int other;        // the other speed kept
        const char *says; // "": taken
    } cases[] = {
        {true, "abc", 6000, "\"abc\" is not an engine speed in RPM (1 to 16383)"},
        {true, "-5000", 6000, "\"-5000\" is not"},
        {true, "0", 6000, "\"0\" is not"},
        {true, "1", 6000, ""},
        {true, "2", 6000, ""},
        {true, "16382", 16383, ""},
        {true, "16383", 16383, ""},
        {true, "16384", 16383, "\"16384\" is not"},
        {true, "40000", 16383, "\"40000\" is not"},
        {true, "6000", 2000, "the lowest speed 6000 RPM lies above the highest, 2000 RPM"},
        {true, "2000", 2000, ""},
        {false, "-3", 2000, "\"-3\" is not"},
        {false, "0", 1, "\"0\" is not"},
        {false, "1", 1, ""},
        {false, "16383", 2000, ""},
        {false, "16384", 2000, "\"16384\" is not"},
        {false, "40000", 2000, "\"40000\" is not"},
        {false, "1999", 2000, "the lowest speed 2000 RPM lies above the highest, 1999 RPM"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.lowest ? "Min " : "Max ") + c.text);
        asked.clear();
        QLineEdit *box = c.lowest ? panel->txtStepMinRPM : panel->txtStepMaxRPM;
        std::int16_t &kept = c.lowest ? step.step_min_rpm : step.step_max_rpm;
        (c.lowest ? step.step_max_rpm : step.step_min_rpm) = std::int16_t(c.other);
        kept = 3000;
        box->setText(kv::common::FormatNum(kept, 1));
        box->setFocus();
        const std::size_t from = mark();
        box->setText(QString::fromLatin1(c.text));
        QTest::keyClick(box, Qt::Key_Return);
        run(200);
        const std::vector<double> targets = received(210, from);
        if (*c.says) {
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked[0].contains(QStringLiteral(": ") + c.says)) << asked[0].toStdString();
            EXPECT_TRUE(asked[0].contains(c.lowest ? "Min RPM" : "Max RPM")) << asked[0].toStdString();
            EXPECT_EQ(kept, 3000) << "nothing refused is kept";
            EXPECT_EQ(box->text(), "3000.0") << "the box shows what is kept";
            EXPECT_TRUE(targets.empty()) << "nothing refused is sent: " << targets.front();
            if (std::string(c.text) == "-5000")
                kv::test::SaveShot(*panel, QStringLiteral("step-speed-refused"));
            continue;
        }
        EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
        EXPECT_EQ(kept, std::atoi(c.text));
        if (c.lowest)
            EXPECT_EQ(targets, std::vector<double>{double(std::atoi(c.text))});
        else
            EXPECT_TRUE(targets.empty());
    }
    // What is kept is what the settings store.
    kv::common::runHook(app().hooks.SaveStepTestSettings);
    EXPECT_EQ(app().store.read("kv1_38", "step_test", "min_rpm"), "2000");
    EXPECT_EQ(app().store.read("kv1_38", "step_test", "max_rpm"), "3000");
}

// Every sender at each end of its key, just inside and just beyond, and
// between two counts: the simulator receives the nearest count of what the
// window shows and the program keeps, or the value is refused with a
// message and nothing is sent. Read back from the controller through the
// PID configuration window and entered again as the box then shows it,
// twice, the value moves neither in the simulator, nor in the box, nor in
// the program's copy.
//
// Each sender takes the text as the operator gives it; what it answers
// reads the number its window shows once the bytes went out, in its key's
// units.
using Shown = std::function<double()>;
using Send = std::function<Shown(const char *)>;

struct SenderCase {
    const char *sender;
    int key;
    const char *text;
    double held; // NAN: refused
    int count;   // what the simulator receives
};

constexpr double kThr = double(100 / 255.0f), kBrk = double(100 / 1023.0f);

class EverySender : public SetPointLimits
{
protected:
    void SetUp() override
    {
        SetPointLimits::SetUp();
        app().cfg.pid_rpm_step = 500;
        arm(); // the set-up panel open
        panel = program.testDataPanel();
        ASSERT_NE(panel, nullptr);
        panel->stab->setCurrentIndex(panel->stab->count() - 1); // the test types
        w().menus.mnPIDmonitor->trigger();
        pid = shown<kv::devicelink::frmPIDMonitor>();
        ASSERT_NE(pid, nullptr);
        tabs = pid->stab;
        w().menus.mnThrottleConfig->trigger();
        throttle = shown<kv::controllerwin::frmThrottle>();
        ASSERT_NE(throttle, nullptr);
        w().hooks.ShowPIDConfiguration();
        grid = shown<kv::controllerwin::frmPIDConfiguration>();
        ASSERT_NE(grid, nullptr);
        seq = sequencerOn(1);
        ASSERT_NE(seq, nullptr);
        threshold = app().cfg.auto_rpm_threshold;
        makeSenders();
    }
    void TearDown() override
    {
        for (QWidget *window : std::initializer_list<QWidget *>{seq, grid, throttle, pid})
            if (window)
                window->close();
        SetPointLimits::TearDown();
    }

    // Each case in turn; a fatal failure ends the table.
    void check(std::initializer_list<SenderCase> cases)
    {
        for (const SenderCase &c : cases) {
            checkOne(c);
            if (HasFatalFailure())
                return;
        }
    }

    kv::setup::frmTestData *panel = nullptr;
    kv::devicelink::frmPIDMonitor *pid = nullptr;
    kv::devicelink::PidParamTabs *tabs = nullptr;
    kv::controllerwin::frmThrottle *throttle = nullptr;
    kv::controllerwin::frmPIDConfiguration *grid = nullptr;
    kv::automation::frmSequencer *seq = nullptr;

private:
    static Shown number(const QLineEdit *box, double offset = 0)
    {
        return [box, offset] { return kv::common::readNumber(box->text()) + offset; };
    }
    static Send panelBox(QLineEdit *box, double offset = 0)
    {
        return [=](const char *text) {
            enter(box, text);
            return number(box, offset);
        };
    }
    static Send pidTyped(QLineEdit *box)
    {
        return [=](const char *text) {
            box->setText(QString::fromLatin1(text));
            leave(box);
            return number(box);
        };
    }
    // The panel's fields are offered with their test type chosen.
    void chooseType(const std::string &sender)
    {
        const int type = sender.rfind("panel ramp", 0) == 0 ? 2 : 1;
        if (sender.rfind("panel", 0) == 0 && !panel->optTestType[type]->isChecked()) {
            panel->optTestType[type]->click();
            run(200);
        }
    }
    // The configuration dialog opened from its menu: `edit` works its Brake
    // Offset field, which is then left; what it shows is read.
    Shown brakeOffset(const std::function<void(QLineEdit *)> &edit)
    {
        double shownValue = NAN;
        kv::common::test::answerNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<kv::config::frmConfiguration *>(modal);
            if (!dialog) {
                ADD_FAILURE() << "no configuration dialog";
                modal->close();
                return;
            }
            edit(dialog->txtBrakeOffset);
            emit dialog->txtBrakeOffset->editingFinished();
            shownValue = kv::common::readNumber(dialog->txtBrakeOffset->text());
            dialog->reject();
        });
        w().menus.mnConfiguracion->trigger();
        return [shownValue] { return shownValue; };
    }
    // The row of the key a grid case names first ("D4 100"), -1 for none.
    int gridRow(const char *text) const
    {
        const QString row = QString::fromLatin1(text).section(' ', 0, 0);
        for (int r = 0; r < grid->grd->rowCount(); ++r)
            if (grid->grd->item(r, 0)->text() == row)
                return r;
        return -1;
    }
    // A sender entering again what its box shows.
    Send retyped(QLineEdit *box, const std::string &sender)
    {
        return [this, box, sender](const char *) {
            const QByteArray shownText = box->text().toLatin1();
            return senders.at(sender)(shownText.constData());
        };
    }
    void makeSenders()
    {
        senders = {
            {"panel steady", panelBox(panel->txtSteady)},
            {"panel target speed",
             [this](const char *text) {
                 enter(panel->txtTargetSpeed, text);
                 return number(panel->txtSteady);
             }},
            {"panel ramp start", panelBox(panel->txtRAMP_RPM_ini)},
            {"panel ramp end", panelBox(panel->txtRAMP_RPM_end, threshold)},
            {"panel ramp rate", panelBox(panel->txtRAMP)},
            {"PID typed RPM", pidTyped(tabs->txtRPM)},
            {"PID typed brake", pidTyped(tabs->txtBrake)},
            {"PID stepped brake",
             [this](const char *text) {
                 tabs->txtBrake->setText(QString::fromLatin1(text));
                 QApplication::setActiveWindow(pid);
                 tabs->txtBrake->setFocus();
                 QTest::keyClick(tabs->txtBrake, Qt::Key_PageDown); // up by 5
                 return number(tabs->txtBrake);
             }},
            {"brake keys",
             [this](const char *text) {
                 program.link.SetParamLocal(
                     kv::chart::CTRL_PID_REF,
                     float(kv::common::readNumber(QString::fromLatin1(text))));
                 QTest::keyClick(&w(), Qt::Key_PageDown); // up by a step
                 return number(tabs->txtRPM);
             }},
            {"PID configuration grid",
             [this](const char *text) -> Shown {
                 const int r = gridRow(text);
                 if (r < 0) {
                     ADD_FAILURE() << "no row for " << text;
                     return [] { return 0.0; };
                 }
                 grid->grd->setCurrentCell(r, 2);
                 QTest::keyClicks(grid->txtGrd, QString::fromLatin1(text).section(' ', 1));
                 QTest::keyClick(grid->txtGrd, Qt::Key_Tab);
                 return [this, r] { return kv::common::readNumber(grid->grd->item(r, 2)->text()); };
             }},
            {"configuration dialog",
             [this](const char *text) {
                 return brakeOffset(
                     [&](QLineEdit *field) { field->setText(QString::fromLatin1(text)); });
             }},
            {"throttle set-up",
             [this](const char *text) {
                 enter(throttle->txtTHR1max, text);
                 return number(throttle->txtTHR1max);
             }},
            {"script",
             [this](const char *text) -> Shown {
                 chosen = script(QByteArray("; set point\n") + text + "\n");
                 QTest::mouseClick(seq->cmdOpen, Qt::LeftButton);
                 runToEnd(*seq);
                 return [] { return NAN; }; // no box
             }},
        };
        // The same senders entering again what their boxes show (a script
        // runs again as written).
        again = {
            {"panel steady", retyped(panel->txtSteady, "panel steady")},
            {"panel target speed", retyped(panel->txtSteady, "panel steady")},
            {"panel ramp start", retyped(panel->txtRAMP_RPM_ini, "panel ramp start")},
            {"panel ramp end", retyped(panel->txtRAMP_RPM_end, "panel ramp end")},
            {"panel ramp rate", retyped(panel->txtRAMP, "panel ramp rate")},
            {"PID typed RPM", retyped(tabs->txtRPM, "PID typed RPM")},
            {"PID typed brake", retyped(tabs->txtBrake, "PID typed brake")},
            {"PID stepped brake", retyped(tabs->txtBrake, "PID typed brake")},
            {"brake keys", retyped(tabs->txtRPM, "PID typed RPM")},
            {"PID configuration grid",
             [this](const char *text) {
                 const int r = gridRow(text);
                 const QByteArray shownText =
                     QString::fromLatin1(text).section(' ', 0, 0).toLatin1() + ' ' +
                     (r < 0 ? QByteArray() : grid->grd->item(r, 2)->text().toLatin1());
                 return senders.at("PID configuration grid")(shownText.constData());
             }},
            // The dialog opens on the program's copy; its field is left as it shows it.
            {"configuration dialog",
             [this](const char *) { return brakeOffset([](QLineEdit *) {}); }},
            {"throttle set-up", retyped(throttle->txtTHR1max, "throttle set-up")},
            {"script", senders.at("script")},
        };
    }
    // The controller's values read back, as the PID configuration window's
    // Recall asks for them.
    void readBack()
    {
        QTest::mouseClick(grid->cmdRecall, Qt::LeftButton);
        run(3000, [&] { return program.link.state.params.config_answered != 0; });
        run(200);
    }
    void checkOne(const SenderCase &c)
    {
        SCOPED_TRACE(std::string(c.sender) + ": " + c.text);
        const Send &send = senders.at(c.sender);
        chooseType(c.sender);
        asked.clear();
        run(200); // the brake keys take one press a tenth of a second
        const float before = program.link.ReadParam(std::int16_t(c.key));
        const std::size_t from = mark();
        const Shown reading = send(c.text);
        run(200);
        const double shownValue = reading();
        const std::vector<int> got = counts(c.key, from);
        const float kept = program.link.ReadParam(std::int16_t(c.key));
        if (std::string(c.text) == "-100")
            kv::test::SaveShot(*panel, QStringLiteral("set-up-panel-steady-refused"));
        if (std::string(c.sender) == "PID typed RPM" && std::string(c.text) == "16384")
            kv::test::SaveShot(*pid, QStringLiteral("pid-window-typed-beyond-target"));
        if (std::isnan(c.held)) {
            EXPECT_FALSE(asked.isEmpty()) << "refused with a message";
            EXPECT_TRUE(got.empty()) << "nothing refused is sent: " << got.front();
            EXPECT_EQ(kept, before) << "nothing refused is kept";
            return;
        }
        EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
        if (!std::isnan(shownValue)) {
            EXPECT_FLOAT_EQ(float(shownValue), float(c.held)) << "what the window shows";
        }
        EXPECT_FLOAT_EQ(kept, float(c.held)) << "what the program keeps";
        ASSERT_FALSE(got.empty()) << "nothing sent";
        EXPECT_EQ(got.back(), c.count) << "what the simulator receives";
        EXPECT_EQ(got.back(), kv::chart::RawParameterValue(c.key, kept));
        // The Recall shuts the throttle itself (the set-up panel's throttle
        // bar goes to 0), so only the other keys are read back.
        for (int pass = 1; pass <= 2 && c.key != 212; ++pass) {
            SCOPED_TRACE(pass);
            readBack();
            const Shown readingAgain = again.at(c.sender)(c.text);
            run(200);
            const double shownAgain = readingAgain();
            EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
            if (!std::isnan(shownAgain)) {
                EXPECT_FLOAT_EQ(float(shownAgain), float(c.held)) << "the box, left again";
            }
            EXPECT_FLOAT_EQ(program.link.ReadParam(std::int16_t(c.key)), float(c.held))
                << "the program's copy";
            EXPECT_EQ(sim->sim().params().raw(c.key), std::uint16_t(c.count))
                << "the controller's count";
        }
    }

    double threshold = 0;
    std::map<std::string, Send> senders, again;
};

// The set-up panel refuses what its key cannot hold, in the whole RPM it shows.
TEST_F(EverySender, TheSetUpPanelRefusesWhatItsKeyCannotHold)
{
    check({
        {"panel steady", 210, "-1", NAN, 0},
        {"panel steady", 210, "-100", NAN, 0},
        {"panel steady", 210, "0", 0, 0},
        {"panel steady", 210, "1", 1, 2},
        {"panel steady", 210, "2500.5", 2500, 5000},
        {"panel steady", 210, "2500.3", 2500, 5000},
        {"panel steady", 210, "16382", 16382, 32764},
        {"panel steady", 210, "16383", 16383, 32766},
        {"panel steady", 210, "16384", NAN, 0},
        {"panel steady", 210, "20000", NAN, 0},
        {"panel target speed", 210, "100000", NAN, 0},
        {"panel target speed", 210, "0", 0, 0},
        {"panel ramp start", 199, "-1", NAN, 0},
        {"panel ramp start", 199, "0", 0, 0},
        {"panel ramp start", 199, "16383", 16383, 32766},
        {"panel ramp start", 199, "16384", NAN, 0},
        {"panel ramp start", 199, "2000", 2000, 4000},
        {"panel ramp end", 200, "-1", NAN, 0},
        {"panel ramp end", 200, "16283", 16383, 32766},
        {"panel ramp end", 200, "16284", NAN, 0},
        {"panel ramp end", 200, "6000", 6100, 12200},
        {"panel ramp rate", 193, "16384", NAN, 0},
        {"panel ramp rate", 193, "-16384", NAN, 0},
    });
}

// The PID window brings a value to what its key holds, as it shows it; so
// do the brake keys.
TEST_F(EverySender, ThePidWindowBringsAValueToWhatItsKeyHolds)
{
    check({
        {"PID typed RPM", 210, "-1", 0, 0},
        {"PID typed RPM", 210, "0", 0, 0},
        {"PID typed RPM", 210, "2500.5", 2500, 5000},
        {"PID typed RPM", 210, "2500.3", 2500, 5000},
        {"PID typed RPM", 210, "16383", 16383, 32766},
        {"PID typed RPM", 210, "16384", 16383, 32766},
        {"PID typed brake", 194, "-0.1", 0, 0},
        {"PID typed brake", 194, "0.1", 0.1, 1},
        {"PID typed brake", 194, "99.9", 99.9, 1022},
        {"PID typed brake", 194, "33.3", 33.3, 341},
        {"PID typed brake", 194, "100", 100, 1023},
        {"PID typed brake", 194, "100.1", 100, 1023},
        {"PID stepped brake", 194, "94", 99, 1013},
        {"PID stepped brake", 194, "96", 100, 1023},
        {"brake keys", 210, "15800", 16000, 32000},
        {"brake keys", 210, "16000", 16383, 32766},
        {"brake keys", 210, "16383", 16383, 32766},
    });
}

// The PID configuration grid brings a value to what its key holds, and shows
// the nearest count's value.
TEST_F(EverySender, ThePidConfigurationGridBringsAValueToWhatItsKeyHolds)
{
    check({
        {"PID configuration grid", 212, "D4 -5", 0, 0},
        {"PID configuration grid", 212, "D4 100", 100, 255},
        {"PID configuration grid", 212, "D4 150", 100, 255},
        {"PID configuration grid", 210, "D2 16383.5", 16383.5, 32767},
        {"PID configuration grid", 210, "D2 20000", 16383.5, 32767},
        {"PID configuration grid", 212, "D4 0", 0, 0},
        {"PID configuration grid", 213, "D5 33.3", 85 * kThr, 85},
        {"PID configuration grid", 194, "C2 33.3", 341 * kBrk, 341},
        {"PID configuration grid", 210, "D2 2500.3", 2500.5, 5001},
    });
}

// The configuration dialog's Brake Offset and the throttle set-up's maximum
// are brought to what their keys hold, at the nearest count.
TEST_F(EverySender, TheConfigurationDialogAndThrottleSetUpBringAValueToWhatItsKeyHolds)
{
    check({
        {"configuration dialog", 207, "-0.1", 0, 0},
        {"configuration dialog", 207, "33.36", 33.4, 342},
        {"configuration dialog", 207, "33.3", 33.3, 341},
        {"configuration dialog", 207, "100", 100, 1023},
        {"configuration dialog", 207, "100.1", 100, 1023},
        {"throttle set-up", 214, "-1", 0, 0},
        {"throttle set-up", 214, "0.5", 0.4, 1},
        {"throttle set-up", 214, "99.5", 99.6, 254},
        {"throttle set-up", 214, "33.3", 33.3, 85},
        {"throttle set-up", 214, "50", 49.8, 127},
        {"throttle set-up", 214, "100", 100, 255},
        {"throttle set-up", 214, "120", 100, 255},
    });
}

// A script refuses what its key cannot hold when it is read, and keeps the
// nearest count's value.
TEST_F(EverySender, AScriptRefusesWhatItsKeyCannotHoldAndKeepsTheNearestCount)
{
    check({
        {"script", 212, "THR=100", 100, 255},
        {"script", 212, "THR=100.5", NAN, 0},
        {"script", 194, "BRAKE=100", 100, 1023},
        {"script", 210, "REF=16383.5", 16383.5, 32767},
        {"script", 210, "REF=16384", NAN, 0},
        {"script", 212, "THR=0", 0, 0},
        {"script", 212, "THR=50", 127 * kThr, 127},
        {"script", 212, "THR=7", 18 * kThr, 18},
        {"script", 212, "THR=33.3", 85 * kThr, 85},
        {"script", 194, "BRAKE=33.3", 341 * kBrk, 341},
        {"script", 210, "REF=2500.3", 2500.5, 5001},
    });
}

// A store written by another build, holding speeds their keys cannot hold,
// loads as the keys hold them, and connecting sends those.
class StoredSetPoints : public BenchRun
{
};

TEST_F(StoredSetPoints, LoadAndConnectAsTheirKeysHoldThem)
{
    store("main", "model", "4");
    store("KVX_data", "Config ID", "1234");
    store("KVX_data", "Target RPM", "-100");
    store("KVX_data", "Min RPM", "20000");
    kv::benchsim::Config config;
    config.model = 4;
    begin(config);
    sim->sim().params().setValue(key::kMinRpm, 3000);
    EXPECT_EQ(program.link.ReadParam(key::kPidRef), 0.0f);
    EXPECT_EQ(program.link.ReadParam(key::kMinRpm), 16383.5f);
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    run(3000, [&] { return s.params.config_answered != 0 && !program.link.resendSteps.busy(); });
    run(200);
    // Whatever went out for them is what their keys hold.
    for (const auto &received : sim->sim().commands()) {
        const Command &c = received.command;
        if (c.kind != Command::Kind::ParamWrite)
            continue;
        const int raw = c.bytes[1] + 256 * c.bytes[2];
        if (c.bytes[0] == key::kPidRef) {
            EXPECT_EQ(raw, 0);
        }
        if (c.bytes[0] == key::kMinRpm) {
            EXPECT_EQ(raw, 32767);
        }
    }
    EXPECT_EQ(program.link.ReadParam(key::kPidRef), 0.0f);
    EXPECT_EQ(program.link.ReadParam(key::kMinRpm), 16383.5f);
}

} // namespace
} // namespace kv::run::test
