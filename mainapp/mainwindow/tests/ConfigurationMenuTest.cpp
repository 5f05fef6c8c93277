#include "ProgramFixture.h"

#include "mainapp/config/frmConfiguration.h"
#include "mainapp/common/tests/ModalAnswer.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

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
