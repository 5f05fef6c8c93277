// The Load Cell Wizard from the main window's menu against the bench
// simulator, with a weight on the calibration bar: whatever store the
// program starts from, it shows the calibration in force, its live reading
// is the weight's torque, and OK leaves the calibration, the store and the
// controller as they were.
#include "BenchRun.h"

#include "mainapp/common/App.h"
#include "mainapp/controllerwin/frmLoadCell.h"

#include "WindowShot.h"

#include "chartcontrol/link/LinkTypes.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace kv::run::test
{
namespace
{

struct StoreCase {
    const char *name;
    // section, key, value
    std::vector<std::array<const char *, 3>> stored;
    float zero, scale; // the calibration in force
};

void PrintTo(const StoreCase &c, std::ostream *os)
{
    *os << c.name;
}

const StoreCase kStores[] = {
    {"fresh", {}, 32000, 5000},
    // As the wizard leaves it: in its own section and in the selected profile.
    {"calibrated",
     {{"cell", "zero", " 31000"},
      {"cell", "scale", " 4998"},
      {"dyno1", "load_cell_zero", "31000"},
      {"dyno1", "load_cell_scale", "4998"}},
     31000,
     4998},
    {"profile",
     {{"main", "number_dynos", "1"},
      {"main", "sel_dyno", "1"},
      {"dyno1", "name", "Bench"},
      {"dyno1", "kvx", "4"},
      {"dyno1", "load_cell_zero", "32000"},
      {"dyno1", "load_cell_scale", "5200"}},
     32000,
     5200},
};

class LoadCellWizard : public BenchRun, public ::testing::WithParamInterface<StoreCase>
{
protected:
    LoadCellWizard()
    {
        for (const auto &[section, key, value] : GetParam().stored)
            store(section, key, value);
        kv::benchsim::Config config;
        config.model = 4;
        config.staticLoadKg = 10; // 98 N·m on a 1 m bar
        // The controller holds the same calibration.
        config.profile.loadCellZero = GetParam().zero;
        config.profile.loadCellScale = GetParam().scale;
        begin(config);
    }
    kv::controllerwin::frmLoadCell *wizard()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *w = qobject_cast<kv::controllerwin::frmLoadCell *>(top); w && w->isVisible())
                return w;
        return nullptr;
    }
    QString configLog()
    {
        QFile f(QString::fromStdString(home.stateDir()) + "/config.log");
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
};

TEST_P(LoadCellWizard, ShowsTheCalibrationInForceAndOkChangesNothing)
{
    const StoreCase &c = GetParam();
    kv::common::App &a = app();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    run(3000);
    ASSERT_EQ(a.cfg.lcell_scale, c.scale);
    ASSERT_EQ(a.cfg.lcell_zero, c.zero);
    const QString logBefore = configLog();

    w().menus.mnLoadCell->trigger();
    kv::controllerwin::frmLoadCell *wiz = wizard();
    ASSERT_NE(wiz, nullptr);
    EXPECT_EQ(wiz->lblZero->text().trimmed().toFloat(), c.zero);
    EXPECT_EQ(wiz->lblFactor->text().trimmed().toFloat(), c.scale);

    // The live reading while the window is open: the weight's torque.
    run(3000);
    wiz->Timer1_Timer();
    EXPECT_EQ(a.cfg.lcell_scale, c.scale) << "the timer takes what is in force";
    EXPECT_NEAR(wiz->lblLoadCell->text().toDouble(), 98.0, 0.5);

    // Step 2 has only OK to go on.
    wiz->cmdSiguiente->click();
    EXPECT_EQ(wiz->stab->currentIndex(), 1);
    kv::test::SaveShot(*wiz, QStringLiteral("loadcell-wizard-") + c.name);
    wiz->cmdOK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(wizard(), nullptr);
    run(1000);
    EXPECT_EQ(a.cfg.lcell_scale, c.scale);
    EXPECT_EQ(a.cfg.lcell_zero, c.zero);
    EXPECT_EQ(a.store.read(kv::common::kAppSettings, "cell", "scale").trimmed().toFloat(), c.scale);
    EXPECT_EQ(sim->sim().params().raw(kv::chart::CTRL_LC_SCALE), int(c.scale));
    const std::int16_t cell = a.chart->FindGch(73);
    ASSERT_GE(cell, 0);
    EXPECT_FLOAT_EQ(a.chart->gch(cell, kv::chart::chfactor).toFloat(), c.scale / 65536);
    const QString added = configLog().mid(logBefore.size());
    EXPECT_FALSE(added.contains("LoadCell Scale")) << added.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stores, LoadCellWizard, ::testing::ValuesIn(kStores),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::run::test
