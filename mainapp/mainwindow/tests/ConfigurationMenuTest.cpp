#include "ProgramFixture.h"

#include "mainapp/config/frmConfiguration.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/SettingsLoadSave.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/mainwindow/SimulatedBench.h"

#include "BenchSimHarness.h"
#include "WaitUntil.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"
#include "platform/Paths.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using kv::mainwindow::SimulatedBench;
using kv::mainwindow::test::ProgramTest;

namespace
{

// Every file chooser answers `path`; the boxes' texts go to `asked`.
kv::common::Dialogs::Handler answeringFiles(QStringList &asked, const QString &path)
{
    return [&asked, path](const kv::common::Dialogs::Request &r) {
        asked << r.title + "|" + r.text;
        kv::common::Dialogs::Reply reply;
        reply.accepted = true;
        reply.paths = {path};
        return reply;
    };
}

} // namespace

// The menu entry and the toolbar button show the dialog modally; however it
// closes, the settings are saved and the main window refreshes.
TEST_F(ProgramTest, ConfigurationOpensModallyThenRefreshes)
{
    store("dyno1", "name", "Bench A");
    w().Form_Load({});
    EXPECT_TRUE(w().menus.mnConfiguracion->isEnabled());
    ASSERT_TRUE(w().toolButtons.value("tools")->isEnabled());
    QStringList steps;
    w().hooks.ActualizaTodo = [&](bool recalculate) {
        steps << QString("ActualizaTodo %1").arg(recalculate);
    };
    w().hooks.SetGridHeaders = [&] { steps << "SetGridHeaders"; };
    w().hooks.LoadChannelListCtrl = [&] { steps << "LoadChannelListCtrl"; };

    kv::common::test::answerNextModal([&](QWidget *modal) {
        auto *dialog = dynamic_cast<kv::config::frmConfiguration *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->cmdAnadir_Click();
        dialog->cmbBanco->setEditText("Bench B");
        dialog->cmbBanco_Validate();
        dialog->txtMaxSpeed->setText("222");
        dialog->cmdAceptar_Click();
    });
    w().toolButtons.value("tools")->trigger();
    EXPECT_EQ(steps, QStringList({"ActualizaTodo 1", "LoadChannelListCtrl", "SetGridHeaders"}));
    EXPECT_EQ(app().store.read(kv::common::kAppSettings, "main", "max_speed"), " 222");
    ASSERT_EQ(w().CmbConfigs->count(), 2);
    EXPECT_EQ(w().CmbConfigs->currentText(), "Bench B");

    kv::common::test::answerNextModal([&](QWidget *modal) {
        auto *dialog = dynamic_cast<kv::config::frmConfiguration *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->txtMaxSpeed->setText("100");
        modal->close();
    });
    w().menus.mnConfiguracion->trigger();
    EXPECT_EQ(app().cfg.max_speed, 222);
    EXPECT_EQ(steps.size(), 6);
}

// A new operator on the bundled simulator: Options › Configuration › Save,
// then Open of the same file reads back without a message, and the file
// holds the link the operator chose (none), not the simulator's.
TEST_F(ProgramTest, TheConfigurationExportReadsBackAndLeavesTheSimulatorOut)
{
    w().simulatedBench = SimulatedBench::start(
        QString::fromStdString(kv::platform::executableDir()) + "/benchsim");
    ASSERT_NE(w().simulatedBench, nullptr);
    const int benchPort = w().simulatedBench->port();
    w().Form_Load({});
    const QString path = QString::fromStdString(home.root()) + "/bench.cfg";
    program.dialogs.setHandler(answeringFiles(asked, path));
    kv::common::test::answerNextModal([&](QWidget *modal) {
        auto *dialog = dynamic_cast<kv::config::frmConfiguration *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->cmdSave_Click();
        dialog->cmdCargar_Click();
        modal->close();
    });
    w().menus.mnConfiguracion->trigger();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    EXPECT_EQ(text.count("|weathermode\t|"), 1);
    // No link at all: the operator chose none.
    for (const char *key : {"Main_COMM", "socket_type", "RemoteHost", "TCP_port", "UDP_inPort",
                            "UDP_outPort"})
        EXPECT_FALSE(text.contains(QStringLiteral("|%1\t|").arg(key))) << key;
    EXPECT_FALSE(text.contains("127.0.0.1"));
    EXPECT_FALSE(text.contains(
        QRegularExpression("\\|TCP_port\t\\| *" + QString::number(benchPort) + "\r\n")));
    for (const QString &message : asked)
        EXPECT_FALSE(message.contains("duplicate key")) << message.toStdString();
    // The link stays on the simulator, and the store holds no port choice.
    EXPECT_EQ(app().cfg.main_comm, 0);
    EXPECT_EQ(std::uint16_t(app().chart->Socket(1)), benchPort);
    EXPECT_EQ(app().chart->RemoteHost(), "127.0.0.1");
    EXPECT_TRUE(SimulatedBench::NoControllerConfigured(app()));
}

// A configuration imported while the bundled simulator stands in: the
// file's link is the operator's choice, stored for the next start and told
// so; the simulator answers until then.
TEST_F(ProgramTest, ALinkImportedBesideTheSimulatorIsKeptForTheNextStart)
{
    w().simulatedBench = SimulatedBench::start(
        QString::fromStdString(kv::platform::executableDir()) + "/benchsim");
    ASSERT_NE(w().simulatedBench, nullptr);
    const int benchPort = w().simulatedBench->port();
    w().Form_Load({});
    const QString path = QString::fromStdString(home.writeFile(
        "network.cfg", "kv1_38\t|COMMS\t|Main_COMM\t|0\r\n"
                       "kv1_38\t|TCP\t|RemoteHost\t|192.168.7.9\r\n"
                       "kv1_38\t|TCP\t|TCP_port\t|5001\r\n"));
    program.dialogs.setHandler(answeringFiles(asked, path));
    kv::common::test::answerNextModal([&](QWidget *modal) {
        auto *dialog = dynamic_cast<kv::config::frmConfiguration *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->cmdCargar_Click();
        modal->close();
    });
    w().menus.mnConfiguracion->trigger();

    EXPECT_TRUE(asked.contains("Configuration|The file holds a controller link: the program "
                               "connects through it from its next start. Until then the simulated "
                               "bench answers."))
        << asked.join('\n').toStdString();
    const auto stored = [this](const char *section, const char *key) {
        return app().store.read(kv::common::kAppSettings, section, key).trimmed();
    };
    EXPECT_EQ(stored("COMMS", "Main_COMM"), "0");
    EXPECT_EQ(stored("TCP", "RemoteHost"), "192.168.7.9");
    EXPECT_EQ(stored("TCP", "TCP_port"), "5001");
    EXPECT_FALSE(SimulatedBench::NoControllerConfigured(app()));
    // The simulator still answers.
    EXPECT_EQ(std::uint16_t(app().chart->Socket(1)), benchPort);
    EXPECT_EQ(app().chart->RemoteHost(), "127.0.0.1");
}

// Options › Configuration: Save offers its file in the operator's test
// folder, never the program's; a name typed without an
// extension is written as a ".cfg"; Open then starts where the file went.
TEST_F(ProgramTest, TheConfigurationFilesStartInTheOperatorsFolders)
{
    w().Form_Load({});
    const QString home = QString::fromStdString(this->home.root());
    ASSERT_TRUE(QDir().mkpath(home + "/configs"));
    QList<kv::common::Dialogs::Request> requests;
    QString answer = home + "/configs/bench";
    program.dialogs.setHandler([&](const kv::common::Dialogs::Request &r) {
        // The open names the lines the program keeps to itself in a warning.
        if (r.kind != kv::common::Dialogs::Kind::Warning)
            requests << r;
        kv::common::Dialogs::Reply reply;
        reply.accepted = true;
        reply.paths = {answer};
        return reply;
    });
    kv::common::test::answerNextModal([&](QWidget *modal) {
        auto *dialog = dynamic_cast<kv::config::frmConfiguration *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->cmdSave->click();
        answer = home + "/configs/bench.cfg";
        dialog->cmdCargar->click();
        modal->close();
    });
    w().menus.mnConfiguracion->trigger();
    // The save's file, the open's file, and what the open took of the link.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].kind, kv::common::Dialogs::Kind::SaveFile);
    ASSERT_TRUE(app().cfg.test_folder.startsWith(home));
    EXPECT_EQ(requests[0].path.toStdString(),
              QDir(app().cfg.test_folder).filePath("korvalin_kv1_38.cfg").toStdString());
    EXPECT_TRUE(QFile::exists(home + "/configs/bench.cfg"));
    EXPECT_FALSE(QFile::exists(home + "/configs/bench"));
    EXPECT_EQ(requests[1].kind, kv::common::Dialogs::Kind::OpenFiles);
    EXPECT_EQ(requests[1].path.toStdString(), (home + "/configs").toStdString());
    EXPECT_EQ(requests[2].kind, kv::common::Dialogs::Kind::Information);
}

// A profile's roller diameter outside what a roller can have is refused
// with a message naming it as the operator chooses the profile; the
// profile's other settings are taken.
TEST_F(ProgramTest, AProfileDiameterOutsideItsRangeIsRefusedWithAMessage)
{
    store("main", "number_dynos", "2");
    store("dyno1", "name", "Bench A");
    store("dyno2", "name", "Bench B");
    store("dyno2", "diameter", "1e30");
    store("dyno2", "inertia", "7.5");
    w().Form_Load({});
    ASSERT_EQ(w().CmbConfigs->count(), 2);
    asked.clear();
    ASSERT_EQ(w().CmbConfigs->currentIndex(), 0);
    QTest::keyClick(w().CmbConfigs, Qt::Key_Down); // the operator picks Bench B
    ASSERT_EQ(w().CmbConfigs->currentIndex(), 1);
    ASSERT_EQ(asked.size(), 1) << asked.join('\n').toStdString();
    EXPECT_TRUE(asked[0].contains("The setting dyno2/diameter = \"1e30\" is not a roller diameter "
                                  "in mm (1 to 10000): 325 is used."))
        << asked[0].toStdString();
    EXPECT_FLOAT_EQ(app().cfg.roller_diameter, 325);
    EXPECT_FLOAT_EQ(app().cfg.roller_inertia, 7.5f);
}

namespace
{

// The configuration dialog as the operator opens it from the Options menu,
// handed to `act` (which closes it).
void withConfiguration(kv::mainwindow::frmMain &window,
                       const std::function<void(kv::config::frmConfiguration &)> &act)
{
    kv::common::test::answerNextModal([&](QWidget *modal) {
        auto *dialog = dynamic_cast<kv::config::frmConfiguration *>(modal);
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
        if (modal->isVisible())
            modal->close();
    });
    window.menus.mnConfiguracion->trigger();
}

// The stored settings, one "section|key=value" a line.
QStringList storedLines(kv::common::App &app)
{
    QFile f(app.store.filePath(kv::common::kAppSettings));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    QString section;
    for (const QString &line : QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
        const QString text = line.trimmed();
        if (text.startsWith('['))
            section = text.mid(1, text.size() - 2).toLower();
        else
            lines << section + '|' + line.section('=', 0, 0).toLower() + '|' +
                         line.section('=', 1).remove('\r');
    }
    return lines;
}

} // namespace

// The dialog's OK with nothing touched writes back what it shows: no
// stored value changes (the maximum test length, shown rounded to 0.1
// minutes, stays 5000 samples).
TEST_F(ProgramTest, ConfigurationOKWithNothingTouchedChangesNoStoredValue)
{
    store("main", "max_test", "5000");
    store("scale", "percent", "0.905");
    w().Form_Load({});
    withConfiguration(w(), [](auto &) {}); // closed: every setting is stored
    const QStringList before = storedLines(app());
    ASSERT_FALSE(before.isEmpty());
    withConfiguration(w(), [](kv::config::frmConfiguration &d) {
        EXPECT_EQ(d.txtMaxEnsayo->text(), "1.7");
        d.cmdAceptar->click();
    });
    EXPECT_EQ(app().cfg.max_test_samples, 5000);
    // Keys present before keep their values (the dialog may add a key it
    // had not stored yet, with the value in force).
    for (const QString &line : storedLines(app())) {
        const QString key = line.section('|', 0, 1) + '|';
        const QStringList was = before.filter(QRegularExpression(
            "^" + QRegularExpression::escape(key)));
        EXPECT_TRUE(was.isEmpty() || was.contains(line)) << "changed: " << line.toStdString();
    }
    // A length the operator types is taken.
    withConfiguration(w(), [](kv::config::frmConfiguration &d) {
        d.txtMaxEnsayo->setText("2");
        d.cmdAceptar->click();
    });
    EXPECT_EQ(app().cfg.max_test_samples, 6000);
}

// On a store with a real port, the window shown and the power averaged:
// OK with nothing touched, again and again, changes no stored value, the
// widths of the grid's average columns included.
TEST_F(ProgramTest, ConfigurationOKWithNothingTouchedOnARealPortWritesNothingNew)
{
    auto sim = kv::test::BenchSimHarness::onPty(7);
    store("COMMS", "Main_COMM", "7");
    store("menu", "average_hp", "1");
    w().Form_Load({});
    w().show();
    // Connected, the controller's parameters read.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            sim->pump();
            return program.link.ReadParam(kv::chart::CTRL_TEETH) > 0;
        },
        kv::test::generousMs(10000)));
    withConfiguration(w(), [](auto &) {}); // closed: every setting is stored
    const QStringList before = storedLines(app());
    ASSERT_FALSE(before.isEmpty());
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        withConfiguration(w(), [](kv::config::frmConfiguration &d) { d.cmdAceptar->click(); });
        const QStringList after = storedLines(app());
        for (const QString &line : after)
            EXPECT_TRUE(before.contains(line)) << "now: " << line.toStdString();
        for (const QString &line : before)
            EXPECT_TRUE(after.contains(line)) << "was: " << line.toStdString();
    }
}

// Export, change every setting, import: every setting the file holds comes
// back, the load-cell calibration and the dyno profile included, in force,
// in the store, after the next OK and after a restart.
TEST_F(ProgramTest, AConfigurationImportGivesBackEverySettingItsFileHolds)
{
    store("dyno1", "name", "Bench A");
    store("dyno1", "kvx", "5");
    store("main", "auto_kvx", "0");
    w().Form_Load({});
    const QString path = QString::fromStdString(home.root()) + "/bench.cfg";
    program.dialogs.setHandler(answeringFiles(asked, path));
    struct Field {
        QLineEdit *kv::config::frmConfiguration::*box;
        const char *exported, *changed;
    };
    const Field fields[] = {
        {&kv::config::frmConfiguration::txtLoadCell_scale, "4998", "6423"},
        {&kv::config::frmConfiguration::txtLoadCell_zero, "31000", "30000"},
        {&kv::config::frmConfiguration::txtDiametro, "325", "400"},
        {&kv::config::frmConfiguration::txtInercia, "4.6", "6"},
        {&kv::config::frmConfiguration::txtMaxSpeed, "222", "150"},
    };
    // Every value as the operator enters it; the export saves them.
    const auto enter = [&](bool exported) {
        app().chart->setSocket(kv::chart::SC_UDP_in_port, exported ? 2000 : 2100);
        withConfiguration(w(), [&](kv::config::frmConfiguration &d) {
            for (const Field &f : fields) {
                (d.*f.box)->setText(exported ? f.exported : f.changed);
                emit(d.*f.box)->editingFinished();
            }
            d.chkInverted->setChecked(exported);
            if (exported)
                d.cmdSave_Click();
            d.cmdAceptar->click();
        });
    };
    enter(true);
    enter(false);
    ASSERT_FLOAT_EQ(app().cfg.roller_diameter, 400);

    withConfiguration(w(), [&](kv::config::frmConfiguration &d) {
        d.cmdCargar_Click();
        for (const Field &f : fields)
            EXPECT_EQ((d.*f.box)->text(), f.exported) << (d.*f.box)->objectName().toStdString();
    });
    const auto expectExported = [&](kv::common::App &a, const char *when) {
        SCOPED_TRACE(when);
        const kv::common::SettingsState &c = a.cfg;
        EXPECT_FLOAT_EQ(c.lcell_scale, 4998);
        EXPECT_FLOAT_EQ(c.lcell_zero, 31000);
        EXPECT_FLOAT_EQ(c.roller_diameter, 325);
        EXPECT_FLOAT_EQ(c.roller_inertia, 4.6f);
        EXPECT_EQ(c.max_speed, 222);
        EXPECT_EQ(c.enable_inverted, 1);
        EXPECT_EQ(c.max_test_samples, 5000);
        EXPECT_EQ(a.chart->Socket(kv::chart::SC_UDP_in_port), 2000);
        const auto stored = [&](const char *section, const char *key) {
            return kv::common::readNumber(a.store.read(kv::common::kAppSettings, section, key));
        };
        EXPECT_EQ(stored("cell", "scale"), 4998);
        EXPECT_EQ(stored("dyno1", "load_cell_scale"), 4998);
        EXPECT_EQ(stored("dyno1", "diameter"), 325);
        EXPECT_FLOAT_EQ(stored("dyno1", "inertia"), 4.6);
    };
    expectExported(app(), "imported");
    // The next OK with nothing touched keeps them.
    withConfiguration(w(), [](kv::config::frmConfiguration &d) { d.cmdAceptar->click(); });
    expectExported(app(), "after OK");
    QStringList messages;
    const auto restarted = loadedWith({}, messages);
    expectExported(restarted->app, "after a restart");
}

// A file exported on another machine's own simulator holds no port line,
// and its test folder does not exist here: the link and the folder stay as
// they were (the operator is told about the folder), in force and stored.
TEST_F(ProgramTest, AConfigurationImportKeepsThePortAndAFolderItLacks)
{
    const QString folder = QString::fromStdString(home.root()) + "/tests";
    ASSERT_TRUE(QDir().mkpath(folder));
    store("COMMS", "Main_COMM", "0");
    store("TCP", "RemoteHost", "127.0.0.1");
    store("TCP", "TCP_port", "4000");
    store("main", "path", folder);
    w().Form_Load({});
    const QString inForce = app().cfg.test_folder;
    ASSERT_TRUE(inForce.startsWith(folder));
    const QString path = QString::fromStdString(home.root()) + "/other.cfg";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kv1_38\t|main\t|max_speed\t| 222\r\n"
               "kv1_38\t|main\t|path\t|/nowhere/on/this/machine\r\n");
    file.close();
    program.dialogs.setHandler(answeringFiles(asked, path));
    asked.clear();
    withConfiguration(w(), [&](kv::config::frmConfiguration &d) { d.cmdCargar_Click(); });
    EXPECT_EQ(app().cfg.max_speed, 222);
    EXPECT_EQ(app().cfg.main_comm, 0);
    EXPECT_EQ(app().chart->RemoteHost(), "127.0.0.1");
    EXPECT_EQ(app().chart->Socket(kv::chart::SC_TCP_port), 4000);
    EXPECT_EQ(app().cfg.test_folder, inForce);
    EXPECT_EQ(asked.filter("/nowhere/on/this/machine").size(), 1) << asked.join('\n').toStdString();
    const auto stored = [&](const char *section, const char *key) {
        return app().store.read(kv::common::kAppSettings, section, key).trimmed();
    };
    EXPECT_EQ(stored("COMMS", "Main_COMM"), "0");
    EXPECT_EQ(stored("TCP", "RemoteHost"), "127.0.0.1");
    EXPECT_EQ(stored("TCP", "TCP_port"), "4000");
    EXPECT_EQ(stored("main", "path"), inForce);
    EXPECT_EQ(stored("main", "max_speed"), "222");
}

// The losses options as the operator leaves them (Options › the 'Sum'
// method, Test › the menu's check, the static table): the menu and the
// losses mode come back the same after an exit and a start, and after an
// export, other choices and the import of the export.
TEST_F(ProgramTest, TheLossesOptionsComeBackAsTheOperatorLeftThem)
{
    const QString path = QString::fromStdString(home.root()) + "/losses.cfg";
    const struct {
        bool method, checked, statics;
        int mode;
    } cases[] = {
        {true, false, true, 2},
        {true, true, false, 1},
        {false, false, true, 0},
        {false, true, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << ", checked " << c.checked
                                        << ", static " << c.statics);
        kv::mainwindow::Program first(QString::fromStdString(home.configDir()));
        QStringList messages;
        first.dialogs.setHandler(answeringFiles(messages, path));
        first.window->Form_Load({});
        const auto choose = [&](kv::mainwindow::Program &p, bool method, bool checked, bool statics) {
            withConfiguration(*p.window, [&](kv::config::frmConfiguration &d) {
                d.chkLossesMethod->setChecked(method);
                d.cmdAceptar->click();
            });
            if (p.window->menus.mnLosses->isChecked() != checked)
                p.window->menus.mnLosses->trigger();
            p.app.chart->setAddStaticLosses(statics ? 1 : 0); // the static table's check
        };
        const auto expectLeft = [&](kv::mainwindow::Program &p, const char *when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(p.app.cfg.losses_method, c.method ? 1 : 0);
            EXPECT_EQ(p.window->menus.mnLosses->isChecked(), c.checked);
            EXPECT_EQ(p.app.chart->AddLosses(), c.mode);
            EXPECT_EQ(p.app.chart->AddStaticLosses() != 0, c.statics);
        };
        choose(first, c.method, c.checked, c.statics);
        expectLeft(first, "as left");
        kv::common::SaveSettings(first.app); // the exit

        const auto restarted = loadedWith({}, messages);
        expectLeft(*restarted, "after a restart");
        restarted->dialogs.setHandler(answeringFiles(messages, path));
        withConfiguration(*restarted->window,
                          [](kv::config::frmConfiguration &d) { d.cmdSave_Click(); });
        choose(*restarted, !c.method, !c.checked, !c.statics);
        withConfiguration(*restarted->window,
                          [](kv::config::frmConfiguration &d) { d.cmdCargar_Click(); });
        expectLeft(*restarted, "after the import");
        EXPECT_TRUE(messages.filter(QRegularExpression("Line \\d+ .* = \"")).isEmpty())
            << "refused: " << messages.join('\n').toStdString();
    }
}

// The program's own fresh export, the tools window's graph filter of 0 or 1
// in it, comes back without a refusal.
TEST_F(ProgramTest, TheProgramsOwnExportComesBackWithoutARefusal)
{
    w().Form_Load({});
    const QString path = QString::fromStdString(home.root()) + "/fresh.cfg";
    program.dialogs.setHandler(answeringFiles(asked, path));
    for (const int filter : {0, 1}) {
        SCOPED_TRACE(filter);
        app().chart->setFilterA(std::int16_t(filter)); // as the tools window sets it
        asked.clear();
        withConfiguration(w(), [](kv::config::frmConfiguration &d) {
            d.cmdSave_Click();
            d.cmdCargar_Click();
        });
        EXPECT_TRUE(asked.filter(QRegularExpression("Line \\d+ .* = \"")).isEmpty())
            << "refused: " << asked.join('\n').toStdString();
        EXPECT_EQ(app().chart->FilterA(), filter);
    }
}

// Before the controller's first frame the program holds none of its
// parameters: the dialog opened and OK'd shows and keeps the profile's teeth,
// and stores no controller value.
TEST_F(ProgramTest, TheDialogOpenedBeforeTheFirstFrameKeepsTheTeeth)
{
    store("dyno1", "kvx", "5");
    store("main", "auto_kvx", "0");
    store("main", "teeth", "60");
    store("dyno1", "teeth", "60");
    w().Form_Load({});
    ASSERT_EQ(app().cfg.roller_teeth, 60);
    withConfiguration(w(), [](kv::config::frmConfiguration &d) {
        EXPECT_EQ(d.txtDientes->text(), "60");
        d.cmdAceptar->click();
    });
    EXPECT_EQ(app().cfg.roller_teeth, 60);
    EXPECT_EQ(app().store.read(kv::common::kAppSettings, "main", "teeth").trimmed(), "60");
    // The configuration checksum is no value the controller reports.
    EXPECT_TRUE(storedLines(app())
                    .filter(QRegularExpression("^kvx_data\\|(?!config crc\\|)"))
                    .isEmpty())
        << storedLines(app()).join('\n').toStdString();
}
