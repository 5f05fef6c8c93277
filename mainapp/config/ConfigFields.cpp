// The field map: globals and chart properties into the fields when the
// dialog loads, and back at OK; the checks of the plain fields.
#include "frmConfiguration.h"

#include "mainapp/channels/ChannelKey.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/ImportedNumber.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/SettingMeanings.h"
#include "mainapp/common/SettingRangeText.h"
#include "mainapp/common/TextHelpers.h"
#include "mainapp/common/Units.h"
#include "mainapp/devicelink/DeviceLink.h"

#include "chartcontrol/KVView38.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace kv::config
{

using kv::common::i16;
using kv::common::readInteger;
using kv::common::readLong;
using kv::common::readNumber;
using kv::common::readSingle;

namespace
{

i16 boxValue(const QCheckBox *box)
{
    return box->isChecked() ? 1 : 0;
}

// A stored index selects its item only when the list has one.
void selectIndex(QComboBox *combo, int index)
{
    // A stored 5 in a list of three items leaves no item selected.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// Returns the index of the first ticked option, skipping null slots, or -1 when none is ticked.
int checkedOption(const auto &options)
{
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i] && options[i]->isChecked())
            return static_cast<int>(i);
    return -1;
}

// Ticks only the option at index; an index with no option unticks them all.
void setOption(const auto &options, int index)
{
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i])
            options[i]->setChecked(static_cast<int>(i) == index);
}

// Clamps a field's number into a range and shows the result.
void clampField(QLineEdit *field, double low, double high)
{
    const double v = readNumber(field->text());
    // A number inside the range leaves the text as typed; with a range of 10 to 100, 5 becomes 10
    // and 150 becomes 100.
    if (v < low)
        field->setText(kv::common::plainDouble(low));
    else if (v > high)
        field->setText(kv::common::plainDouble(high));
}

// A box that shows its setting rounded keeps the text it was given, so the
// setting is written back only when the operator changed the text.
void showRounded(QLineEdit *box, const QString &text)
{
    box->setText(text);
    box->setProperty("shown", text);
}

bool changedFromShown(const QLineEdit *box)
{
    return box->text() != box->property("shown").toString();
}

// A box whose setting takes only some numbers keeps the text of the value
// in force, to show again after a number it refuses.
void showInForce(QLineEdit *box, const QString &text)
{
    box->setText(text);
    box->setProperty("inForce", text);
}

// What the import holds a setting to, which its box holds too.
kv::common::SettingRange meaningOf(const char *section, const char *key)
{
    return *kv::common::SettingMeaning(QLatin1String(section), QLatin1String(key));
}

// The post-record count: not above 0 gives 0, above 20 gives 20.
void clampPostCount(QLineEdit *box)
{
    // For example, -3 gives 0, 25 gives 20 and 7 stays.
    if (readNumber(box->text()) <= 0)
        box->setText(QStringLiteral("0"));
    else
        clampField(box, 0, 20);
}

// The rate the maximum test length is shown in minutes with.
double sampleRate(const kv::common::SettingsState &c)
{
    // A rate that is zero or negative counts as 50, so the minutes never divide by zero.
    return c.sample_rate > 0 ? c.sample_rate : 50;
}

// Maps the norm's first three letters to its combo item, so ISO is 1 and FIX is 7; an unknown norm
// gives 0.
int correctionIndex(const QString &norm)
{
    static const char *prefixes[] = {"ISO", "SAE", "SA3", "DIN", "JIS", "EC9", "FIX"};
    const QString first = norm.left(3);
    for (int i = 0; i < 7; ++i)
        if (first == QLatin1String(prefixes[i]))
            return i + 1;
    return 0;
}

} // namespace

// Returns 0 when no model option is ticked, as while automatic detection is on.
int frmConfiguration::modelOption() const
{
    for (int model : {1, 3, 4, 5})
        if (optKVx[model]->isChecked())
            return model;
    return 0;
}

// Item 0 is empty and item 1 is Time with a leading space; each channel follows as key, dash and
// name. A key of a single space selects Time, any other key selects the first channel whose key
// letter matches its first letter, and no match leaves item 0. applyFields keeps the first letter
// of the chosen text, so empty, space and key letter go round unchanged.
void frmConfiguration::FillColumnCombo(QComboBox *combo, const QString &key)
{
    combo->clear();
    combo->addItem(QString());
    combo->addItem(QStringLiteral(" ") + text(183, QStringLiteral("Time")));
    int selected = key == QLatin1String(" ") ? 1 : 0;
    if (kv::chart::KVView38 *chart = app_.chart) {
        for (int r = 0; r < app_.channels.ch_count; ++r) {
            const QString chKey =
                kv::channels::keyChar(chart->gch(std::int16_t(r), kv::chart::chkey).toInt());
            combo->addItem(chKey + QStringLiteral("-") +
                           chart->gch(std::int16_t(r), kv::chart::chname).toString());
            if (selected == 0 && !key.isEmpty() && key != QLatin1String(" ") &&
                chKey == key.left(1))
                selected = combo->count() - 1;
        }
    }
    combo->setCurrentIndex(selected);
}

// Untouched text gives its number without a range check. Typed text must parse as a plain number
// within the range of its store key; otherwise the box gets back the value in force, a warning
// names the box and the refused text, and nothing is returned.
std::optional<double> frmConfiguration::takenNumber(const CheckedBox &checked)
{
    QLineEdit *box = this->*checked.box;
    const QString typed = box->text();
    const QString inForce = box->property("inForce").toString();
    // Untouched, the value in force stays, whatever an older store held.
    if (typed == inForce)
        return readNumber(typed);
    const kv::common::SettingRange range = meaningOf(checked.section, checked.key);
    if (const std::optional<double> v = kv::common::PlainNumber(typed); v && InRange(range, *v))
        return v;
    box->setText(inForce);
    dialogs_.warning(
        QStringLiteral("%1: %2: %3 stays.")
            .arg(QLatin1String(checked.name), kv::common::NotInRange(typed, range), inForce),
        {}, this);
    return std::nullopt;
}

void frmConfiguration::txtFiltroA_Validate()
{
    // 0 is the filter switched off; any other filter below 2 becomes 2.
    const int typed = readInteger(txtFiltroA->text());
    // For example, 1 becomes 2, 25 becomes 19 and 0 stays 0.
    const int n = typed == 0 ? 0 : std::clamp(typed, 2, 19);
    txtFiltroA->setText(QString::number(n));
    // The Hz label depends on both the filter and the low-pass 2 box.
    lblFiltroHz->setText(kv::common::FilterInfo(n, boxValue(chkLowPass2)));
}

void frmConfiguration::loadFields()
{
    const kv::common::SettingsState &c = app_.cfg;
    kv::chart::KVView38 *chart = app_.chart;
    // Chart properties are read only when a chart exists; otherwise these fields keep what they
    // show.
    if (chart) {
        chkEnableLoadCell->setChecked(chart->AddLoadCell() != 0);
        txtFiltroA->setText(QString::number(chart->FilterA()));
        chkLowPass2->setChecked(chart->LowPass2() != 0);
        // The offset is shown times 100 and rounded, so 0.456 shows as 46; it is written back
        // divided by 100 only if the text changed.
        showRounded(txtOffsetY, QString::number(std::lround(chart->offsetY() * 100)));
        txtRollerFilter->setText(QString::number(chart->RollerFilter()));
        chkGlitchFilter->setChecked(chart->GlitchFilter() != 0);
        chkOBDII_interpolation->setChecked(chart->EnableOBDinterpolation() != 0);
    }
    // This runs after the chart value is in the box, so a stored 1 shows as 2.
    txtFiltroA_Validate();
    // A filter beyond what the box holds stays unless the operator types
    // another.
    showRounded(txtFiltroA, txtFiltroA->text());
    chkAutoKVx->setChecked(c.auto_model != 0);
    // Runs the handler so the model options are enabled or disabled to match the box; its hook and
    // repaint run only when cargando is false.
    chkAutoKVx_Click();
    UpdateOptKVx();
    setOption(optPar, c.torque_mode);

    selectIndex(cmbDataTable, c.print_data_page);
    selectIndex(cmbSalto, c.print_rpm_step);
    FillColumnCombo(cmbColumna4, c.print_col_key[4]);
    FillColumnCombo(cmbColumna5, c.print_col_key[5]);
    selectIndex(cmbHP, c.unit_hp);
    selectIndex(cmbSpeed, c.unit_speed);
    selectIndex(cmbTemp, c.unit_temp);
    selectIndex(cmbPressure, c.unit_pressure);
    // Minutes come from samples: 90000 samples at 50 per second show as 30.0, and applyFields
    // turns 30 back into 90000.
    showRounded(txtMaxEnsayo,
                kv::common::FormatNum(c.max_test_samples / sampleRate(c) / 60.0, 1));
    txtMaxSpeed->setText(QString::number(c.max_speed));
    txtMaxRoller->setText(QString::number(c.max_roller));
    txtMaxEngine->setText(QString::number(c.max_engine_rpm));
    chkAutoSave->setChecked(c.autosave != 0);
    chkLogo->setChecked(c.print_logo != 0);
    chkPrintDynoDetails->setChecked(c.print_dyno_details != 0);
    chkApaisado->setChecked(c.print_landscape != 0);
    chkprint_colors->setChecked(c.print_colores != 0);
    chkDark->setChecked(c.dark_print != 0);

    chkWarm->setChecked(c.warmup != 0);
    chkPotMotor->setChecked(c.hp_engine != 0);
    chkLossesMethod->setChecked(c.losses_method != 0);
    chkLatestFolder->setChecked(c.latest_folder != 0);
    chkSecondaryTest->setVisible(true);
    chkSecondaryTest->setChecked(c.secondary_test != 0);
    chkPopupMessage->setChecked(c.popup_message != 0);
    chkSequencerStatus->setChecked(c.show_seq_status != 0);
    // These three boxes keep the value in force, to restore when takenNumber refuses a number.
    showInForce(txtRPMstep, QString::number(c.pid_rpm_step));
    chkInvertPgUp->setChecked(c.invert_pgup != 0);
    setOption(optBrakeKey, c.pid_brake_key);
    showInForce(txtThermoFilter, QString::number(c.thermo_filter));
    showInForce(txtAnalogFilter, QString::number(c.analog_filter));
    chkCilindrada->setChecked(c.add_engine_inertia != 0);
    selectIndex(cmbCorrection, correctionIndex(c.correction_norm));
    // Locks or unlocks the fixed-factor box to match the norm; it pushes nothing to the tests
    // while cargando is set.
    cmbCorrection_Click();
    // The factor's in-force text is what a refused factor falls back to.
    showInForce(txtFixed, kv::common::plainSingle(c.fixed_factor));
    chkShowInternalChannels->setChecked(c.show_internal_channels != 0);
    chkChecksum->setChecked(c.frame_checksum != 0);
    chkDisableFeedback->setChecked(c.disable_feedback != 0);
    chkInverted->setChecked(c.enable_inverted != 0);
    chkInterpolacion->setChecked(c.rec_interpolation != 0);
    chkRecalculateRatio->setChecked(c.recalculate_ratio != 0);
    chkRecordWeather->setChecked(c.record_weather != 0);
    txtPostCount->setText(QString::number(c.post_count));
    txtAutomaticStopThreshold->setText(QString::number(c.auto_rpm_threshold));

    // The language is matched ignoring case; the last match wins, and no match leaves -1.
    int language = -1;
    for (int i = 0; i < cmbIdioma->count(); ++i)
        if (cmbIdioma->itemText(i).toLower() == c.language.toLower())
            language = i;
    cmbIdioma->setCurrentIndex(language);
    // Called after the selection so the font list is rebuilt for that language.
    cmbIdioma_Click();
}

void frmConfiguration::applyFields()
{
    kv::common::SettingsState &c = app_.cfg;
    kv::chart::KVView38 *chart = app_.chart;
    // What a box corrects as it is left, it corrects at OK too.
    txtFiltroA_Validate();
    clampPostCount(txtPostCount);
    if (chart) {
        chart->setAddLoadCell(boxValue(chkEnableLoadCell));
        if (changedFromShown(txtOffsetY))
            chart->setOffsetY(static_cast<float>(readNumber(txtOffsetY->text()) / 100));
        chart->setRollerFilter(readInteger(txtRollerFilter->text()));
        // Filter A is written only if its text changed from what loading showed or the operator
        // typed in it, so a stored 1 shown as 2 survives an OK.
        if (changedFromShown(txtFiltroA) || txtFiltroA->property("typed").toBool())
            chart->setFilterA(readInteger(txtFiltroA->text()));
        chart->setLowPass2(boxValue(chkLowPass2));
        chart->setGlitchFilter(boxValue(chkGlitchFilter));
        chart->setEnableOBDinterpolation(boxValue(chkOBDII_interpolation));
    }
    c.lcell_zero = readSingle(txtLoadCell_zero->text());
    c.lcell_scale = readSingle(txtLoadCell_scale->text());
    // The teeth count is held to 1 to 255, as in the box check.
    c.roller_teeth = static_cast<i16>(std::clamp<int>(readInteger(txtDientes->text()), 1, 255));
    c.prescaler = readLong(txtPrescaler->text());
    c.vehicle_dyno = optVehiculo[1]->isChecked() ? 1 : 0;
    // Torque option 2 wins over option 1; with neither ticked the mode is 0.
    c.torque_mode = optPar[2]->isChecked() ? 2 : optPar[1]->isChecked() ? 1 : 0;
    c.dyno_name = cmbBanco->currentText();
    c.roller_diameter = readSingle(txtDiametro->text());
    c.roller_inertia = readSingle(txtInercia->text());
    c.auto_model = boxValue(chkAutoKVx);
    // The model is taken from the options only when automatic detection is off and one option is
    // ticked; otherwise the model in force stays.
    if (c.auto_model == 0 && modelOption() != 0)
        c.device_model = static_cast<i16>(modelOption());

    c.print_data_page = static_cast<i16>(cmbDataTable->currentIndex());
    c.print_rpm_step = static_cast<i16>(cmbSalto->currentIndex());
    c.print_col_key[4] = cmbColumna4->currentText().left(1);
    c.print_col_key[5] = cmbColumna5->currentText().left(1);
    c.unit_hp = static_cast<i16>(cmbHP->currentIndex());
    c.unit_speed = static_cast<i16>(cmbSpeed->currentIndex());
    c.unit_temp = static_cast<i16>(cmbTemp->currentIndex());
    c.unit_pressure = static_cast<i16>(cmbPressure->currentIndex());
    // Only an edited value is converted, since converting the rounded minutes would alter the
    // stored count. For example, 30 minutes at 50 gives 90000, and anything below 1000 becomes
    // 1000.
    if (changedFromShown(txtMaxEnsayo)) {
        const double samples = readNumber(txtMaxEnsayo->text()) * sampleRate(c) * 60;
        c.max_test_samples = std::max<kv::common::i32>(kv::common::toLong(samples), 1000);
    }
    c.max_speed = readInteger(txtMaxSpeed->text());
    c.max_roller = readLong(txtMaxRoller->text());
    c.max_engine_rpm = readLong(txtMaxEngine->text());
    c.autosave = boxValue(chkAutoSave);
    c.language = cmbIdioma->currentIndex() < 0 ? QString() : cmbIdioma->currentText();
    c.print_logo = boxValue(chkLogo);
    c.print_dyno_details = boxValue(chkPrintDynoDetails);
    c.print_landscape = boxValue(chkApaisado);
    c.print_colores = boxValue(chkprint_colors);
    c.dark_print = boxValue(chkDark);

    c.warmup = boxValue(chkWarm);
    c.hp_engine = boxValue(chkPotMotor);
    c.losses_method = boxValue(chkLossesMethod);
    c.latest_folder = boxValue(chkLatestFolder);
    c.secondary_test = boxValue(chkSecondaryTest);
    c.popup_message = boxValue(chkPopupMessage);
    c.show_seq_status = boxValue(chkSequencerStatus);
    // A number a box does not hold is refused by a message: the one in
    // force stays.
    if (const auto step = takenNumber(kCheckedBoxes[0]))
        c.pid_rpm_step = kv::common::toInteger(*step);
    c.invert_pgup = boxValue(chkInvertPgUp);
    // With no brake key ticked, 0 is stored.
    c.pid_brake_key = static_cast<i16>(std::max(checkedOption(optBrakeKey), 0));
    if (const auto stages = takenNumber(kCheckedBoxes[1]))
        c.thermo_filter = kv::common::toInteger(*stages);
    if (const auto stages = takenNumber(kCheckedBoxes[2]))
        c.analog_filter = kv::common::toInteger(*stages);
    c.add_engine_inertia = boxValue(chkCilindrada);
    c.correction_norm = cmbCorrection->currentText();
    if (const auto factor = takenNumber(kCheckedBoxes[3]))
        c.fixed_factor = kv::common::toSingle(*factor);
    c.frame_checksum = boxValue(chkChecksum);
    c.disable_feedback = boxValue(chkDisableFeedback);
    c.enable_inverted = boxValue(chkInverted);
    c.rec_interpolation = boxValue(chkInterpolacion);
    c.recalculate_ratio = boxValue(chkRecalculateRatio);
    c.record_weather = boxValue(chkRecordWeather);
    // This reads the text that clampPostCount already corrected above.
    c.post_count = readInteger(txtPostCount->text());
    c.auto_rpm_threshold = readLong(txtAutomaticStopThreshold->text());

    const i16 internal = boxValue(chkShowInternalChannels);
    // The channel list is reprocessed only when the setting changed, with the new value already
    // set.
    if (internal != c.show_internal_channels) {
        c.show_internal_channels = internal;
        link_.ProcessAvailableChannels(link_.state.identity.device_channels);
    }
    c.show_internal_channels = internal;
}

// Order matters: applyFields and the fixed-factor handler use the entries by index, 0 to 3. Each
// entry gives the box, the name shown in a refusal, and the store section and key whose range the
// box holds to.
const std::array<frmConfiguration::CheckedBox, 4> frmConfiguration::kCheckedBoxes = {{
    {&frmConfiguration::txtRPMstep, "RPM Step (key)", "PID", "rpm_step"},
    {&frmConfiguration::txtThermoFilter, "Thermocouple Input Filtering", "filter", "ThermoFilter"},
    {&frmConfiguration::txtAnalogFilter, "Analog Input Filtering", "filter", "AnalogFilter"},
    {&frmConfiguration::txtFixed, "The fixed correction factor", "menu", "fixed_factor"},
}};

void frmConfiguration::connectFieldChecks()
{
    // Each check runs as its box is left, and not at all while cargando is set.
    const auto onValidate = [this](QLineEdit *field, auto handler) {
        connect(field, &QLineEdit::editingFinished, this, [this, handler] {
            if (!cargando)
                handler();
        });
    };
    onValidate(txtFiltroA, [this] { txtFiltroA_Validate(); });
    // A filter the box shows as 2 (a 1 in force) is chosen by typing 2.
    connect(txtFiltroA, &QLineEdit::textEdited, this,
            [this] { txtFiltroA->setProperty("typed", true); });
    // Offset Y is held to 10 to 100 and the maximum speed to 10 to 500.
    onValidate(txtOffsetY, [this] { clampField(txtOffsetY, 10, 100); });
    onValidate(txtMaxSpeed, [this] { clampField(txtMaxSpeed, 10, 500); });
    onValidate(txtPostCount, [this] { clampPostCount(txtPostCount); });
    // The fixed factor's box is checked as the correction is pushed.
    for (const CheckedBox &checked : kCheckedBoxes)
        if (checked.box != &frmConfiguration::txtFixed)
            onValidate(this->*checked.box, [this, &checked] { takenNumber(checked); });
    // Ticking low-pass 2 refreshes the filter and its Hz label, which depends on that box.
    connect(chkLowPass2, &QCheckBox::clicked, this, [this] { txtFiltroA_Validate(); });
}

} // namespace kv::config
