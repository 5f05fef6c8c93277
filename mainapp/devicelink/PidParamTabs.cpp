/*
 * Builds a three-tab panel that shows and edits the controller's PID parameters and the step
 * test's settings. A static table, kFields, ties each parameter edit to its protocol key, display
 * form, step size and decimals, and fieldOf and fieldOfKey look rows up by edit or by key.
 * Incoming values arrive through Update, which writes them into the matching widget with cargando
 * set, so the handlers and Validate's send path do not echo them back. Edits leave through
 * Validate on focus loss, or through PageStep and WheelStep, and reach the link via sendHeld,
 * which shows either the sent value or the kept one. The mode buttons, option boxes and PWM combo
 * send directly; the option boxes and the PWM combo share options_word, where bits 1, 3 and 5 are
 * the options and bits 8 and up hold the PWM factor.
 */
#include "PidParamTabs.h"

#include "DeviceLink.h"

#include "mainapp/common/App.h"
#include "mainapp/common/DynoProfiles.h"
#include "mainapp/common/EntryFields.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/ParamHold.h"
#include "mainapp/common/SettingMeanings.h"
#include "mainapp/common/Translate.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace kv::devicelink
{

using namespace kv::chart;
using kv::common::FormatNum;
using kv::common::readNumber;

namespace
{

// How Update shows a value.
enum class Show { None, Whole, Dec1, Dec2, Dec3, Ramp, Plain };

// A marker, not a step: StepOf replaces it with cfg.pid_rpm_step, so the set-point and limit
// fields step by the user's chosen RPM step.
constexpr double kRpmStep = -1; // the shared pid_rpm_step
const QColor kConnectedBack(255, 255, 255);
const QColor kDisconnectedBack(224, 224, 224);
// The 15-bit options mask with bits 8 and 9 (0x0300) cleared; pwmChosen keeps every other bit and
// writes the PWM factor into those two.
constexpr std::int32_t kPwmBitsCleared = 0x7CFF;
// The options word keeps to its key's 15 bits.
constexpr std::int32_t kOptionsMask = 0x7FFF;
// Floor for the RPM step when it is changed by keys or wheel: a stepped value of 42 is kept as
// 100.
constexpr int kMinRpmStep = 100;
// Lowest step-test filter Validate accepts; lower typed values are raised to it.
constexpr int kMinStepFilter = int(kStepFilterRange.least);

double wholePart(double v)
{
    // Rounds toward negative infinity, so -0.5 gives -1, not 0.
    return std::floor(v);
}

QString wholeText(double v)
{
    return FormatNum(wholePart(v), 0);
}

// The decimals a form writes; -1 for any number.
int shownDecimals(Show show)
{
    // sendHeld also uses this, so a Whole or Ramp field goes to HeldParam with 0 decimals and Dec1
    // to Dec3 with their own count.
    switch (show) {
    case Show::Whole:
    case Show::Ramp:
        return 0;
    case Show::Dec1:
        return 1;
    case Show::Dec2:
        return 2;
    case Show::Dec3:
        return 3;
    case Show::None:
    case Show::Plain:
        break;
    }
    return -1;
}

// A value in a form; a field without one shows it plain.
QString shownText(Show show, float value)
{
    switch (show) {
    case Show::Whole:
        return wholeText(value);
    case Show::Ramp:
        // Values above 32767 are read as 16-bit two's complement: 65436 is shown as -100, while
        // 32767 stays 32767.
        return wholeText(value > 32767 ? value - 65536.0 : double(value));
    case Show::None:
    case Show::Plain:
        return kv::common::plainSingle(value);
    default:
        return FormatNum(value, shownDecimals(show));
    }
}

} // namespace

// One row of kFields. edit is a pointer to member, so the static table can name an edit and
// fieldOf resolves it against this instance with this->*. A step of kRpmStep means the shared RPM
// step; decimals is the precision PageStep and WheelStep write with.
struct PidParamTabs::Field {
    QLineEdit *PidParamTabs::*edit;
    std::int16_t key; // 0: sends nothing
    Show show;
    bool background;
    double step; // 0: no step
    int decimals;
};

namespace
{

using P = PidParamTabs;
using S = Show;

} // namespace

// Rows are searched in order. fieldOfKey skips Show::None rows, so Update never writes
// txtAirSpeedTest. The two key-0 rows are never sent by Validate; they are here so fieldOf finds
// txtRPMStep's step of 100 and txtPrescaler's form.
static const PidParamTabs::Field kFields[] = {
    {&P::txtRPM, CTRL_PID_REF, S::Whole, true, kRpmStep, 0},
    {&P::txtRAMP, CTRL_RAMP_RATE, S::Ramp, true, 100, 0},
    {&P::txtBrake, CTRL_BRAKE, S::Dec1, true, 5, 1},
    {&P::txtMINRPM, CTRL_MIN_RPM, S::Whole, true, kRpmStep, 0},
    {&P::txtMAXRPM, CTRL_MAX_RPM, S::Whole, true, kRpmStep, 0},
    {&P::txtP, CTRL_KP, S::Dec2, true, 0.1, 2},
    {&P::txtI, CTRL_TI, S::Dec2, true, 0.1, 2},
    {&P::txtD, CTRL_TD, S::Dec2, true, 0.1, 2},
    {&P::TxtPr, CTRL_KPR, S::Dec2, true, 0, 0},
    {&P::TxtIr, CTRL_TIR, S::Dec2, true, 0, 0},
    {&P::txtKda, CTRL_TDR, S::Dec2, true, 0, 0},
    {&P::txtFilter, CTRL_DERIV_TIME, S::Plain, true, 1, 0},
    {&P::txtKp_comp, CTRL_KP2, S::Dec2, true, 0, 0},
    {&P::txtBrakeOffset, CTRL_BRAKE_OFFSET, S::Dec1, true, 0, 0},
    {&P::txtApproximation, CTRL_APPROX, S::Whole, true, 0, 0},
    {&P::txtAirSpeedTest, CTRL_AIR_SPEED_TEST, S::None, false, 0, 0},
    {&P::txtConfigId, CTRL_CONFIG_ID, S::Whole, true, 0, 0},
    {&P::txtRatio, CTRL_RATIO, S::Dec3, true, 0.01, 3},
    {&P::txtTeeth, CTRL_TEETH, S::Whole, true, 0, 0},
    {&P::txtPrescaler, 0, S::Whole, false, 0, 0},
    {&P::txtRPMStep, 0, S::None, false, 100, 0},
};

PidParamTabs::PidParamTabs(kv::common::App &app, DeviceLink &link, StepTestSettings &stepTest,
                           QWidget *parent)
    : QTabWidget(parent), app_(app), link_(link), stepTest_(stepTest)
{
    setObjectName(QStringLiteral("stab"));
    buildTab0();
    buildTab1();
    buildTab2();
    // This loop must follow the build calls: it finds every QLineEdit child, gives it the numeric
    // key filter and routes its focus events to eventFilter.
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        kv::common::NumericKeyFilter::install(edit);
        edit->installEventFilter(this);
    }
}

PidParamTabs::~PidParamTabs() = default;

QLineEdit *PidParamTabs::addField(QWidget *tab, const char *name, int x, int y, int w)
{
    // The edit is parented to tab, which owns it and deletes it with the tab.
    auto *edit = new QLineEdit(tab);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(x, y, w, 20);
    return edit;
}

namespace
{

QLabel *addLabel(QWidget *parent, const QString &text, int x, int y, const char *tag = nullptr,
                 int w = 90)
{
    // Labels are 20 pixels high like the edits, so a label and an edit at the same y line up.
    auto *l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 20);
    if (tag)
        kv::common::setTag(l, QString::fromLatin1(tag));
    return l;
}

QGroupBox *addFrame(QWidget *parent, const QString &title, QRect r, const char *tag, bool bold)
{
    auto *g = new QGroupBox(title, parent);
    g->setGeometry(r);
    if (tag)
        kv::common::setTag(g, QString::fromLatin1(tag));
    if (bold) {
        QFont f = g->font();
        f.setBold(true);
        g->setFont(f);
    }
    return g;
}

} // namespace

void PidParamTabs::buildTab0()
{
    auto *tab = new QWidget(this);
    addTab(tab, QStringLiteral("PID Test"));
    QGroupBox *mode = addFrame(tab, QStringLiteral("PID Mode"), {2, 2, 190, 112}, "347", true);
    // index is both the optModo slot and the value sent as CTRL_MODE; there is no mode 3, so
    // optModo[3] stays null and Update checks for that.
    static const struct {
        int index;
        const char *caption;
        const char *tag;
    } kModes[] = {
        {0, "Idle", "340"}, {1, "Steady", "341"}, {2, "Ramp", "342"}, {4, "BRAKE", "343"}};
    int y = 18;
    for (const auto &m : kModes) {
        auto *b = new QRadioButton(QString::fromLatin1(m.caption), mode);
        b->setObjectName(QStringLiteral("optModo") + QString::number(m.index));
        kv::common::setTag(b, QString::fromLatin1(m.tag));
        b->setGeometry(6, y, 70, 20);
        optModo[std::size_t(m.index)] = b;
        const int index = m.index;
        connect(b, &QRadioButton::clicked, this, [this, index] { modeClicked(index); });
        y += 22;
    }
    // Idle is the checked mode until a mode arrives through Update.
    optModo[0]->setChecked(true);
    txtRPM = addField(mode, "txtRPM", 76, 40, 56);
    addLabel(mode, QStringLiteral("RPM"), 134, 40, nullptr, 54);
    txtRAMP = addField(mode, "txtRAMP", 76, 62, 56);
    addLabel(mode, QStringLiteral("RPM/sec"), 134, 62, nullptr, 54);
    txtBrake = addField(mode, "txtBrake", 76, 84, 56);
    addLabel(mode, QStringLiteral("%"), 134, 84, nullptr, 20);

    addLabel(tab, QStringLiteral("RPM steps (key)"), 4, 118, "439", 96);
    txtRPMStep = addField(tab, "txtRPMStep", 100, 118, 50);
    addLabel(tab, QStringLiteral("RPM"), 154, 118, nullptr, 34);

    QGroupBox *limits =
        addFrame(tab, QStringLiteral("Maxs and Mins"), {2, 140, 190, 68}, "335", false);
    addLabel(limits, QStringLiteral("Min RPM"), 4, 20);
    txtMINRPM = addField(limits, "txtMINRPM", 100, 20);
    addLabel(limits, QStringLiteral("Max RPM"), 4, 42);
    txtMAXRPM = addField(limits, "txtMAXRPM", 100, 42);

    QGroupBox *gains =
        addFrame(tab, QStringLiteral("PID Settings"), {2, 210, 190, 108}, nullptr, true);
    addLabel(gains, QStringLiteral("Kp (Gain)"), 4, 18, "447");
    txtP = addField(gains, "txtP", 100, 18);
    lblTI = addLabel(gains, QStringLiteral("Ti (Drift)"), 4, 40, "448");
    lblTI->setObjectName(QStringLiteral("lblTI"));
    txtI = addField(gains, "txtI", 100, 40);
    addLabel(gains, QStringLiteral("Overshoot"), 4, 62, "409");
    txtD = addField(gains, "txtD", 100, 62);
    addLabel(gains, QStringLiteral("(Use Pg Up and Pg Down)"), 4, 84, "508", 180);

    addLabel(tab, QStringLiteral("Ratio"), 4, 322, "139");
    txtRatio = addField(tab, "txtRatio", 104, 322);
    addLabel(tab, QStringLiteral("# of Teeth"), 4, 346, "100");
    txtTeeth = addField(tab, "txtTeeth", 104, 346);
    lblPrescaler = addLabel(tab, QStringLiteral("Prescaler"), 4, 370, "99");
    lblPrescaler->setObjectName(QStringLiteral("lblPrescaler"));
    txtPrescaler = addField(tab, "txtPrescaler", 104, 370);
    // The prescaler is only computed from the tooth count in Validate, so its box is locked and
    // greyed; it stays hidden until arrangeModel shows it for any model other than 5.
    kv::common::LockControl(txtPrescaler, true, kDisconnectedBack);
    lblPrescaler->hide();
    txtPrescaler->hide();
    lblAWDmode = addLabel(tab, QStringLiteral("KV5 mode"), 4, 394, "509");
    lblAWDmode->setObjectName(QStringLiteral("lblAWDmode"));
    cmbAWDmode = new QComboBox(tab);
    cmbAWDmode->setObjectName(QStringLiteral("cmbAWDmode"));
    cmbAWDmode->addItems(
        {QStringLiteral("Only Front"), QStringLiteral("Only Rear"), QStringLiteral("AWD")});
    cmbAWDmode->setGeometry(104, 394, 84, 22);
    lblAWDmode->hide();
    cmbAWDmode->hide();
    // The item index 0 to 2 is the value sent as CTRL_4X4_MODE; cargando keeps a change made by
    // Update from being sent.
    connect(cmbAWDmode, &QComboBox::activated, this, [this](int index) {
        if (!cargando)
            send(CTRL_4X4_MODE, float(index));
    });
}

void PidParamTabs::buildTab1()
{
    auto *tab = new QWidget(this);
    addTab(tab, QStringLiteral("Debug"));
    QGroupBox *alt =
        addFrame(tab, QStringLiteral("Alternative PID"), {2, 2, 190, 88}, nullptr, false);
    addLabel(alt, QStringLiteral("Accel Kp"), 4, 18);
    TxtPr = addField(alt, "TxtPr", 100, 18);
    addLabel(alt, QStringLiteral("Accel Ki"), 4, 40);
    TxtIr = addField(alt, "TxtIr", 100, 40);
    addLabel(alt, QStringLiteral("Kd (N/A)"), 4, 62);
    txtKda = addField(alt, "txtKda", 100, 62);

    QGroupBox *misc = addFrame(tab, QStringLiteral("Misc"), {2, 92, 190, 110}, nullptr, false);
    addLabel(misc, QStringLiteral("Deriv. Filter"), 4, 18);
    txtFilter = addField(misc, "txtFilter", 100, 18);
    addLabel(misc, QStringLiteral("AWD Kp"), 4, 40);
    txtKp_comp = addField(misc, "txtKp_comp", 100, 40);
    addLabel(misc, QStringLiteral("Brake Offset"), 4, 62, nullptr, 70);
    txtBrakeOffset = addField(misc, "txtBrakeOffset", 100, 62, 60);
    addLabel(misc, QStringLiteral("%"), 164, 62, nullptr, 20);
    addLabel(misc, QStringLiteral("Approach"), 4, 84);
    txtApproximation = addField(misc, "txtApproximation", 100, 84);

    QGroupBox *options = addFrame(tab, QStringLiteral("Options"), {2, 204, 190, 116}, "42", false);
    static const struct {
        int index;
        const char *caption;
        const char *tag;
    } kOptions[] = {
        {1, "Bluetooth ON", "511"}, {3, "Invert Brake", "512"}, {5, "Target Output", "513"}};
    int y = 18;
    for (const auto &o : kOptions) {
        auto *c = new QCheckBox(QString::fromLatin1(o.caption), options);
        c->setObjectName(QStringLiteral("chkOptions") + QString::number(o.index));
        kv::common::setTag(c, QString::fromLatin1(o.tag));
        c->setGeometry(6, y, 170, 20);
        chkOptions[std::size_t(o.index)] = c;
        const int index = o.index;
        connect(c, &QCheckBox::clicked, this, [this, index](bool on) { optionClicked(index, on); });
        y += 22;
    }
    addLabel(options, QStringLiteral("PWM Freq"), 6, 86, "514", 70);
    cmbPWM = new QComboBox(options);
    cmbPWM->setObjectName(QStringLiteral("cmbPWM"));
    // The item index 0 to 3 becomes bits 8 and 9 of options_word in pwmChosen and is read back as
    // options_word / 256.
    cmbPWM->addItems(
        {QStringLiteral("x1"), QStringLiteral("x2"), QStringLiteral("x4"), QStringLiteral("x8")});
    cmbPWM->setGeometry(100, 86, 70, 22);
    connect(cmbPWM, &QComboBox::activated, this, &PidParamTabs::pwmChosen);

    addLabel(tab, QStringLiteral("Air Speed Test"), 4, 326, "515");
    txtAirSpeedTest = addField(tab, "txtAirSpeedTest", 104, 326);
    addLabel(tab, QStringLiteral("Config ID"), 4, 350, "516");
    txtConfigId = addField(tab, "txtConfigId", 104, 350);
}

void PidParamTabs::buildTab2()
{
    auto *tab = new QWidget(this);
    addTab(tab, QStringLiteral("Step Test"));
    QGroupBox *f = addFrame(tab, QStringLiteral("Step Test"), {2, 2, 190, 112}, "391", false);
    addLabel(f, QStringLiteral("Recording Time"), 4, 18, "396");
    // The four step-test edits have no kFields row: Validate stores them in stepTest_ and nothing
    // here sends them to the controller.
    txtStepTestRecTime = addField(f, "txtStepTestRecTime", 110, 18, 70);
    addLabel(f, QStringLiteral("Cell Threshold"), 4, 40, "517");
    txtStepTestCellThreshold = addField(f, "txtStepTestCellThreshold", 110, 40, 70);
    addLabel(f, QStringLiteral("RPM Threshold"), 4, 62, "518");
    txtStepTestRpmThreshold = addField(f, "txtStepTestRpmThreshold", 110, 62, 70);
    addLabel(f, QStringLiteral("Threshold Filter"), 4, 84, "519");
    txtStepTestFilter = addField(f, "txtStepTestFilter", 110, 84, 70);
}

const PidParamTabs::Field *PidParamTabs::fieldOf(const QLineEdit *edit) const
{
    // Linear search by edit; gives nullptr for edits without a row, such as the step-test fields.
    for (const Field &f : kFields)
        if (this->*f.edit == edit)
            return &f;
    return nullptr;
}

const PidParamTabs::Field *PidParamTabs::fieldOfKey(std::int16_t key) const
{
    for (const Field &f : kFields)
        if (f.key == key && f.show != Show::None)
            return &f;
    return nullptr;
}

// Does nothing unless the model has changed; last_model starts at -1, so the first Update applies
// the layout. Model 5 shows the AWD-mode row and hides the prescaler row; every other model does
// the reverse.
void PidParamTabs::arrangeModel()
{
    const std::int16_t model = app_.cfg.device_model;
    if (model == last_model)
        return;
    last_model = model;
    const bool kv5 = model == 5;
    lblAWDmode->setVisible(kv5);
    cmbAWDmode->setVisible(kv5);
    lblPrescaler->setVisible(!kv5);
    txtPrescaler->setVisible(!kv5);
}

// Keys with their own widgets are checked before the table. cargando stays set for the whole
// dispatch, so modeClicked, optionClicked, pwmChosen and Validate's table path return without
// sending.
void PidParamTabs::Update(std::int16_t &key, float &value)
{
    arrangeModel();
    // Each refreshed edit whose row has background set gets white while connected and grey
    // otherwise, so its colour follows the link state at each update.
    const QColor back = link_.state.link.connected != 0 ? kConnectedBack : kDisconnectedBack;
    cargando = true;
    if (key == CTRL_MODE) {
        const int mode = kv::common::toInteger(value);
        // Out-of-range modes and mode 3, which has no button, are ignored.
        if (mode >= 0 && mode < int(optModo.size()) && optModo[std::size_t(mode)])
            optModo[std::size_t(mode)]->setChecked(true);
    } else if (key == CTRL_4X4_MODE) {
        // The value is floored: 2.7 selects item 2; negative values and values at or past count
        // change nothing.
        if (value >= 0 && wholePart(value) < cmbAWDmode->count())
            cmbAWDmode->setCurrentIndex(int(wholePart(value)));
    } else if (key == CTRL_KVX_OPTIONS) {
        options_word = kv::common::toLong(value);
        // ShowOptionsWord spreads the new word over the check boxes and the PWM combo.
        ShowOptionsWord();
    } else if (key == CTRL_PRESCALER) {
        txtPrescaler->setText(wholeText(value));
    } else if (const Field *f = fieldOfKey(key)) {
        QLineEdit *edit = this->*f->edit;
        if (f->show != Show::None)
            edit->setText(shownText(f->show, value));
        if (f->background) {
            QPalette p = edit->palette();
            p.setColor(QPalette::Base, back);
            edit->setPalette(p);
        }
    }
    cargando = false;
}

void PidParamTabs::ShowOptionsWord()
{
    if (options_word < 0)
        return;
    // Saves and restores cargando rather than clearing it, because Update calls this while it is
    // already set.
    const bool was = cargando;
    cargando = true;
    for (const int i : {1, 3, 5})
        chkOptions[std::size_t(i)]->setChecked((options_word & (1 << i)) != 0);
    // Bits 8 and up give the PWM factor: 0x022A (554) checks boxes 1, 3 and 5 and selects item 2,
    // x4; a factor past the list's end selects x1.
    const int pwm = options_word / 256;
    cmbPWM->setCurrentIndex(pwm < cmbPWM->count() ? pwm : 0);
    cargando = was;
}

void PidParamTabs::Clear()
{
    // Keeps the reset of the mode buttons and the cleared edits from being sent.
    cargando = true;
    optModo[0]->setChecked(true);
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->clear();
    cargando = false;
}

void PidParamTabs::FillSharedFields()
{
    const StepTestSettings &st = stepTest_;
    txtRPMStep->setText(kv::common::plainInt(app_.cfg.pid_rpm_step));
    txtStepTestRecTime->setText(kv::common::plainSingle(st.step_rec_time));
    txtStepTestCellThreshold->setText(kv::common::plainSingle(st.step_cell_threshold));
    txtStepTestRpmThreshold->setText(kv::common::plainSingle(st.step_rpm_threshold));
    txtStepTestFilter->setText(kv::common::plainInt(st.step_filter));
}

void PidParamTabs::Recall()
{
    // Resets the link's control panels and asks it for the controller's configuration. The RPM
    // step is local, so it is refilled from cfg, and the air speed test box is set to 0.
    link_.ResetControlPanels();
    link_.InquiryConfig();
    txtRPMStep->setText(kv::common::plainInt(app_.cfg.pid_rpm_step));
    txtAirSpeedTest->setText(QStringLiteral("0"));
}

void PidParamTabs::send(std::int16_t key, float value)
{
    const auto by = link_.sentByOperator();
    link_.SendParam(key, value);
}

std::optional<float> PidParamTabs::sendHeld(QLineEdit *edit, const Field &f, double typed)
{
    // Decimals come from the display form, so the value held and sent matches what the box can
    // show.
    const int decimals = shownDecimals(f.show);
    const float v =
        kv::common::HeldParam(f.key, kv::common::toSingle(typed), app_.cfg.device_model, decimals);
    std::int16_t key = f.key;
    float sent = v;
    const auto by = link_.sentByOperator();
    // Not taken: the box shows the value in force.
    if (!link_.SendParam(key, sent, decimals)) {
        edit->setText(shownText(f.show, link_.KeptValue(f.key)));
        return std::nullopt;
    }
    // When accepted, the box shows v, the value HeldParam chose, not the text the user typed.
    edit->setText(shownText(f.show, v));
    return v;
}

// Order matters: the RPM step and step-test fields come first and are taken even while cargando is
// set; only the table fields after them are skipped during Update.
void PidParamTabs::Validate(QLineEdit *edit)
{
    kv::common::SettingsState &cfg = app_.cfg;
    const double n = readNumber(edit->text());
    if (edit == txtRPMStep) {
        // A whole step of 1 rpm or more is taken; the box shows the step
        // kept.
        if (kv::common::InRange(kv::common::kPidRpmStep, n))
            cfg.pid_rpm_step = kv::common::toInteger(n);
        edit->setText(kv::common::plainInt(cfg.pid_rpm_step));
        return;
    }
    if (edit == txtStepTestRecTime || edit == txtStepTestCellThreshold ||
        edit == txtStepTestRpmThreshold) {
        float &target = edit == txtStepTestRecTime         ? stepTest_.step_rec_time
                        : edit == txtStepTestCellThreshold ? stepTest_.step_cell_threshold
                                                           : stepTest_.step_rpm_threshold;
        // The stability errors divide by the thresholds: only values above
        // 0 are taken, the box shows the kept one otherwise.
        const bool threshold = edit != txtStepTestRecTime;
        // Recording time accepts 0 and above, while the thresholds accept only values above 0: -1
        // in any of the three, or 0 in a threshold, restores the kept value.
        if ((threshold && !(n > 0)) || n < 0) {
            edit->setText(kv::common::plainSingle(target));
            return;
        }
        target = kv::common::toSingle(n);
        // Only a change to the recording time is signalled.
        if (edit == txtStepTestRecTime)
            emit recTimeChanged();
        return;
    }
    if (edit == txtStepTestFilter) {
        // Below the minimum, the box is rewritten and the minimum is kept; an accepted value is
        // stored without rewriting the box.
        if (n < kMinStepFilter)
            edit->setText(QString::number(kMinStepFilter));
        stepTest_.step_filter = kv::common::toInteger(std::max<double>(n, kMinStepFilter));
        return;
    }
    const Field *f = fieldOf(edit);
    // Key-0 rows such as the prescaler and the RPM step never send from here.
    if (cargando || f == nullptr || f->key == 0)
        return;
    const std::optional<float> sent = sendHeld(edit, *f, n);
    // A tooth count that was taken recomputes the prescaler from the value sent and shows it; only
    // models up to 4 also send it, while on model 5 its box is hidden.
    if (sent && edit == txtTeeth) {
        std::int16_t teeth = kv::common::toInteger(*sent);
        const std::int32_t prescaler = kv::common::CalcPrescaler(app_, teeth);
        txtPrescaler->setText(kv::common::plainInt(prescaler));
        if (cfg.device_model <= 4)
            send(CTRL_PRESCALER, float(prescaler));
    }
}

bool PidParamTabs::StepOf(const QLineEdit *field, double &step, int &decimals) const
{
    const Field *f = fieldOf(field);
    if (f == nullptr || f->step == 0)
        return false;
    // With pid_rpm_step 250, txtRPM steps by 250 with 0 decimals; txtRatio always steps by 0.01
    // with 3.
    step = f->step == kRpmStep ? double(app_.cfg.pid_rpm_step) : f->step;
    decimals = f->decimals;
    return true;
}

void PidParamTabs::PageStep(QLineEdit *field, bool raise)
{
    double step = 0;
    int decimals = 0;
    if (!StepOf(field, step, decimals))
        return;
    const double n = readNumber(field->text());
    const double v = raise ? n + step : n - step;
    // Lowering below zero writes 0: txtBrake at 3.0 lowered by 5 shows 0, not -2.0. The new text
    // is then sent through SendBoxValue.
    field->setText(!raise && v < 0 ? QStringLiteral("0") : FormatNum(v, decimals));
    SendBoxValue(field);
}

void PidParamTabs::WheelStep(QLineEdit *field, int rotation)
{
    double step = 0;
    int decimals = 0;
    if (rotation == 0 || !StepOf(field, step, decimals))
        return;
    const double n = readNumber(field->text());
    // Only the sign of rotation matters: any positive value raises by one step and any negative
    // one lowers by one.
    field->setText(FormatNum(rotation > 0 ? n + step : n - step, decimals));
    SendBoxValue(field);
}

void PidParamTabs::SendBoxValue(QLineEdit *field)
{
    const Field *f = fieldOf(field);
    // Only stepped rows pass; the RPM step row (key 0, step 100) passes and is kept in cfg instead
    // of being sent.
    if (f == nullptr || f->step == 0)
        return;
    const double n = readNumber(field->text());
    if (field == txtRPMStep) {
        std::int16_t &step = app_.cfg.pid_rpm_step;
        // Floored to a whole number and held to at least kMinRpmStep: 250.7 gives 250 and 42 gives
        // 100.
        step = std::max<std::int16_t>(kv::common::toInteger(wholePart(n)), kMinRpmStep);
        field->setText(kv::common::plainInt(step));
        return;
    }
    sendHeld(field, *f, n);
}

void PidParamTabs::modeClicked(int index)
{
    if (cargando)
        return;
    send(CTRL_MODE, float(index));
    // Steady, Ramp and Brake focus the edit that holds their set-point; Idle focuses none.
    QLineEdit *focus = index == 1 ? txtRPM : index == 2 ? txtRAMP : index == 4 ? txtBrake : nullptr;
    // Choosing Steady sends the RPM box's value again, after the mode has been sent.
    if (index == 1)
        Validate(txtRPM);
    if (focus)
        focus->setFocus();
}

void PidParamTabs::optionClicked(int index, bool checked)
{
    if (cargando)
        return;
    // Sets or clears the box's bit: with the word at 0x0100, checking box 3 sends 0x0108 (264).
    if (checked)
        options_word |= 1 << index;
    else
        options_word &= ~(1 << index);
    // Keeps the word within 15 bits, whatever Update received.
    options_word &= kOptionsMask;
    send(CTRL_KVX_OPTIONS, float(options_word));
}

void PidParamTabs::pwmChosen(int index)
{
    if (cargando)
        return;
    // Replaces bits 8 and 9: with the word at 0x012A, choosing x8 (3) gives 0x002A + 768 = 0x032A.
    options_word = (options_word & kPwmBitsCleared) + index * 256;
    send(CTRL_KVX_OPTIONS, float(options_word));
}

bool PidParamTabs::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit == nullptr)
        return false;
    // Leaving an edit takes its value; returning false lets the edit handle each event as usual.
    if (event->type() == QEvent::FocusOut) {
        Validate(edit);
    } else if (event->type() == QEvent::FocusIn) {
        const Field *f = fieldOf(edit);
        // Entering a sending edit selects its text so typing replaces it; txtConfigId and
        // txtKp_comp keep the cursor where it falls.
        if (f != nullptr && f->key != 0 && edit != txtConfigId && edit != txtKp_comp)
            edit->selectAll();
    }
    return false;
}

} // namespace kv::devicelink
