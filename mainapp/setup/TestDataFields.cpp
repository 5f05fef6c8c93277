// Tabs 0 and 1 and the record frame: name, comments, engine inertia,
// weight, ratio; copying the boxes into the settings state and the live
// test.
#include "frmTestData.h"

#include "OptionGroup.h"
#include "SetPointRules.h"

#include "mainapp/common/App.h"
#include "mainapp/common/EntryFields.h"
#include "mainapp/common/ImportedNumber.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/SettingMeanings.h"
#include "mainapp/common/Units.h"
#include "mainapp/devicelink/DeviceLink.h"
#include "mainapp/gauges/GaugesEnv.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kv::setup
{

using namespace kv::chart;
using kv::common::kMaxRpmRatio;
using kv::common::readNumber;

// Wires the data-tab controls. Typing in the name, comments, inertia or ratio box copies every box
// into the settings through CollectTestData. The onValidate handlers act on a single value when it
// is confirmed.
void frmTestData::connectDataTab()
{
    // One handler is shared by several signals. CollectTestData returns at once while cargando is
    // set, so boxes filled by the program do not write back into the settings.
    const auto collect = [this] { CollectTestData(); };
    connect(txtTestName, &QLineEdit::textChanged, this, collect);
    onValidate(txtTestName, [this] { env_.app.cfg.test_name = txtTestName->text(); });
    connect(txtComments, &QPlainTextEdit::textChanged, this, collect);
    connect(cmdComments, &QPushButton::clicked, this, [this] { cmdComments_Click(); });
    connect(cmbCC, &QComboBox::activated, this, [this] { cmbCC_Click(); });
    connect(txtInerciaEq, &QLineEdit::textChanged, this, collect);
    onValidate(txtInerciaEq, [this] { txtInerciaEq_Validate(); });
    onValidate(txtWeight, [this] { txtWeight_Validate(); });
    connect(txtRatio, &QLineEdit::textChanged, this, collect);
    onValidate(txtRatio, [this] { txtRatio_Validate(); });
    // The options are built with auto-exclusion off, so the click passes through checkOnly with
    // its index before optPinza_Click acts on it.
    for (int i = 0; i < 3; ++i)
        connect(optPinza[i], &QRadioButton::clicked, this, [this, i] {
            checkOnly(optPinza, i);
            optPinza_Click(i);
        });
    connect(chkSimulate, &QCheckBox::clicked, this, [this] { chkSimulate_Click(); });
    // A number of tests the setting does not hold (a configuration file's
    // line would be refused) is not taken: the one in force stays.
    connect(txtMax_Tests, &QLineEdit::textChanged, this, [this] {
        // A typed count is rounded before the range check. For example, "12.6" becomes 13 and is
        // stored only if the max_tests setting admits 13. Empty or non-numeric text changes
        // nothing.
        const std::optional<double> typed = kv::common::PlainNumber(txtMax_Tests->text());
        const auto range =
            kv::common::SettingMeaning(QStringLiteral("main"), QStringLiteral("max_tests"));
        if (typed && range && kv::common::InRange(*range, std::round(*typed)))
            env_.app.cfg.max_tests = kv::common::toInteger(std::round(*typed));
    });
    connect(chkCloseThrottle, &QCheckBox::clicked, this,
            [this] { env_.app.cfg.close_throttle = chkCloseThrottle->isChecked() ? 1 : 0; });
    connect(cmdEmpezar, &QPushButton::clicked, this, [this] { cmdEmpezar_Click(); });
}

// Copies the panel's boxes into the settings and the chart's test data. Weather boxes are read
// only in weather mode 0. Displacement is read only when the combo shows text. The units are
// refreshed last.
void frmTestData::CollectTestData()
{
    if (cargando)
        return;
    kv::common::App &app = env_.app;
    kv::common::SettingsState &c = app.cfg;
    // The boxes hold display units only while the values are typed; the
    // other sources wrote them as they read them.
    if (env_.state.weathermode == 0) {
        c.temperature = kv::common::TemperatureFromDisplay(app, readNumber(txtTemp->text()));
        c.humidity = kv::common::readSingle(txtHumedad->text());
        c.pressure = kv::common::PressureFromDisplay(app, readNumber(txtPresion->text()));
    }
    ShowCorrectionFactor();
    c.test_name = txtTestName->text();
    c.test_comment = CommentToStored(txtComments->toPlainText());
    env_.state.panel_weight = kv::common::readSingle(txtWeight->text());
    // No displacement chosen or typed: the one in force stays.
    if (!cmbCC->currentText().trimmed().isEmpty())
        c.engine_cc = kv::common::readInteger(cmbCC->currentText());
    c.engine_inertia = kv::common::readSingle(txtInerciaEq->text());
    c.clear_comment = chkClear->isChecked() ? 1 : 0;
    // With no chart, only the settings change. With a chart, the ratio and total inertia are
    // written with the selection set to -1, and the previous selection is put back afterwards.
    if (KVView38 *chart = app.chart) {
        const std::int16_t was = chart->testsel();
        chart->setTestsel(-1);
        chart->setTest(TD_Ratio, c.rpm_ratio);
        // Total inertia is roller inertia combined with engine inertia through AddIfEnabled and
        // the add_engine_inertia flag. SendTotalInertia writes the same value.
        chart->setTest(TD_Inertia,
                       kv::common::AddIfEnabled(c.roller_inertia, c.engine_inertia,
                                                c.add_engine_inertia));
        chart->setTestsel(was);
    }
    // Runs after every settings field above is written, so the units it updates see the new
    // values.
    kv::common::UpdateUnits(app);
}

// Writes only the total inertia to the chart, using the same formula as CollectTestData. It leaves
// the ratio and the weather alone.
void frmTestData::SendTotalInertia()
{
    const kv::common::SettingsState &c = env_.app.cfg;
    if (KVView38 *chart = env_.app.chart) {
        chart->setTestsel(-1);
        chart->setTest(TD_Inertia, kv::common::AddIfEnabled(c.roller_inertia, c.engine_inertia,
                                                             c.add_engine_inertia));
    }
}

// The chosen displacement fills the inertia box from the EquivalentInertia table. The box is then
// read back, so engine_inertia holds exactly what the box shows before the total is sent.
void frmTestData::cmbCC_Click()
{
    kv::common::SettingsState &c = env_.app.cfg;
    c.engine_cc = kv::common::readInteger(cmbCC->currentText());
    txtInerciaEq->setText(env_.app.inertia.EquivalentInertia(c.engine_cc).trimmed());
    c.engine_inertia = kv::common::readSingle(txtInerciaEq->text());
    SendTotalInertia();
}

void frmTestData::txtInerciaEq_Validate()
{
    kv::common::SettingsState &c = env_.app.cfg;
    c.engine_inertia = kv::common::readSingle(txtInerciaEq->text());
    SendTotalInertia();
    // The box is rewritten from the stored value, so it shows what readSingle actually took.
    txtInerciaEq->setText(kv::common::plainSingle(c.engine_inertia));
}

void frmTestData::txtWeight_Validate()
{
    float &weight = env_.state.panel_weight;
    weight = kv::common::readSingle(txtWeight->text());
    // Only the box is rounded, by RoundToStep to a 0.1 step. panel_weight keeps the value as
    // typed.
    txtWeight->setText(kv::common::plainSingle(kv::common::RoundToStep(weight, 0.1f)));
}

// A typed ratio is capped at kMaxRpmRatio. A non-zero ratio goes to the controller. Zero is set
// directly with SetRpmRatio. The box then shows rpm_ratio to three decimals, and option 1 (fixed
// ratio) or option 0 is selected from it.
void frmTestData::txtRatio_Validate()
{
    // The ratio in force changes only as the controller is sent it; a
    // refused one leaves the box showing the one in force.
    const float typed = std::min(kv::common::readSingle(txtRatio->text()), kMaxRpmRatio);
    if (typed != 0)
        send(CTRL_RATIO, typed);
    else
        kv::common::SetRpmRatio(env_.app, 0);
    const float ratio = env_.app.cfg.rpm_ratio;
    txtRatio->setText(kv::common::FormatNum(ratio, 3));
    const int pinza = ratio != 0 ? 1 : 0;
    // optPinza_Click runs only when selectOption returns true.
    if (selectOption(optPinza, pinza))
        optPinza_Click(pinza);
}

// Ignored while the panel is hidden. Index 0 sets useclamp to -1 and locks the ratio box. Index 1
// unlocks and focuses it. Index 2 turns off gauges_only and runs the close-gauges and ratio-tool
// hooks.
void frmTestData::optPinza_Click(int index)
{
    if (!isVisible())
        return;
    kv::common::SettingsState &c = env_.app.cfg;
    switch (index) {
    case 0:
        c.useclamp = -1;
        kv::common::LockControl(txtRatio, true);
        break;
    case 1:
        c.useclamp = 0;
        kv::common::LockControl(txtRatio, false);
        txtRatio->setFocus();
        break;
    case 2:
        c.useclamp = 0;
        env_.gauges.gauges_only = false;
        kv::common::runHook(env_.hooks.CloseGaugesWindow);
        kv::common::runHook(env_.hooks.ShowRatioTool);
        break;
    default:
        break;
    }
}

void frmTestData::chkSimulate_Click()
{
    env_.app.cfg.simulate_rpm = chkSimulate->isChecked() ? 1 : 0;
    kv::common::runHook(env_.hooks.Interchange_RPM_Controls);
}

void frmTestData::cmdComments_Click()
{
    QString text = txtComments->toPlainText();
    // The hook edits the text in place. The box changes only when the hook exists and returns
    // true.
    if (env_.hooks.EditComments && env_.hooks.EditComments(text))
        txtComments->setPlainText(text);
}

// ValidateFocused runs first, so a value still being typed is checked before the start. Hook
// argument 0 is the start button.
void frmTestData::cmdEmpezar_Click()
{
    // A value refused as it is entered cancels the start.
    if (!ValidateFocused())
        return;
    if (env_.hooks.ButtonPressed)
        env_.hooks.ButtonPressed(0);
}

// A measured ratio is sent only while option 0 is checked. The label shows the measured ratio, or
// the ratio in force when the measurement reads 0.
void frmTestData::RatioMeasurement()
{
    if (!env_.app.chart)
        return;
    const float measured = env_.link.SteadyRatio();
    // No measurement yet: the ratio in force stays, in the program and in
    // the controller, and shows.
    if (optPinza[0]->isChecked() && measured != 0) {
        // The object returned by sentBy is held to the end of the block, so it spans the send
        // below.
        const auto by = env_.link.sentBy(kv::devicelink::Sender::Ratio);
        send(CTRL_RATIO, measured);
    }
    const float shown = measured != 0 ? measured : env_.app.cfg.rpm_ratio;
    lblCalcRatio->setText(kv::common::FormatNum(shown, 3));
}

} // namespace kv::setup
