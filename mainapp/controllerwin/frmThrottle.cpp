/*
 * Throttle set-up dialog: the constructor builds the slider for throttle 1, the limit and rate
 * boxes and the self-tune panel, fills them from parameters read over the link and registers the
 * window so later values arrive through Update. Every edit, arrow step and tune step goes through
 * showLimit, which brings the value to what its key holds and sends it, while updating_ keeps
 * values being filled in from being sent back. A 50 ms timer smooths the chosen analog input and
 * drives the tune: state 1 lowers the minimum from 30 %, state 2 raises the maximum from 50 %,
 * each until the voltage stops changing. leave runs once, from close or destruction, ending any
 * tune and unregistering the window.
 */
#include "frmThrottle.h"

#include "WinControls.h"

#include "mainapp/common/App.h"
#include "mainapp/common/EntryFields.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/PercentScrollBar.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/WindowPlacement.h"
#include "mainapp/common/WindowPos.h"
#include "mainapp/devicelink/DeviceLink.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kv::controllerwin
{

namespace
{

using namespace kv::chart;
using kv::common::FormatNum;
using kv::common::readNumber;

// At 0.2 % a tick this moves a tuned limit 4 % a second.
constexpr int kTickMs = 50;
// Each Up or Down key moves a limit box by 0.4 %.
constexpr double kArrowStep = 0.4;
constexpr int kBoxDecimals = 1;
constexpr double kTuneStep = 0.2;
// A smoothed voltage more than this away from the reference counts as a change.
constexpr double kChange = 0.02; // V
// Counted up to 10 and ended on the next tick, so 11 ticks (about 550 ms) without a change end a
// tune stage.
constexpr std::int16_t kSteadyTicks = 10;
// Index in ch_value of the first analog input; the combo's index is added to it.
constexpr int kFirstInput = 74;
const QColor kLightGreen(0xC0, 0xFF, 0xC0);
const QColor kGrey(0xE0, 0xE0, 0xE0);
const char *const kInputs[] = {"J-Analog 1", "K-Analog 2",  "L-Analog 3",
                               "M-Analog 4", "N-Analog  5", "O-Analog  6"};
// Holds each box's key, read back by stepArrow.
const char kKeyProperty[] = "paramKey";

} // namespace

frmThrottle::frmThrottle(ControllerWinEnv env, QWidget *parent)
    : QDialog(parent), env_(std::move(env))
{
    setObjectName(QStringLiteral("frmThrottle"));
    setWindowTitle(QStringLiteral("Throttle Setup"));
    kv::common::setTag(this, QStringLiteral("334"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QGridLayout(this);
    vThrottle = new kv::common::PercentScrollBar(this);
    vThrottle->setObjectName(QStringLiteral("vThrottle"));
    vThrottle->setMinimumHeight(200);
    lblTHR = makeLabel(this, "lblTHR", QStringLiteral("0%"));
    layout->addWidget(vThrottle, 0, 0, 2, 1);
    layout->addWidget(lblTHR, 2, 0);
    layout->addWidget(buildLimits(), 0, 1);
    layout->addWidget(buildTune(), 1, 1);
    cmdAceptar = makeButton(this, "cmdAceptar", QStringLiteral("OK"), 79);
    layout->addWidget(cmdAceptar, 2, 1, Qt::AlignRight);

    // Keeps the label in step with the slider and sends its whole percent, except when Update
    // moved the slider.
    connect(vThrottle, &QScrollBar::valueChanged, this, [this](int v) {
        lblTHR->setText(QString::number(v) + QLatin1Char('%'));
        if (!updating_)
            send(CTRL_THR1, static_cast<float>(v));
    });
    connect(CmdSelfTune, &QPushButton::clicked, this, &frmThrottle::CmdSelfTune_Click);
    connect(cmdAceptar, &QPushButton::clicked, this, &QWidget::close);

    // Stays set while the parameters are read and the defaults chosen below, so nothing filled in
    // here is sent back to the controller.
    updating_ = true;
    kv::common::App &app = env_.app;
    kv::common::TranslateForm(app, this);
    if (!kv::common::LoadWindowPos(app, this))
        kv::common::PlaceOnFirstShow(this);
    // Update takes its arguments by reference and may change the value, hence the copies.
    for (std::int16_t key = 193; key <= 253; ++key) {
        float v = env_.link.ReadParam(key);
        std::int16_t k = key;
        Update(k, v);
    }
    env_.link.InquiryConfig();
    env_.link.state.windows.frmThrottle_open = true;
    // Registers this window in the Throttle slot, through which later values reach Update.
    env_.link.windows.open(kv::devicelink::ParamWindowSlot::Throttle, this);
    // The sensor's voltage shows while the window is open: the inputs stream.
    env_.askLink();
    // The sixth input is chosen by default.
    cmbInputChannel->setCurrentIndex(5);
    optThrottle[0]->setChecked(true);
    updating_ = false;

    tmrTune = new QTimer(this);
    tmrTune->setObjectName(QStringLiteral("tmrTune"));
    tmrTune->setInterval(kTickMs);
    connect(tmrTune, &QTimer::timeout, this, &frmThrottle::tmrTune_Timer);
    // The timer runs for as long as the window is open; while no tune runs it only smooths the
    // voltage.
    tmrTune->start();
}

frmThrottle::~frmThrottle()
{
    // leave does nothing when closeEvent already ran it.
    leave();
}

// Stores the key on the box, watches it for focus and arrow keys, and sends its value, brought to
// what the key holds, once editing finishes.
QLineEdit *frmThrottle::box(QWidget *parent, const char *name, std::int16_t key)
{
    QLineEdit *e = makeEdit(parent, name);
    e->setProperty(kKeyProperty, int(key));
    e->installEventFilter(this);
    kv::common::NumericKeyFilter::install(e);
    connect(e, &QLineEdit::editingFinished, this, [this, e, key] {
        if (!updating_)
            showLimit(e, key, readNumber(e->text()));
    });
    return e;
}

QWidget *frmThrottle::buildLimits()
{
    auto *frame = new QGroupBox(QStringLiteral("Throttle Setup"), this);
    frame->setObjectName(QStringLiteral("fraThrottle"));
    kv::common::setTag(frame, QStringLiteral("334"));
    auto *g = new QGridLayout(frame);
    auto *group = new QButtonGroup(this);
    const char *const captions[] = {"Normal operation", "Set THR min", "Set THR max"};
    // Button ids 0 to 2 match the index optThrottle_Click receives.
    for (int i = 0; i < 3; ++i) {
        optThrottle[i] = new QRadioButton(QString::fromLatin1(captions[i]), frame);
        optThrottle[i]->setObjectName(QStringLiteral("optThrottle%1").arg(i));
        kv::common::setTag(optThrottle[i], QString::number(539 + i));
        group->addButton(optThrottle[i], i);
        g->addWidget(optThrottle[i], i, 0);
        connect(optThrottle[i], &QRadioButton::clicked, this, [this, i] { optThrottle_Click(i); });
    }
    txtTHR1min = box(frame, "txtTHR1min", CTRL_THR1_MIN);
    txtTHR1max = box(frame, "txtTHR1max", CTRL_THR1_MAX);
    g->addWidget(txtTHR1min, 1, 1);
    g->addWidget(txtTHR1max, 2, 1);
    g->addWidget(makeLabel(frame, "lblArrows", QStringLiteral("(Use Arrows Up and Down)"), 542),
                 3, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("THR2 min / max"), frame), 4, 0);
    txtTHR2min = box(frame, "txtTHR2min", CTRL_THR2_MIN);
    txtTHR2max = box(frame, "txtTHR2max", CTRL_THR2_MAX);
    // These boxes take no input; only Update fills them.
    for (QLineEdit *e : {txtTHR2min, txtTHR2max}) {
        e->setReadOnly(true);
        setBackColour(e, kGrey);
    }
    g->addWidget(txtTHR2min, 4, 1);
    g->addWidget(txtTHR2max, 4, 2);
    auto *rates = new QGroupBox(QStringLiteral("THR open / close rate"), frame);
    rates->setObjectName(QStringLiteral("fraRates"));
    kv::common::setTag(rates, QStringLiteral("336"));
    auto *r = new QGridLayout(rates);
    r->addWidget(makeLabel(rates, "lblOpr", QStringLiteral("THR open rate"), 338), 0, 0);
    r->addWidget(makeLabel(rates, "lblClr", QStringLiteral("THR close rate"), 339), 1, 0);
    txtThr1_opr = box(rates, "txtThr1_opr", CTRL_THR1_OPR);
    txtThr1_clr = box(rates, "txtThr1_clr", CTRL_THR1_CLR);
    r->addWidget(txtThr1_opr, 0, 1);
    r->addWidget(txtThr1_clr, 1, 1);
    g->addWidget(rates, 5, 0, 1, 3);
    return frame;
}

QWidget *frmThrottle::buildTune()
{
    auto *frame = new QGroupBox(QStringLiteral("Self Tune"), this);
    frame->setObjectName(QStringLiteral("fraTune"));
    kv::common::setTag(frame, QStringLiteral("543"));
    auto *g = new QGridLayout(frame);
    g->addWidget(makeLabel(frame, "lblInput", QStringLiteral("Use Input Channel"), 544), 0, 0);
    cmbInputChannel = new QComboBox(frame);
    cmbInputChannel->setObjectName(QStringLiteral("cmbInputChannel"));
    for (const char *name : kInputs)
        cmbInputChannel->addItem(QString::fromLatin1(name));
    g->addWidget(cmbInputChannel, 0, 1);
    lblVolt = makeLabel(frame, "lblVolt", QStringLiteral("-"));
    g->addWidget(lblVolt, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("V"), frame), 1, 1);
    picUP = makeLabel(frame, "picUP", QStringLiteral("\u25B2"));
    picDN = makeLabel(frame, "picDN", QStringLiteral("\u25BC"));
    picUP->hide();
    picDN->hide();
    g->addWidget(picUP, 1, 2);
    g->addWidget(picDN, 1, 3);
    CmdSelfTune = makeButton(frame, "CmdSelfTune", QStringLiteral("Start Self Tune"), 545);
    g->addWidget(CmdSelfTune, 2, 0, 1, 4);
    return frame;
}

void frmThrottle::send(std::int16_t key, float value)
{
    // The slider moves in whole percent; the boxes write one decimal.
    const auto by = env_.link.sentByOperator();
    env_.link.SendParam(key, value, key == CTRL_THR1 ? 0 : kBoxDecimals);
}

// Saves and restores updating_, so a call made while it was already set leaves it set.
void frmThrottle::Update(std::int16_t &key, float &value)
{
    const bool was = updating_;
    updating_ = true;
    // An absent value shows empty.
    const bool absent = value <= kv::devicelink::kNoValue;
    const QString text = absent ? QString() : FormatNum(value, kBoxDecimals);
    switch (key) {
    case CTRL_THR1:
        if (!absent) {
            // Above 100 is clamped, and the clamped value goes back to the caller through the
            // reference; 123.4 puts the slider at 100.
            value = std::min(value, 100.0f);
            vThrottle->setValue(static_cast<int>(std::lround(value)));
            lblTHR->setText(QString::number(static_cast<int>(value)) + QLatin1Char('%'));
        }
        break;
    case CTRL_THR1_OPR:
        txtThr1_opr->setText(text);
        break;
    case CTRL_THR1_CLR:
        txtThr1_clr->setText(text);
        break;
    case CTRL_THR1_MIN:
        txtTHR1min->setText(text);
        break;
    case CTRL_THR1_MAX:
        txtTHR1max->setText(text);
        break;
    case CTRL_THR2_MIN:
        txtTHR2min->setText(text);
        break;
    case CTRL_THR2_MAX:
        txtTHR2max->setText(text);
        break;
    default:
        break;
    }
    updating_ = was;
}

// The box text is read back to send, so the controller gets exactly the number shown.
void frmThrottle::showLimit(QLineEdit *box, std::int16_t key, double value)
{
    // The box shows, and the controller receives, what the key holds.
    box->setText(FormatNum(kv::chart::HeldValue(key, value, kBoxDecimals), kBoxDecimals));
    send(key, kv::common::readSingle(box->text()));
}

// From the box's present text; 12.3 with Up becomes 12.7.
void frmThrottle::stepArrow(QLineEdit *box, double delta)
{
    showLimit(box, static_cast<std::int16_t>(box->property(kKeyProperty).toInt()),
              readNumber(box->text()) + delta);
}

// The slider works only in normal operation, and the box of the limit being set turns green.
void frmThrottle::optThrottle_Click(int index)
{
    vThrottle->setEnabled(index == 0);
    setBackColour(txtTHR1min, index == 1 ? kLightGreen : QColor(Qt::white));
    setBackColour(txtTHR1max, index == 2 ? kLightGreen : QColor(Qt::white));
    switch (index) {
    case 0:
        vThrottle->setFocus();
        break;
    case 1:
        txtTHR1min->setFocus();
        send(CTRL_THR1, 0);
        break;
    case 2:
        txtTHR1max->setFocus();
        send(CTRL_THR1, 0);
        // Setting the maximum sends the throttle to 0 and then to 100.
        send(CTRL_THR1, 100);
        break;
    default:
        break;
    }
}

// Stages 1 and 2 restart the smoothed voltage and its reference from the present reading of the
// chosen input.
void frmThrottle::SetTuneState(int state)
{
    const auto select = [this](int i) {
        optThrottle[i]->setChecked(true);
        optThrottle_Click(i);
    };
    const double present =
        env_.link.state.live.ch_value[kFirstInput + cmbInputChannel->currentIndex()];
    switch (state) {
    case 1:
        setBackColour(CmdSelfTune, kLightGreen);
        CmdSelfTune->setText(QStringLiteral("Stop"));
        filtered_ = reference_ = present;
        steady_ = 0;
        showVolt_ = true;
        select(1);
        // The minimum starts at 30 %, and changes count only once it is at or below 25 %, 25 ticks
        // later.
        tuneLimit_ = 30.0;
        showLimit(txtTHR1min, CTRL_THR1_MIN, tuneLimit_);
        detectFrom_ = 25.0;
        tmrTune->setInterval(kTickMs);
        break;
    case 2:
        filtered_ = reference_ = present;
        steady_ = 0;
        select(2);
        // The maximum starts at 50 %, and changes count only once it is at or above 55 %.
        tuneLimit_ = 50.0;
        showLimit(txtTHR1max, CTRL_THR1_MAX, tuneLimit_);
        detectFrom_ = 55.0;
        break;
    default:
        CmdSelfTune->setPalette(palette());
        CmdSelfTune->setAutoFillBackground(false);
        CmdSelfTune->setText(QStringLiteral("Start Self-Tune"));
        lblVolt->setText(QStringLiteral("-"));
        showVolt_ = false;
        select(0);
        picUP->hide();
        picDN->hide();
        if (tuneState_ != 0) {
            // A tune that ends leaves the throttle shut.
            send(CTRL_THR1, 0);
        }
        // Any state other than 1 or 2 is stored as 0.
        state = 0;
        break;
    }
    tuneState_ = state;
}

void frmThrottle::CmdSelfTune_Click()
{
    // A stopped tune starts with the minimum; either running stage stops.
    SetTuneState(tuneState_ == 0 ? 1 : 0);
}

void frmThrottle::tmrTune_Timer()
{
    // The tune moves its own limit 0.2 % a tick; the box shows, and the
    // controller gets, the whole count nearest to it.
    const double m = tuneLimit_;
    // m is the limit before this tick's step, and the detection test below uses it. The minimum
    // stops at 0, the maximum at 100.
    if (tuneState_ == 1 && m > 0) {
        tuneLimit_ = std::max(m - kTuneStep, 0.0);
        showLimit(txtTHR1min, CTRL_THR1_MIN, tuneLimit_);
    } else if (tuneState_ == 2 && m < 100) {
        tuneLimit_ = std::min(m + kTuneStep, 100.0);
        showLimit(txtTHR1max, CTRL_THR1_MAX, tuneLimit_);
    }
    const double x =
        env_.link.state.live.ch_value[kFirstInput + std::max(0, cmbInputChannel->currentIndex())];
    // Each reading weighs a quarter: smoothed 2.00 and a reading of 2.40 give 2.10.
    filtered_ = (3 * filtered_ + x) / 4;
    if (showVolt_)
        lblVolt->setText(FormatNum(filtered_, 2));
    if (tuneState_ == 0)
        return;
    // Until the limit passes detectFrom_, the reference follows the smoothed voltage, so no change
    // is counted before then.
    if ((tuneState_ == 1 && m > detectFrom_) || (tuneState_ == 2 && m < detectFrom_)) {
        reference_ = filtered_;
        return;
    }
    const double diff = filtered_ - reference_;
    // A change shows its direction, restarts the steady count and moves the reference, so the
    // limit keeps stepping.
    if (diff > kChange || diff < -kChange) {
        picUP->setVisible(diff > 0);
        picDN->setVisible(diff < 0);
        steady_ = 0;
        reference_ = filtered_;
        return;
    }
    if (steady_ < kSteadyTicks) {
        ++steady_;
        return;
    }
    // The voltage held steady since detection began or since its last change: the minimum stage
    // goes on to the maximum, the maximum stage ends the tune.
    picUP->hide();
    picDN->hide();
    SetTuneState(tuneState_ == 1 ? 2 : 0);
}

bool frmThrottle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, e, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::KeyPress && !updating_ &&
               (watched == txtTHR1min || watched == txtTHR1max)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Arrows step the throttle 1 limits and are consumed; other keys go on as usual.
            stepArrow(static_cast<QLineEdit *>(watched), key == Qt::Key_Up ? kArrowStep : -kArrowStep);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmThrottle::keyPressEvent(QKeyEvent *event)
{
    // Escape closes; other keys go to the brake keys handler when one is set.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (env_.BrakeKeys)
        env_.BrakeKeys(*event);
    QDialog::keyPressEvent(event);
}

void frmThrottle::closeEvent(QCloseEvent *event)
{
    leave();
    QDialog::closeEvent(event);
}

void frmThrottle::leave()
{
    // Runs once, whether reached from closeEvent or the destructor.
    if (left_)
        return;
    left_ = true;
    // A tune in progress ends with the window, the throttle shut.
    if (tuneState_ != 0)
        SetTuneState(0);
    // Clears the open flag and the slot set in the constructor, then asks the link again, as
    // opening did.
    env_.link.state.windows.frmThrottle_open = false;
    env_.link.windows.close(kv::devicelink::ParamWindowSlot::Throttle);
    kv::common::SaveWindowPos(env_.app, this);
    env_.askLink();
}

} // namespace kv::controllerwin
