#include "ProgramFixture.h"

#include "mainapp/config/frmConfiguration.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/mainwindow/SimulatedBench.h"

#include "chartcontrol/KVView38.h"
#include "platform/Paths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using kv::mainwindow::SimulatedBench;
using kv::mainwindow::test::ProgramTest;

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
    program.dialogs.setHandler([&](const kv::common::Dialogs::Request &r) {
        asked << r.title + "|" + r.text;
        kv::common::Dialogs::Reply reply;
        reply.accepted = true;
        reply.paths = {path};
        return reply;
    });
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
    EXPECT_FALSE(text.contains("|Main_COMM\t|"));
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
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].kind, kv::common::Dialogs::Kind::SaveFile);
    ASSERT_TRUE(app().cfg.test_folder.startsWith(home));
    EXPECT_EQ(requests[0].path.toStdString(),
              QDir(app().cfg.test_folder).filePath("korvalin_kv1_38.cfg").toStdString());
    EXPECT_TRUE(QFile::exists(home + "/configs/bench.cfg"));
    EXPECT_FALSE(QFile::exists(home + "/configs/bench"));
    EXPECT_EQ(requests[1].kind, kv::common::Dialogs::Kind::OpenFiles);
    EXPECT_EQ(requests[1].path.toStdString(), (home + "/configs").toStdString());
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
