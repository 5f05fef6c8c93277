#include "ProgramFixture.h"

#include "mainapp/config/frmConfiguration.h"
#include "mainapp/common/tests/ModalAnswer.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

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
