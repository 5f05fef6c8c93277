// A configuration file imported into a store beside the bundled simulator:
// spoiled numbers are refused by their lines and leave everything as it
// was; the parameters it carries reach the controller whatever their level.
#include "SimulatedBenchFixture.h"

#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/config/frmConfiguration.h"
#include "mainapp/config/tests/CfgLines.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"

#include <QDir>
#include <QLineEdit>

namespace kv::mainwindow::test
{
namespace
{

using kv::config::test::CfgLine;

// Each test runs beside the bundled simulator. Dialogs are answered through `answer`, and the
// configuration dialog is reached through the main menu.
class ConfigImportTest : public OnSimulatedBench
{
protected:
    QString file(const QString &name) const
    {
        return QDir(QString::fromStdString(home.root())).filePath(name);
    }
    // Every file chooser answers `path`; warnings go to `warned`.
    void answer(const QString &path)
    {
        program.dialogs.setHandler([this, path](const kv::common::Dialogs::Request &r) {
            if (r.kind == kv::common::Dialogs::Kind::Warning)
                warned += r.text;
            // Every message is kept in `told`, while `warned` keeps only the warnings.
            told << r.text;
            kv::common::Dialogs::Reply reply;
            reply.accepted = true;
            reply.paths = {path};
            return reply;
        });
    }
    void exportTo(kv::config::frmConfiguration &d, const QString &path)
    {
        answer(path);
        d.cmdSave_Click();
    }
    // Writes the given lines as import.cfg and imports them. It returns only the warnings from
    // this import, since `warned` is cleared first.
    QString import(kv::config::frmConfiguration &d, const std::vector<CfgLine> &lines)
    {
        kv::config::test::writeCfg(file("import.cfg"), lines);
        warned.clear();
        answer(file("import.cfg"));
        d.cmdCargar_Click();
        return warned;
    }
    void withConfiguration(const std::function<void(kv::config::frmConfiguration &)> &act)
    {
        // The answer must be registered before the menu item opens the modal dialog. The dialog is
        // closed once `act` has run.
        kv::common::test::answerNextModal([&](QWidget *modal) {
            auto *dialog = dynamic_cast<kv::config::frmConfiguration *>(modal);
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
            modal->close();
        });
        w().menus.mnConfiguracion->trigger();
    }
    // The controller's value of `key` in a frame asked for now.
    float reported(std::int16_t key)
    {
        // A sentinel of -999999 is stored first, so the wait below ends only when the controller's
        // answer has replaced it.
        app().chart->SetConfig(kv::chart::CFG_TEMP_VALUE, key, -999999);
        program.link.InquiryConfig();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return app().chart->ReadConfig(kv::chart::CFG_TEMP_VALUE, key) > -999999; },
            kv::test::generousMs(10000)));
        return app().chart->ReadConfig(kv::chart::CFG_TEMP_VALUE, key);
    }

    QString warned;
    QStringList told;
};

TEST_F(ConfigImportTest, BesideTheSimulatorSpoiledLinesAreRefusedAndParametersReachIt)
{
    ASSERT_NO_FATAL_FAILURE(startConnected());
    ASSERT_EQ(app().cfg.device_model, 5);
    // The operator sets the emergency-stop brake to 30 %.
    withConfiguration([&](kv::config::frmConfiguration &d) {
        d.txtBrakePanic->setText("30");
        emit d.txtBrakePanic->editingFinished();
    });
    // The value set in the dialog's field reaches the controller, to within 0.05.
    ASSERT_NEAR(reported(kv::chart::CTRL_BRAKE_PANIC), 30, 0.05);

    withConfiguration([&](kv::config::frmConfiguration &d) {
        exportTo(d, file("baseline.cfg"));
        const std::vector<CfgLine> before = kv::config::test::readCfg(file("baseline.cfg"));
        const std::vector<CfgLine> numbers = kv::config::test::numberLines(before);
        // The export must hold more than 150 number lines for the checks below to cover.
        ASSERT_GT(numbers.size(), 150u);
        for (const auto &spoiled : kv::config::test::spoiledValues()) {
            SCOPED_TRACE(spoiled.name);
            // Each spoiled line must be refused. A fresh export must then differ from the baseline
            // in no line.
            kv::config::test::expectEachLineRefused(
                import(d, kv::config::test::withValues(numbers, spoiled.value)), numbers);
            exportTo(d, file("after.cfg"));
            EXPECT_EQ(kv::config::test::changedLines(before,
                                                     kv::config::test::readCfg(file("after.cfg"))),
                      "");
        }
        // Values beyond what each line's setting means: refused by their
        // lines, and nothing in force changes.
        for (const CfgLine &l : numbers)
            ASSERT_FALSE(kv::config::test::beyondMeaning(l).isEmpty())
                << (l.section + '/' + l.key).toStdString();
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            std::vector<CfgLine> lines;
            for (const CfgLine &l : numbers)
                if (const QStringList bad = kv::config::test::beyondMeaning(l); bad.size() > round)
                    lines.push_back({l.section, l.key, bad[round]});
            kv::config::test::expectEachLineRefused(import(d, lines), lines);
            exportTo(d, file("after.cfg"));
            EXPECT_EQ(kv::config::test::changedLines(before,
                                                     kv::config::test::readCfg(file("after.cfg"))),
                      "");
        }
        // The field still shows 30 after all the refused imports.
        EXPECT_EQ(d.txtBrakePanic->text(), "30.0");
        // A clean import produces no warnings, whatever level each parameter belongs to.
        EXPECT_EQ(import(d, {{"KVX_data", "Brake Panic", "10"},
                             {"KVX_data", "TD", ".7"},
                             {"KVX_data", "KP2", "1.5"},
                             {"main", "inertia", "5.5"}}).toStdString(),
                  "");
        EXPECT_EQ(d.txtBrakePanic->text(), "10.0");
        // ".7" is shown as "0.70" but stored as " .7", with a leading space.
        EXPECT_EQ(d.txtD->text(), "0.70");
        EXPECT_EQ(d.txtInercia->text(), "5.5");
    });
    const auto stored = [&](const char *section, const char *key) {
        return app().store.read(kv::common::kAppSettings, section, key);
    };
    EXPECT_EQ(stored("KVX_data", "Brake Panic"), " 10");
    EXPECT_EQ(stored("KVX_data", "TD"), " .7");
    EXPECT_FLOAT_EQ(app().cfg.roller_inertia, 5.5f);
    // The controller holds what the file carried.
    EXPECT_NEAR(reported(kv::chart::CTRL_BRAKE_PANIC), 10, 0.05);
    EXPECT_NEAR(reported(kv::chart::CTRL_TD), 0.7, 0.004);
    EXPECT_FLOAT_EQ(reported(kv::chart::CTRL_KP2), 1.5f);
}

} // namespace
} // namespace kv::mainwindow::test
