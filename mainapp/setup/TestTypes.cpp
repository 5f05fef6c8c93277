// Tab 3: the test type of the next run with its set points, sent to the
// controller as they change, and the automatic start and stop.
#include "frmTestData.h"

#include "BoxColour.h"
#include "OptionGroup.h"
#include "PanelText.h"
#include "SetPointRules.h"

#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Units.h"
#include "mainapp/devicelink/DeviceLink.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace kv::setup
{

using namespace kv::chart;
using kv::common::readNumber;
using kv::devicelink::kNoValue;

namespace
{

// The order is the index of each optTestType option and of test_type_mode. The assertion ties the
// last entry to the common step test mode, so reordering breaks the build rather than the panel.
enum Type { Inertial, Steady, Ramp, Road, Brake, Sequencer, StepTest };
static_assert(StepTest == kv::common::kStepTestMode);

// Why the step test is not offered, and where the operator sets what it needs.
QString stepTestNeedsRecTime(const kv::common::App &app)
{
    // Each text falls back to its English default when no translation is found. The same
    // placeholder %1 fills both the test name and the tab name.
    const QString step = textOr(app, 391, "Step Test");
    return QStringLiteral("%1 needs a %2 above 0 seconds. Set it in the %3 (Options menu, "
                          "Ctrl+P): press Ctrl+F1 there, then open its %1 tab.")
        .arg(step, textOr(app, 396, "Recording Time"), textOr(app, 272, "PID Monitor"));
}

QString numberText(double v)
{
    return kv::common::plainDouble(v);
}

} // namespace

// The test type options call selectTestType, which checks the chosen one and applies it. Each set
// point box goes through onValidate, so its handler runs when editing finishes and can refuse the
// value.
void frmTestData::connectTypeTab()
{
    for (int i = 0; i < 7; ++i)
        connect(optTestType[i], &QRadioButton::clicked, this, [this, i] { selectTestType(i); });
    for (int i = 0; i < 3; ++i)
        connect(optStopMode[i], &QRadioButton::clicked, this, [this, i] {
            checkOnly(optStopMode, i);
            optStopMode_Click(i);
        });
    connect(cmdRoad, &QPushButton::clicked, this, [this] {
        if (env_.app.cfg.enable_road_simulation != 0)
            kv::common::runHook(env_.hooks.ShowRoadSimul);
    });
    connect(cmdSequencer, &QPushButton::clicked, this,
            [this] { kv::common::runHook(env_.hooks.ShowSequencer); });
    connect(chkSteadyInertia, &QCheckBox::clicked, this, [this] {
        env_.app.cfg.steady_inertia_on = chkSteadyInertia->isChecked() ? 1 : 0;
    });
    connect(chkBrake, &QCheckBox::clicked, this,
            [this] { env_.app.cfg.brake_end_of_test = chkBrake->isChecked() ? 1 : 0; });
    connect(chkInicioAuto, &QCheckBox::clicked, this, [this] { chkInicioAuto_Click(); });
    connect(chkParadaAuto, &QCheckBox::clicked, this, [this] { chkParadaAuto_Click(); });
    connect(cmbAutoMode, &QComboBox::activated, this, [this] { cmbAutoMode_Click(); });
    onValidate(txtSteady, [this] { txtSteady_Validate(); });
    onValidate(txtTargetSpeed, [this] { txtTargetSpeed_Validate(); });
    onValidate(txtRAMP_RPM_ini, [this] { txtRAMP_RPM_ini_Validate(); });
    onValidate(txtRAMP_RPM_end, [this] { txtRAMP_RPM_end_Validate(); });
    onValidate(txtRampTime, [this] { txtRampTime_Validate(); });
    onValidate(txtRAMP, [this] { txtRAMP_Validate(); });
    onValidate(txtDecel, [this] { txtDecel_Validate(); });
    onValidate(txtStepMinRPM, [this] { txtStepMinRPM_Validate(); });
    onValidate(txtStepMaxRPM, [this] { txtStepMaxRPM_Validate(); });
    onValidate(txtStepRPM, [this] { txtStepRPM_Validate(); });
    onValidate(txtRPMini, [this] { txtRPMini_Validate(); });
    onValidate(txtRPMend, [this] { txtRPMend_Validate(); });
}

void frmTestData::selectTestType(int index)
{
    checkOnly(optTestType, index);
    optTestType_Click(index);
}

// Only the frame of the chosen type shows. The stop frame is shared by the inertial, ramp and step
// types.
void frmTestData::showTypeFrames(int index)
{
    fraSSvalues->setVisible(index == Inertial);
    fraSteady->setVisible(index == Steady);
    fraRamp->setVisible(index == Ramp);
    fraStop->setVisible(index == Inertial || index == Ramp || index == StepTest);
    fraSequencer->setVisible(index == Sequencer);
    fraStep->setVisible(index == StepTest);
}

// The frames switch even while loading. Only outside loading does the choice reach the settings,
// the chart and the controller.
void frmTestData::optTestType_Click(int index)
{
    showTypeFrames(index);
    if (cargando)
        return;
    kv::common::SettingsState &c = env_.app.cfg;
    c.test_type_mode = index;
    if (KVView38 *chart = env_.app.chart) {
        // The chart's selected test is set to -1 while the mode and device are written, then put
        // back as it was, so the operator's selection survives.
        const std::int16_t was = chart->testsel();
        chart->setTestsel(-1);
        chart->setTest(TD_Test_Mode, index);
        chart->setTest(TD_KVx_device, c.device_model);
        chart->setTestsel(was);
    }
    SyncRampStopFields();
    // The road window's button stands beside the road option.
    cmdRoad->setEnabled(index == Road && c.enable_road_simulation != 0);
    cmdSequencer->setEnabled(index == Sequencer);
    // The sequencer flag is cleared for every type and raised to -1 only when the sequencer is
    // chosen.
    std::int16_t &sequencer = env_.link.state.run.test_sequencer;
    sequencer = 0;
    switch (index) {
    case Inertial:
        send(CTRL_MODE, 0);
        ApplyRampSettings();
        break;
    case Steady:
        sendBox(CTRL_PID_REF, txtSteady);
        send(CTRL_MODE, 1);
        break;
    // The start and the maximum are sent first, then the rate is checked against them. The maximum
    // is sent only when the controller had reported one.
    case Ramp:
        sendBox(CTRL_MIN_RPM, txtRAMP_RPM_ini);
        if (ramp_max_rpm > kNoValue)
            send(CTRL_MAX_RPM, ramp_max_rpm);
        txtRAMP_Validate();
        // The controller holds the ramp's start; the run switches to mode 2.
        send(CTRL_MODE, 1);
        ApplyRampSettings();
        break;
    case Road:
        if (c.enable_road_simulation != 0)
            send(CTRL_MODE, 3);
        break;
    case Brake:
        send(CTRL_MODE, 4);
        break;
    case Sequencer:
        sequencer = -1;
        break;
    case StepTest:
        ResetStepTarget();
        break;
    default:
        break;
    }
}

// The step test begins at its minimum speed. The speed goes to the hook and as the PID reference,
// and the controller is put in mode 1.
void frmTestData::ResetStepTarget()
{
    const float target = env_.state.step.step_min_rpm;
    if (env_.hooks.SetStepTarget)
        env_.hooks.SetStepTarget(target);
    send(CTRL_PID_REF, target);
    send(CTRL_MODE, 1);
}

// Fills the type tab from the controller's parameters and the settings, then enables the options
// this device model can run. The last step may send the stored type to the controller.
void frmTestData::LoadTestTypeFields()
{
    kv::common::App &app = env_.app;
    const kv::common::SettingsState &c = app.cfg;
    const kv::devicelink::DeviceLink &link = env_.link;
    chkSteadyInertia->setChecked(c.steady_inertia_on != 0);
    txtSteady->setText(ParamText(link.ReadParam(CTRL_PID_REF)));
    lblKmh->setText(app.units.speed_label);
    txtRAMP_RPM_ini->setText(ParamText(link.ReadParam(CTRL_MIN_RPM)));
    ramp_max_rpm = link.ReadParam(CTRL_MAX_RPM);
    // The box shows the maximum less the automatic threshold. For example, a maximum of 8000 with
    // a threshold of 500 shows 7500. With no maximum held the box stays empty.
    txtRAMP_RPM_end->setText(ramp_max_rpm > kNoValue
                                 ? ParamText(ramp_max_rpm - float(c.auto_rpm_threshold))
                                 : QString());
    txtRAMP->setText(ParamText(link.ReadParam(CTRL_RAMP_RATE)));
    txtRampTime->setText(kv::common::plainSingle(c.ramp_time));
    txtDecel->setText(kv::common::plainInt(c.decel_rate));
    ShowDecelRate();
    // An empty or zero steady target takes the ramp start as its default.
    if (readNumber(txtSteady->text()) == 0)
        txtSteady->setText(txtRAMP_RPM_ini->text());
    lblSequencerFile->setText(env_.state.seq_file_name);
    txtStepMinRPM->setText(kv::common::FormatNum(env_.state.step.step_min_rpm, 1));
    txtStepMaxRPM->setText(kv::common::FormatNum(env_.state.step.step_max_rpm, 1));
    txtStepRPM->setText(kv::common::FormatNum(env_.state.step.step_rpm_step, 1));

    const int model = c.device_model;
    const bool modern = model >= 4;
    const bool road = c.enable_road_simulation != 0;
    // A type runs when the device model is at least the model that TestTypeModel needs for that
    // type.
    const auto runs = [model](Type type) { return model >= kv::common::TestTypeModel(type); };
    optTestType[Steady]->setEnabled(runs(Steady));
    optTestType[Ramp]->setEnabled(runs(Ramp));
    optTestType[Road]->setEnabled(runs(Road) && road);
    cmdRoad->setEnabled(runs(Road) && road);
    optTestType[Brake]->setEnabled(runs(Brake));
    optTestType[Sequencer]->setEnabled(runs(Sequencer));
    chkBrake->setEnabled(modern);
    cmdSequencer->setEnabled(runs(Sequencer));
    OfferStepTest();
    chkSteadyInertia->setEnabled(modern);
    SendTypeSetPoints();
}

// Runs only when the link is up. The stored mode is clamped to the seven options, so an
// out-of-range value selects the nearest option.
void frmTestData::SendTypeSetPoints()
{
    // A type this controller cannot run stays chosen: the start refuses it.
    if (linkUp())
        selectTestType(std::clamp<int>(env_.app.cfg.test_type_mode, 0, 6));
}

// The step test needs a model of 4 or more and a recording time above 0. The tooltip explains what
// is missing only when the model is high enough.
void frmTestData::OfferStepTest()
{
    const bool modern = env_.app.cfg.device_model >= 4;
    const bool recTimeSet = env_.state.step.step_rec_time > 0;
    optTestType[StepTest]->setEnabled(modern && recTimeSet);
    optTestType[StepTest]->setToolTip(modern && !recTimeSet ? stepTestNeedsRecTime(env_.app)
                                                            : QString());
}

// Each control is set from the settings and then its click handler is called by hand, so the
// enables and the stored values follow exactly as they would after a user click.
void frmTestData::LoadAutoStartStop()
{
    const kv::common::SettingsState &c = env_.app.cfg;
    chkInicioAuto->setChecked(c.automatic_start != 0);
    chkInicioAuto_Click();
    chkParadaAuto->setChecked(c.automatic_stop != 0);
    chkParadaAuto_Click();
    const int stop = std::clamp<int>(c.stopmode, 0, 2);
    checkOnly(optStopMode, stop);
    optStopMode_Click(stop);
    // The reversed stop option and its picture are hidden unless inverted running is enabled.
    optStopMode[kReversedStop]->setVisible(c.enable_inverted != 0);
    imgStop[kReversedStop]->setVisible(c.enable_inverted != 0);
    txtRampTime_Validate();
    cmbAutoMode->setCurrentIndex(std::clamp<int>(c.automode, 0, 1));
    cmbAutoMode_Click();
    txtRPMini->setText(kv::common::plainInt(c.auto_rpm_start));
    txtRPMend->setText(kv::common::plainInt(c.auto_rpm_stop));
}

void frmTestData::setRampRate(double rate)
{
    txtRAMP->setText(numberText(rate));
}

// The ramp time is raised to at least 1 second in every mode. The rest applies only while the ramp
// option is checked.
void frmTestData::ApplyRampSettings()
{
    kv::common::SettingsState &c = env_.app.cfg;
    if (c.ramp_time < 1)
        c.ramp_time = 1;
    if (!optTestType[Ramp]->isChecked())
        return;
    const std::optional<double> start = BoxNumber(txtRAMP_RPM_ini->text());
    const std::optional<double> end = BoxNumber(txtRAMP_RPM_end->text());
    // A limit the controller does not hold gives no ramp to send.
    if (!start || !end)
        return;
    // RampRate gets the stop mode as well as the limits, so the rate can differ between stop
    // modes. Stop modes 0 and 1 start the PID at the ramp's start, and the reversed stop starts it
    // at the end.
    setRampRate(RampRate(*start, *end, c.ramp_time, c.stopmode));
    if (c.stopmode == 0 || c.stopmode == 1)
        send(CTRL_PID_REF, static_cast<float>(*start));
    else if (c.stopmode == kReversedStop)
        send(CTRL_PID_REF, static_cast<float>(*end));
    ShowDecelRate();
    sendBox(CTRL_RAMP_RATE, txtRAMP);
}

// Steady reloads the start and stop settings. Ramp copies the ramp end into the automatic stop
// speed, sends both limits, and forces the automatic mode to index 1 before reloading, so the
// combo shows that entry.
void frmTestData::SyncRampStopFields()
{
    kv::common::SettingsState &c = env_.app.cfg;
    if (c.test_type_mode == Steady) {
        LoadAutoStartStop();
        if (optPinza[1]->isChecked())
            optPinza_Click(1);
    } else if (c.test_type_mode == Ramp) {
        if (const std::optional<double> end = BoxNumber(txtRAMP_RPM_end->text())) {
            txtRPMend->setText(numberText(*end));
            txtRPMend_Validate();
        }
        if (optPinza[1]->isChecked())
            optPinza_Click(1);
        sendBox(CTRL_MIN_RPM, txtRAMP_RPM_ini);
        if (ramp_max_rpm > kNoValue)
            send(CTRL_MAX_RPM, ramp_max_rpm);
        c.automode = 1;
        LoadAutoStartStop();
    }
}

// A decel rate stored as nonzero shows in white. Zero shows the negated ramp rate in grey: a rate
// of 250 shows as -250, and an empty rate shows an empty box.
void frmTestData::ShowDecelRate()
{
    const std::int16_t decel = env_.app.cfg.decel_rate;
    if (decel != 0) {
        txtDecel->setText(kv::common::plainInt(decel));
        setBoxColour(txtDecel, kWhite);
        return;
    }
    const std::optional<double> rate = BoxNumber(txtRAMP->text());
    txtDecel->setText(rate ? numberText(-*rate) : QString());
    setBoxColour(txtDecel, kLightGrey);
}

// An empty or non-numeric box passes without a check. When refused, the box shows the controller's
// kept value less the offset, and false comes back. When accepted, the number is rounded to the
// nearest integer: 1234.6 becomes 1235.
bool frmTestData::TakeSetPoint(QLineEdit *box, std::int16_t key, const QString &name, double offset)
{
    if (!BoxNumber(box->text()))
        return true;
    const float kept = env_.link.ReadParam(key);
    if (!taken(box, SetPointRefusal(key, box->text(), offset),
               kept > kNoValue ? ParamText(float(kept - offset)) : QString(), name))
        return false;
    box->setText(numberText(std::nearbyint(readNumber(box->text()))));
    return true;
}

// An empty reason means the value is accepted. Otherwise the kept text goes back into the box and
// the refusal message names the field and its reason.
bool frmTestData::taken(QLineEdit *box, const QString &why, const QString &kept,
                        const QString &name)
{
    if (why.isEmpty())
        return true;
    box->setText(kept);
    refuse(name + QStringLiteral(": ") + why + QLatin1Char('.'));
    return false;
}

// While loading, the value counts as taken without a check and nothing is sent.
void frmTestData::txtSteady_Validate()
{
    kv::common::App &app = env_.app;
    // A refused target shows the kept one, and the speed follows it.
    const bool taken =
        cargando || TakeSetPoint(txtSteady, CTRL_PID_REF, textOr(app, 365, "Target RPM"));
    ShowTargetSpeed();
    if (!cargando && taken)
        sendBox(CTRL_PID_REF, txtSteady);
}

// Nothing changes unless the target box holds a number. TargetSpeed may have no result, and then
// the speed box is cleared.
void frmTestData::ShowTargetSpeed()
{
    kv::common::App &app = env_.app;
    const kv::common::SettingsState &c = app.cfg;
    if (const std::optional<double> target = BoxNumber(txtSteady->text())) {
        const float k = kv::common::RollerSpeedFactor(app, c.vehicle_dyno, c.roller_diameter);
        const std::optional<double> speed = TargetSpeed(k, *target, c.rpm_ratio);
        txtTargetSpeed->setText(speed ? numberText(*speed) : QString());
    }
}

// The speed converts back to a target as speed divided by k times the ratio. For example, a speed
// of 50 with k of 0.01 and a ratio of 2 gives 10000. A k of 0 or less writes "0".
void frmTestData::txtTargetSpeed_Validate()
{
    // Left unchanged, the speed shown for the target sends nothing: read
    // back, its rounding would move the target.
    if (!txtTargetSpeed->isModified())
        return;
    txtTargetSpeed->setModified(false);
    const kv::common::SettingsState &c = env_.app.cfg;
    // A speed is no engine speed until the ratio is known.
    if (c.rpm_ratio == 0) {
        if (txtTargetSpeed->text().trimmed().isEmpty())
            return;
        txtTargetSpeed->clear();
        refuse(QStringLiteral("Target Speed: the ratio is not known yet; type the target in "
                              "RPM."));
        return;
    }
    const float k = kv::common::SpeedPerRpm(env_.app, c.roller_diameter);
    const double speed = readNumber(txtTargetSpeed->text());
    txtSteady->setText(k > 0 ? kv::common::plainSingle(float(speed / k * c.rpm_ratio))
                             : QStringLiteral("0"));
    if (!cargando)
        txtSteady_Validate();
}

// An accepted start updates the stop fields and then checks the rate against the new start.
void frmTestData::txtRAMP_RPM_ini_Validate()
{
    if (cargando || !TakeSetPoint(txtRAMP_RPM_ini, CTRL_MIN_RPM, textOr(env_.app, 241, "Min RPM")))
        return;
    SyncRampStopFields();
    txtRAMP_Validate();
}

// The box shows the maximum less the threshold, so the threshold is added back. For example, a
// typed 7500 with a threshold of 500 gives ramp_max_rpm 8000. An empty box leaves ramp_max_rpm at
// kNoValue, and nothing is sent.
void frmTestData::txtRAMP_RPM_end_Validate()
{
    const double threshold = env_.app.cfg.auto_rpm_threshold;
    if (cargando ||
        !TakeSetPoint(txtRAMP_RPM_end, CTRL_MAX_RPM, textOr(env_.app, 242, "Max RPM"), threshold))
        return;
    const std::optional<double> end = BoxNumber(txtRAMP_RPM_end->text());
    ramp_max_rpm = end ? float(*end + threshold) : kNoValue;
    SyncRampStopFields();
    if (ramp_max_rpm > kNoValue)
        send(CTRL_MAX_RPM, ramp_max_rpm);
}

// The rate is first set as floor((end - start) / time). For example, 2000 to 8000 over 7 seconds
// gives floor(857.1), which is 857. ApplyRampSettings then sets the rate again through RampRate
// while the ramp option is checked.
void frmTestData::txtRampTime_Validate()
{
    if (cargando)
        return;
    kv::common::SettingsState &c = env_.app.cfg;
    if (readNumber(txtRampTime->text()) < 1)
        txtRampTime->setText(QStringLiteral("1"));
    c.ramp_time = kv::common::readSingle(txtRampTime->text());
    const std::optional<double> start = BoxNumber(txtRAMP_RPM_ini->text());
    const std::optional<double> end = BoxNumber(txtRAMP_RPM_end->text());
    if (start && end)
        setRampRate(std::floor((*end - *start) / c.ramp_time));
    ApplyRampSettings();
}

// LimitRampRate may change the typed rate, and the box then shows the limited value. The time is
// recomputed from it and stored from its one-decimal text, so the box and the settings agree.
void frmTestData::txtRAMP_Validate()
{
    if (cargando || !TakeSetPoint(txtRAMP, CTRL_RAMP_RATE, textOr(env_.app, 286, "Acceleration")))
        return;
    const std::optional<double> typed = BoxNumber(txtRAMP->text());
    const std::optional<double> start = BoxNumber(txtRAMP_RPM_ini->text());
    const std::optional<double> end = BoxNumber(txtRAMP_RPM_end->text());
    if (!typed || !start || !end)
        return;
    const double rate = LimitRampRate(*typed);
    if (rate != *typed)
        setRampRate(rate);
    txtRampTime->setText(kv::common::FormatNum(RampTime(*start, *end, rate), 1));
    env_.app.cfg.ramp_time = kv::common::readSingle(txtRampTime->text());
    ApplyRampSettings();
}

// A typed zero falls back to showing the negated ramp rate in grey.
void frmTestData::txtDecel_Validate()
{
    std::int16_t &decel = env_.app.cfg.decel_rate;
    decel = kv::common::readInteger(txtDecel->text());
    if (decel != 0)
        setBoxColour(txtDecel, kWhite);
    else
        ShowDecelRate();
}

// A new minimum is also the step test's starting target, so it is sent at once. A new maximum is
// only stored.
void frmTestData::txtStepMinRPM_Validate()
{
    if (TakeStepSpeed(txtStepMinRPM, true, textOr(env_.app, 241, "Min RPM")))
        ResetStepTarget();
}

void frmTestData::txtStepMaxRPM_Validate()
{
    TakeStepSpeed(txtStepMaxRPM, false, textOr(env_.app, 242, "Max RPM"));
}

// StepSpeedRefusal checks the typed value against the other limit. A refusal puts back the kept
// speed with one decimal. An accepted value is stored as an integer.
bool frmTestData::TakeStepSpeed(QLineEdit *box, bool lowest, const QString &name)
{
    kv::devicelink::StepTestSettings &s = env_.state.step;
    std::int16_t &kept = lowest ? s.step_min_rpm : s.step_max_rpm;
    if (!taken(box, kv::devicelink::StepSpeedRefusal(s, lowest, box->text()),
               kv::common::FormatNum(kept, 1), name))
        return false;
    kept = kv::common::toInteger(readNumber(box->text()));
    return true;
}

// LimitStepRpm may change the typed value, and the box shows what is stored.
void frmTestData::txtStepRPM_Validate()
{
    const double typed = readNumber(txtStepRPM->text());
    const double step = LimitStepRpm(typed);
    if (step != typed)
        txtStepRPM->setText(numberText(step));
    env_.state.step.step_rpm_step = kv::common::toInteger(step);
}

void frmTestData::chkInicioAuto_Click()
{
    txtRPMini->setEnabled(chkInicioAuto->isChecked());
    env_.app.cfg.automatic_start = chkInicioAuto->isChecked() ? 1 : 0;
}

// The stop mode options stay enabled for the ramp type even when the automatic stop is off.
void frmTestData::chkParadaAuto_Click()
{
    kv::common::SettingsState &c = env_.app.cfg;
    const bool on = chkParadaAuto->isChecked();
    txtRPMend->setEnabled(on);
    for (QRadioButton *o : optStopMode)
        o->setEnabled(on || c.test_type_mode == Ramp);
    c.automatic_stop = on ? 1 : 0;
}

// The speed unit applies only to entry 0 on a vehicle dyno. An empty combo gives index -1, which
// is stored as 0.
void frmTestData::cmbAutoMode_Click()
{
    kv::common::App &app = env_.app;
    const int index = cmbAutoMode->currentIndex();
    const QString unit = index == 0 && app.cfg.vehicle_dyno != 0 ? app.units.speed_label
                                                                 : QStringLiteral("RPM");
    lblAuto[0]->setText(unit);
    lblAuto[1]->setText(unit);
    app.cfg.automode = static_cast<std::int16_t>(std::max(index, 0));
}

// A start of 0, including text that does not read as a number, becomes 6000.
void frmTestData::txtRPMini_Validate()
{
    std::int32_t &start = env_.app.cfg.auto_rpm_start;
    start = kv::common::readLong(txtRPMini->text());
    if (start == 0) {
        start = 6000;
        txtRPMini->setText(kv::common::plainInt(start));
    }
}

// A stop of 0 becomes 1.5 times the previous stop: 4000 becomes 6000. The ramp maximum then
// follows as the stop plus the threshold.
void frmTestData::txtRPMend_Validate()
{
    kv::common::SettingsState &c = env_.app.cfg;
    const std::int32_t typed = kv::common::readLong(txtRPMend->text());
    c.auto_rpm_stop = typed != 0 ? typed : kv::common::toLong(1.5 * c.auto_rpm_stop);
    if (typed == 0)
        txtRPMend->setText(kv::common::plainInt(c.auto_rpm_stop));
    ramp_max_rpm = float(c.auto_rpm_stop + c.auto_rpm_threshold);
}

// Changing the stop mode can change which limit starts the PID and the rate RampRate gives, so the
// ramp is applied again.
void frmTestData::optStopMode_Click(int index)
{
    env_.app.cfg.stopmode = index;
    ApplyRampSettings();
}

} // namespace kv::setup
