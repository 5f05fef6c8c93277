/*
 * Tests the configuration dialog against the store, chart, device link and recorded warnings and
 * parameter changes that the ConfigTest fixture supplies. Each test opens the dialog through
 * open(), drives its fields, buttons or keys, and then checks the app's configuration, the stored
 * lines, the values sent to the controller or the messages asked. Two helpers compare the store's
 * text before and after an action, leaving out the dialog's own section and the profile selection.
 * This lets an OK or Esc without edits be shown to change no setting line. Some tests also render
 * the dialog offscreen under a given name.
 */
#include "ConfigFixture.h"

#include "mainapp/common/Colours.h"
#include "mainapp/common/SettingsLoadSave.h"
#include "mainapp/common/tests/ModalAnswer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace kv::config::test
{
namespace
{

// The store's lines without the dialog's own tab and the profile selection.
std::vector<std::string> settingLines(const QByteArray &bytes)
{
    std::vector<std::string> lines;
    bool dialogSection = false;
    // A header line sets the flag for every line up to the next header. The flag is set before the
    // test, so the "[frmConfiguration]" header is dropped with its lines while any other header is
    // kept. Header and key are matched case-insensitively, so "Sel_Dyno=2" is dropped too.
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.startsWith('['))
            dialogSection = line.trimmed().toLower() == "[frmconfiguration]";
        if (!dialogSection && !line.toLower().startsWith("sel_dyno="))
            lines.push_back(line.toStdString());
    }
    return lines;
}

// Lines only in `before` ("-") or only in `after` ("+").
std::vector<std::string> changedLines(const QByteArray &before, const QByteArray &after)
{
    // Lines are compared by membership, not by order or count, so reordering or duplicating a line
    // reads as no change. For example, before {a, b} and after {b, c} give {"-a", "+c"}.
    const std::vector<std::string> a = settingLines(before), b = settingLines(after);
    std::vector<std::string> changes;
    for (const std::string &line : a)
        if (std::find(b.begin(), b.end(), line) == b.end())
            changes.push_back("-" + line);
    for (const std::string &line : b)
        if (std::find(a.begin(), a.end(), line) == a.end())
            changes.push_back("+" + line);
    return changes;
}

} // namespace

TEST_F(ConfigTest, OkWithoutEditsKeepsEverySetting)
{
    // Values the fields show exactly (the duration in tenths of a minute, a
    // filter of 2..19, a correction as its list item).
    app.cfg.max_speed = 321;
    // 6000 samples is a duration the field can show exactly in tenths of a minute; the store must
    // hold it unchanged after OK.
    app.cfg.max_test_samples = 6000;
    app.cfg.dyno_name = "VU325";
    chart.setFilterA(5);
    chart.setOffsetY(0.3f);
    app.cfg.correction_norm = "DIN 70020";
    // A blank print column key has its own list item, so it too should survive OK.
    app.cfg.print_col_key[4] = " ";
    app.cfg.print_col_key[5] = "1";
    // A named first profile gives the profile box a selection, so OK has no reason to rename or
    // store it differently.
    storeValue("dyno1", "name", "VU325");
    kv::common::SaveSettings(app);
    // The "before" side is written by the same SaveSettings as the "after" side, so only what OK
    // changed can differ.
    const QByteArray before = storeBytes();
    open()->cmdAceptar_Click();
    kv::common::SaveSettings(app);
    EXPECT_EQ(changedLines(before, storeBytes()), std::vector<std::string>{});
}

TEST_F(ConfigTest, OkTakesTheFieldsBack)
{
    auto dlg = open();
    dlg->txtMaxSpeed->setText("250");
    // Worked through: 0.1 minute is 6 s, and 6 s at 50 samples per second is 300 samples. That is
    // raised to the minimum of 1000.
    dlg->txtMaxEnsayo->setText("0.1"); // 300 samples at 50 per second: at least 1000
    // The offset box holds hundredths, so typed 40 becomes 0.4.
    dlg->txtOffsetY->setText("40");
    dlg->cmbHP->setCurrentIndex(2);
    // Item 4 of the correction list is "DIN 70020".
    dlg->cmbCorrection->setCurrentIndex(4);
    dlg->chkAutoSave->setChecked(false);
    dlg->optBrakeKey[2]->setChecked(true);
    // Item 1 of a print column is the blank key.
    dlg->cmbColumna5->setCurrentIndex(1);
    dlg->cmdAceptar_Click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(app.cfg.max_speed, 250);
    EXPECT_EQ(app.cfg.max_test_samples, 1000);
    EXPECT_FLOAT_EQ(chart.offsetY(), 0.4f);
    EXPECT_EQ(app.cfg.unit_hp, 2);
    EXPECT_EQ(app.cfg.correction_norm, "DIN 70020");
    EXPECT_EQ(app.cfg.autosave, 0);
    EXPECT_EQ(app.cfg.pid_brake_key, 2);
    EXPECT_EQ(app.cfg.print_col_key[5], " ");
    // OK also stores the profile selection.
    EXPECT_EQ(stored("main", "sel_dyno"), "1");
    // 1000 samples are 20 s, which is 0.333 minute, shown to one decimal as 0.3.
    EXPECT_EQ(open()->txtMaxEnsayo->text(), "0.3");
}

TEST_F(ConfigTest, EscLeavesTheStoreByteForByte)
{
    storeValue("dyno1", "name", "VU325");
    kv::common::SaveSettings(app);
    // A first opening stores the window's tab and the grid's column widths.
    auto first = open();
    first->show();
    first->reject();
    // The snapshot is taken after a first opening has stored the tab and column widths, so only
    // the second session's effects can show.
    const QByteArray before = storeBytes();
    auto dlg = open();
    dlg->show();
    dlg->txtMaxSpeed->setText("99");
    dlg->cmbHP->setCurrentIndex(3);
    dlg->chkWarm->setChecked(false);
    // A real Escape key press must reject the dialog and drop the typed edits.
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    // Rejecting the dialog also clears the window's registration with the link.
    EXPECT_FALSE(link.state.windows.frmConfiguration_open);
    kv::common::SaveSettings(app);
    EXPECT_EQ(changedLines(before, storeBytes()), std::vector<std::string>{});
    // Beyond the filtered comparison, the whole store, the dialog's section included, must match
    // byte for byte.
    EXPECT_EQ(storeBytes(), before);
}

TEST_F(ConfigTest, StoredValuesSelectTheirItemsOrNothing)
{
    struct Case {
        QString norm;
        int item;
    };
    // An unknown or empty norm selects item 0, whereas the other lists below show -1 for a value
    // they lack.
    for (const Case &c : {Case{"ISO1585", 1}, Case{"SA3 J1349", 3}, Case{"FIXED", 7},
                          Case{"XYZ", 0}, Case{"", 0}}) {
        app.cfg.correction_norm = c.norm;
        EXPECT_EQ(open()->cmbCorrection->currentIndex(), c.item) << c.norm.toStdString();
    }
    // A step and a unit with no list item leave their boxes unselected.
    app.cfg.print_rpm_step = 7;
    app.cfg.unit_hp = -1;
    app.cfg.print_col_key[4] = " ";
    // A key that matches no row selects item 0.
    app.cfg.print_col_key[5] = "\x7f";
    storeValue("main", "sel_dyno", "4");
    auto dlg = open();
    EXPECT_EQ(dlg->cmbSalto->currentIndex(), -1);
    EXPECT_EQ(dlg->cmbHP->currentIndex(), -1);
    EXPECT_EQ(dlg->cmbColumna4->currentIndex(), 1);
    EXPECT_EQ(dlg->cmbColumna5->currentIndex(), 0);
    app.cfg.print_col_key[5] = "1"; // the key of row 1, code 49
    EXPECT_EQ(open()->cmbColumna5->currentText(), "1-Engine");
    // The column list holds two fixed items plus one per channel.
    EXPECT_EQ(dlg->cmbColumna4->count(), 2 + app.channels.ch_count);
    // The selection beyond the list selects no profile and renames none.
    EXPECT_EQ(dlg->cmbBanco->currentIndex(), -1);
    EXPECT_EQ(dlg->cmbBanco->count(), 1);
    // Profile 4 is beyond the single listed profile; its stored name stays as the placeholder.
    EXPECT_EQ(stored("dyno4", "name"), "<none>");
}

TEST_F(ConfigTest, GraphFilterAndPlainChecksCorrectTheirFields)
{
    auto dlg = open();
    struct Case {
        QLineEdit *field;
        QString typed, shown;
    };
    // The typed text is checked when editingFinished fires. The filter keeps 0, raises 1 to 2 and
    // cuts anything above 19 down to 19. The offset is held to 10..100, the top speed to 10..500
    // and the post count to 0..20.
    for (const Case &c : {Case{dlg->txtFiltroA, "0", "0"}, Case{dlg->txtFiltroA, "1", "2"},
                          Case{dlg->txtFiltroA, "25", "19"},
                          Case{dlg->txtOffsetY, "5", "10"}, Case{dlg->txtOffsetY, "150", "100"},
                          Case{dlg->txtMaxSpeed, "3", "10"}, Case{dlg->txtMaxSpeed, "900", "500"},
                          Case{dlg->txtPostCount, "-4", "0"}, Case{dlg->txtPostCount, "30", "20"},
                          Case{dlg->txtPostCount, "7", "7"}}) {
        c.field->setText(c.typed);
        emit c.field->editingFinished();
        EXPECT_EQ(c.field->text(), c.shown) << c.field->objectName().toStdString();
    }
    // Switching to a second low-pass stage must change the Hz label derived from the filter.
    const QString single = dlg->lblFiltroHz->text();
    dlg->chkLowPass2->click();
    EXPECT_NE(dlg->lblFiltroHz->text(), single);
}

// The Graph Filter box shows the filter in force, 0 (off) included, and
// takes every filter it shows; a 1 in force shows as 2 and stays until the
// operator types a filter, 2 included.
TEST_F(ConfigTest, GraphFilter0IsShownAndEveryShownFilterIsChosen)
{
    chart.setFilterA(0);
    auto dlg = open();
    dlg->show();
    dlg->pestana->setCurrentIndex(2);
    EXPECT_EQ(dlg->txtFiltroA->text(), "0");
    // Filter 0 is off, so no frequency is shown.
    EXPECT_EQ(dlg->lblFiltroHz->text(), "N/A");
    render(*dlg, "frmConfiguration_graph_filter_0");
    dlg->cmdAceptar_Click();
    EXPECT_EQ(chart.FilterA(), 0) << "an untouched box changes nothing";

    const struct {
        int inForce;
        const char *shown, *typed, *taken;
        int chosen;
    } cases[] = {{0, "0", "2", "2", 2}, {0, "0", "1", "2", 2}, {7, "7", "0", "0", 0},
                 {1, "2", "2", "2", 2}, {1, "2", "0", "0", 0}, {2, "2", "1", "2", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.inForce) + " typed " + c.typed);
        chart.setFilterA(std::int16_t(c.inForce));
        dlg = open();
        dlg->show();
        dlg->pestana->setCurrentIndex(2);
        EXPECT_EQ(dlg->txtFiltroA->text(), c.shown);
        // The text is replaced through real key presses ended by Return, so the box corrects
        // itself as the operator would see it.
        dlg->txtFiltroA->setFocus();
        dlg->txtFiltroA->selectAll();
        QTest::keyClicks(dlg->txtFiltroA, c.typed);
        QTest::keyClick(dlg->txtFiltroA, Qt::Key_Return);
        EXPECT_EQ(dlg->txtFiltroA->text(), c.taken);
        // The real button is clicked here, where the earlier checks call the slot directly.
        dlg->cmdAceptar->click();
        EXPECT_EQ(chart.FilterA(), c.chosen);
    }
    // The untouched box shows 2, but OK must still leave a 1 in force.
    chart.setFilterA(1);
    dlg = open();
    dlg->cmdAceptar_Click();
    EXPECT_EQ(chart.FilterA(), 1) << "an untouched box changes nothing";
}

// The Options tab's boxes take what their settings hold (as a configuration
// file's lines do) and refuse anything else by a message: the box shows the
// value in force again and OK keeps it.
TEST_F(ConfigTest, OptionsBoxesRefuseByAMessageWhatTheirSettingsDoNotHold)
{
    app.cfg.pid_rpm_step = 250;
    app.cfg.thermo_filter = 15;
    app.cfg.fixed_factor = 1.5f;
    auto dlg = open();
    dlg->show();
    dlg->pestana->setCurrentIndex(2);
    const struct {
        QLineEdit *box;
        const char *typed, *told;
    } cases[] = {
        {dlg->txtRPMstep, "-500",
         "RPM Step (key): \"-500\" is not a speed step in rpm (1 to 32767): 250 stays."},
        {dlg->txtRPMstep, "0",
         "RPM Step (key): \"0\" is not a speed step in rpm (1 to 32767): 250 stays."},
        {dlg->txtThermoFilter, "-1",
         "Thermocouple Input Filtering: \"-1\" is not a filter weight (0 to 32767): 15 stays."},
        {dlg->txtFixed, "0",
         "The fixed correction factor: \"0\" is not a correction factor (above 0, up to 10): "
         "1.5 stays."},
    };
    dlg->cmbCorrection->setCurrentIndex(7); // FIXED: the factor's box opens
    dlg->cmbCorrection_Click();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        c.box->setFocus();
        c.box->selectAll();
        // Each case must raise exactly one warning, so earlier ones are cleared. ASSERT stops the
        // loop before the message is indexed.
        asked.clear();
        QTest::keyClicks(c.box, c.typed);
        QTest::keyClick(c.box, Qt::Key_Return);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].kind, Dialogs::Kind::Warning);
        EXPECT_EQ(asked[0].text.toStdString(), c.told);
        // After the refusal each box shows its value in force again.
        EXPECT_EQ(c.box->text(), c.box == dlg->txtFixed     ? "1.5"
                                 : c.box == dlg->txtRPMstep ? "250"
                                                            : "15");
    }
    render(*dlg, "frmConfiguration_options_refused");
    // The message as the operator reads it.
    kv::common::test::answerNextModal([](QWidget *modal) {
        render(*modal, "frmConfiguration_rpm_step_refused");
        modal->close();
    });
    Dialogs::Request request;
    request.kind = Dialogs::Kind::Warning;
    request.text = QString::fromLatin1(cases[0].told);
    Dialogs::showModal(request);
    // Typed and OK without leaving the box: refused at OK.
    dlg->txtRPMstep->setText("-500");
    asked.clear();
    dlg->cmdAceptar->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text.toStdString(),
              "RPM Step (key): \"-500\" is not a speed step in rpm (1 to 32767): 250 stays.");
    // Only the RPM step was warned about, and all three settings keep their values in force.
    EXPECT_EQ(app.cfg.pid_rpm_step, 250);
    EXPECT_EQ(app.cfg.thermo_filter, 15);
    EXPECT_FLOAT_EQ(app.cfg.fixed_factor, 1.5f);

    // What the settings hold is taken without a word.
    dlg = open();
    dlg->txtRPMstep->setText("500");
    dlg->txtThermoFilter->setText("101");
    // 10 is the top of the factor's range and is taken without a message.
    dlg->txtFixed->setText("10");
    asked.clear();
    dlg->cmdAceptar_Click();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(app.cfg.pid_rpm_step, 500);
    EXPECT_EQ(app.cfg.thermo_filter, 101);
    EXPECT_FLOAT_EQ(app.cfg.fixed_factor, 10);
}

TEST_F(ConfigTest, ProfilesAreAddedRemovedAndRenamed)
{
    // Three named profiles with profile 1 selected give a list that can be shrunk.
    for (int i = 1; i <= 3; ++i)
        storeValue(QString("dyno%1").arg(i), "name", QString("Bench %1").arg(i));
    storeValue("main", "number_dynos", "3");
    storeValue("main", "sel_dyno", "1");
    app.cfg.roller_teeth = 110;
    auto dlg = open();
    ASSERT_EQ(dlg->cmbBanco->count(), 3);
    EXPECT_TRUE(dlg->cmdEliminar->isEnabled());

    dlg->cmdEliminar_Click();
    EXPECT_EQ(dlg->cmbBanco->count(), 2);
    EXPECT_EQ(dlg->sel_dyno, 2);
    EXPECT_EQ(dlg->cmbBanco->currentText(), "Bench 2");
    // After removing one of three profiles, the last slot reads as the placeholder and the count
    // drops to 2.
    EXPECT_EQ(stored("dyno3", "name"), "<none>");
    EXPECT_EQ(stored("main", "number_dynos"), "2");

    dlg->cmdAnadir_Click();
    EXPECT_EQ(dlg->sel_dyno, 3);
    EXPECT_EQ(dlg->cmbBanco->currentText(), "");
    // A new profile starts from the teeth in force (110), prescaler 16 and the second choice in
    // each option group.
    EXPECT_EQ(dlg->txtDientes->text(), "110");
    EXPECT_EQ(dlg->txtPrescaler->text(), "16");
    EXPECT_TRUE(dlg->optVehiculo[1]->isChecked());
    EXPECT_TRUE(dlg->optPar[1]->isChecked());
    EXPECT_EQ(stored("main", "number_dynos"), "3");

    dlg->cmbBanco->setEditText("Roller C");
    // Finishing the name edit stores the new name together with the profile's other fields, such
    // as its teeth.
    emit dlg->cmbBanco->lineEdit()->editingFinished();
    EXPECT_EQ(stored("dyno3", "name"), "Roller C");
    EXPECT_EQ(dlg->cmbBanco->itemText(2), "Roller C");
    EXPECT_EQ(stored("dyno3", "teeth"), "110");

    dlg->cmdEliminar_Click();
    dlg->cmdEliminar_Click();
    // Removal stops at one profile: the button is disabled, and a direct call still leaves one.
    EXPECT_EQ(dlg->number_dynos, 1);
    EXPECT_FALSE(dlg->cmdEliminar->isEnabled());
    dlg->cmdEliminar_Click();
    EXPECT_EQ(dlg->number_dynos, 1);
}

TEST_F(ConfigTest, AProfileKeepsItsOwnLoadCellCalibration)
{
    storeValue("dyno1", "name", "A");
    storeValue("dyno2", "name", "B");
    storeValue("dyno2", "load_cell_scale", "7000");
    storeValue("dyno2", "load_cell_zero", "31000");
    storeValue("dyno2", "vehicle_dyno", "0");
    storeValue("dyno2", "teeth", "30");
    storeValue("dyno2", "prescale", "16");
    storeValue("main", "number_dynos", "2");
    app.cfg.lcell_scale = 5000;
    app.cfg.lcell_zero = 32000;
    auto dlg = open();
    dlg->cmbBanco->setCurrentIndex(1);
    dlg->cmbBanco_Click();
    EXPECT_TRUE(dlg->optVehiculo[0]->isChecked());
    EXPECT_EQ(dlg->txtPrescaler->text(), "4"); // from the teeth under the current model
    EXPECT_EQ(dlg->txtLoadCell_scale->text(), "7000");
    // Storing the profile's fields writes its own load-cell values back, not the global 5000 and
    // 32000.
    emit dlg->txtDiametro->editingFinished();
    EXPECT_EQ(stored("dyno2", "load_cell_scale"), "7000");
    EXPECT_EQ(stored("dyno2", "load_cell_zero"), "31000");
    EXPECT_EQ(app.cfg.lcell_scale, 5000); // globals change only at OK
}

TEST_F(ConfigTest, ControllerParametersAreShownFormatted)
{
    auto dlg = open();
    struct Case {
        std::int16_t key;
        float value;
        QLineEdit *field;
        QString shown;
    };
    for (const Case &c :
         {Case{225, 1234.9f, dlg->txtAirSpeedMin, "1234"}, Case{208, 12.346f, dlg->txtP, "12.35"},
          Case{239, 5.27f, dlg->txtBrakePanic, "5.3"}, Case{236, -0.5f, dlg->txtMinAbsRpm, "-1"}}) {
        // Copies of the case's key and value are handed to Update.
        std::int16_t key = c.key;
        float value = c.value;
        dlg->Update(key, value);
        EXPECT_EQ(c.field->text(), c.shown) << c.key;
        EXPECT_EQ(c.field->palette().color(QPalette::Base), QColor(0xA0, 0xA0, 0xA0));
    }
    std::int16_t mode = 237;
    float awd = 2;
    dlg->Update(mode, awd);
    EXPECT_EQ(dlg->cmdAWDmode->currentIndex(), 2);
    float three = 3;
    // Mode 3 has no item, so the earlier selection 2 stays.
    dlg->Update(mode, three);
    EXPECT_EQ(dlg->cmdAWDmode->currentIndex(), 2);
    // After the updates the dialog is no longer flagged as loading.
    EXPECT_FALSE(dlg->cargando);
}

TEST_F(ConfigTest, TiBelowZeroIsSentAsZero)
{
    auto dlg = open();
    params.changes.clear();
    dlg->txtI->setText("-3");
    emit dlg->txtI->editingFinished();
    // Typed -3 is sent as 0 under key 201. The box then shows the broadcast value to two decimals.
    EXPECT_EQ(dlg->txtI->text(), "0.00"); // shown again through the broadcast
    ASSERT_EQ(params.changes.size(), 1u);
    EXPECT_EQ(params.changes[0], (std::pair<int, float>{201, 0.0f}));
    dlg->cmdAWDmode->setCurrentIndex(1);
    // The activated signal is emitted by hand, because setCurrentIndex alone does not emit it; the
    // mode goes out as 237 with 1.0.
    emit dlg->cmdAWDmode->activated(1);
    EXPECT_EQ(params.changes.back(), (std::pair<int, float>{237, 1.0f}));
}

TEST_F(ConfigTest, OpeningShowsTheStoredParametersAndRegistersTheWindow)
{
    link.SetParamLocal(226, 4321);
    auto dlg = open();
    EXPECT_TRUE(link.state.windows.frmConfiguration_open);
    EXPECT_EQ(dlg->txtAirSpeedMax->text(), "4321");
    dlg->reject();
    std::int16_t key = 226;
    float value = 10;
    // Once rejected, the window is unregistered, so a broadcast of 10 must not reach its box.
    link.BroadcastParam(key, value);
    EXPECT_EQ(dlg->txtAirSpeedMax->text(), "4321");
}

TEST_F(ConfigTest, TabsRenderOffscreen)
{
    kv::common::LoadColors(app);
    auto dlg = open();
    for (int tab = 0; tab < dlg->pestana->count(); ++tab) {
        dlg->pestana->setCurrentIndex(tab);
        render(*dlg, QString("frmConfiguration_%1").arg(tab));
    }
    dlg->pestana->setCurrentIndex(2);
    dlg->cmdAdvanced->click();
    // The advanced frame opens from the Options tab and closes by its own button.
    EXPECT_TRUE(dlg->frmAdvanced->isVisible());
    render(*dlg, "frmConfiguration_advanced");
    dlg->cmdClose->click();
    EXPECT_FALSE(dlg->frmAdvanced->isVisible());
}

} // namespace kv::config::test
