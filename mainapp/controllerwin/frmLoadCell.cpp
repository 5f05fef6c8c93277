/*
 * Two-tab load-cell calibration dialog. The first tab takes the zero from the live raw reading.
 * The second computes a reference torque from bar length and weight, and from it a factor using
 * the live raw reading and the zero. ApplyCalibration puts the boxes' zero and factor into the
 * configuration, stores them with the bar settings, sends them to the controller and records them
 * as applied. Meanwhile a 100 ms timer copies the boxes into the configuration and shows the live
 * torque. done() restores the applied values when the dialog is not accepted.
 */
#include "frmLoadCell.h"

#include "LoadCellMath.h"
#include "WinControls.h"

#include "mainapp/common/App.h"
#include "mainapp/common/DynoProfiles.h"
#include "mainapp/common/EntryFields.h"
#include "mainapp/common/MainHelpers.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/WindowPlacement.h"
#include "mainapp/devicelink/DeviceLink.h"

#include "chartcontrol/link/LinkTypes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv::controllerwin
{

namespace
{

using kv::common::readNumber;
using kv::common::readSingle;

// Settings section holding the ratio, lever and weight keys.
const QString kCell = QStringLiteral("cell");
constexpr int kTickMs = 100;
const QColor kValid(0, 0, 255);   // 0xFF0000
const QColor kInvalid(255, 0, 0); // 0x0000FF
const QColor kGrey(0x80, 0x80, 0x80);

} // namespace

frmLoadCell::frmLoadCell(ControllerWinEnv env, QWidget *parent)
    : QDialog(parent), env_(std::move(env))
{
    setObjectName(QStringLiteral("frmLoadCell"));
    setWindowTitle(QStringLiteral("Load Cell Wizard"));
    kv::common::PlaceOnFirstShow(this, kv::common::CentreOver::Screen);
    auto *layout = new QVBoxLayout(this);
    stab = new QTabWidget(this);
    stab->setObjectName(QStringLiteral("stab"));
    // The builders create the controls, so every connect below has to follow them.
    stab->addTab(buildStep1(), QStringLiteral("Step 1"));
    stab->addTab(buildStep2(), QStringLiteral("Step 2"));
    layout->addWidget(stab);
    auto *live = new QHBoxLayout;
    live->addWidget(makeLabel(this, "lblLoadCellCaption", QStringLiteral("Load Cell"), 46));
    lblLoadCell = makeLabel(this, "lblLoadCell", QStringLiteral("0.0"));
    live->addWidget(lblLoadCell);
    live->addWidget(new QLabel(QStringLiteral("N*m"), this));
    live->addStretch();
    layout->addLayout(live);

    kv::common::App &app = env_.app;
    kv::common::TranslateForm(app, this);
    // Tab captions come from language texts 314 and 315; an empty text keeps the English caption.
    for (int i : {0, 1})
        if (const QString t = app.lang_text(314 + i); !t.isEmpty())
            stab->setTabText(i, t);

    for (QLineEdit *e : {txtLever, txtWeight, txtRatio})
        kv::common::NumericKeyFilter::install(e);
    connect(cmdZero, &QPushButton::clicked, this, &frmLoadCell::cmdZero_Click);
    connect(cmdCalc, &QPushButton::clicked, this, &frmLoadCell::cmdCalc_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmLoadCell::cmdOK_Click);
    connect(cmdSiguiente, &QPushButton::clicked, this, [this] { stab->setCurrentIndex(1); });
    connect(cmdBack, &QPushButton::clicked, this, [this] { stab->setCurrentIndex(0); });
    connect(chkRatio, &QCheckBox::toggled, this, &frmLoadCell::chkRatio_Click);
    // Any change to bar length, weight or ratio redraws the reference torque.
    for (QLineEdit *e : {txtLever, txtWeight, txtRatio})
        connect(e, &QLineEdit::textChanged, this, &frmLoadCell::ShowReferenceTorque);
    for (QLineEdit *e : {lblZero, lblFactor})
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (!closing_)
                ApplyCalibration();
        });

    // Applied values start as those in force at opening, so cancelling with nothing applied
    // changes nothing.
    appliedZero_ = app.cfg.lcell_zero;
    appliedScale_ = app.cfg.lcell_scale;
    env_.link.state.windows.frmLoadCell_open = true;
    // askLink follows each change of frmLoadCell_open, here and in leave().
    env_.askLink();
    // The boxes are filled before the timer starts, since each tick writes their numbers into the
    // live calibration.
    loadSettings();
    stab->setCurrentIndex(0);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTickMs);
    connect(Timer1, &QTimer::timeout, this, &frmLoadCell::Timer1_Timer);
    Timer1->start();
}

frmLoadCell::~frmLoadCell()
{
    leave();
}

QWidget *frmLoadCell::buildStep1()
{
    auto *page = new QWidget(this);
    auto *g = new QGridLayout(page);
    auto *text = makeLabel(
        page, "lblStep1",
        QStringLiteral("Please set your load cell without load. And press button set to zero."),
        316);
    text->setWordWrap(true);
    g->addWidget(text, 0, 0, 1, 3);
    cmdZero = makeButton(page, "cmdZero", QStringLiteral("Set to zero"), 317);
    g->addWidget(cmdZero, 1, 0);
    g->addWidget(makeLabel(page, "lblZeroCaption", QStringLiteral("Load Cell Zero"), 318), 2, 0);
    lblZero = makeEdit(page, "lblZero");
    g->addWidget(lblZero, 2, 1);
    cmdSiguiente = makeButton(page, "cmdSiguiente", QStringLiteral("Next >>>"), 330);
    g->addWidget(cmdSiguiente, 3, 2);
    g->setRowStretch(4, 1);
    return page;
}

QWidget *frmLoadCell::buildStep2()
{
    auto *page = new QWidget(this);
    auto *g = new QGridLayout(page);
    auto *text = makeLabel(page, "lblStep2",
                           QStringLiteral("Please put a reference load at the end of calibration bar."),
                           319);
    text->setWordWrap(true);
    g->addWidget(text, 0, 0, 1, 3);
    g->addWidget(makeLabel(page, "lblLever", QStringLiteral("Calibration Bar Lenght"), 320), 1, 0);
    txtLever = makeEdit(page, "txtLever");
    g->addWidget(txtLever, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("mm"), page), 1, 2);
    g->addWidget(makeLabel(page, "lblWeight", QStringLiteral("Reference load:"), 321), 2, 0);
    txtWeight = makeEdit(page, "txtWeight");
    g->addWidget(txtWeight, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Kg -->"), page), 2, 2);
    g->addWidget(makeLabel(page, "lblTorqueCaption", QStringLiteral("Torque will read:"), 322), 3, 0);
    lblTorque = makeLabel(page, "lblTorque", QStringLiteral("0"));
    g->addWidget(lblTorque, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("N*m"), page), 3, 2);
    cmdCalc = makeButton(page, "cmdCalc", QStringLiteral("Calibrate"), 323);
    g->addWidget(cmdCalc, 4, 0);
    g->addWidget(makeLabel(page, "lblFactorCaption", QStringLiteral("calibration factor"), 325), 5, 0);
    lblFactor = makeEdit(page, "lblFactor");
    g->addWidget(lblFactor, 5, 1);
    lblWarning = makeLabel(page, "lblWarning", QStringLiteral("Warning! factor outside range"), 326);
    setTextColour(lblWarning, kInvalid);
    lblWarning->hide();
    g->addWidget(lblWarning, 6, 0, 1, 3);
    chkRatio = new QCheckBox(QStringLiteral("Brake and flywheel are in the same axle"), page);
    chkRatio->setObjectName(QStringLiteral("chkRatio"));
    kv::common::setTag(chkRatio, QStringLiteral("324"));
    g->addWidget(chkRatio, 7, 0, 1, 3);
    lblRatio = makeLabel(page, "lblRatio", QStringLiteral("Brake ratio:"), 327);
    g->addWidget(lblRatio, 8, 0);
    txtRatio = makeEdit(page, "txtRatio");
    g->addWidget(txtRatio, 8, 1);
    lblRatioHint = makeLabel(
        page, "lblRatioHint",
        QStringLiteral("Number of turns of the brake for each turn of main shaft"), 328);
    lblRatioHint->setWordWrap(true);
    g->addWidget(lblRatioHint, 9, 0, 1, 3);
    cmdBack = makeButton(page, "cmdBack", QStringLiteral("<<< Back"), 329);
    cmdOK = makeButton(page, "cmdOK", QStringLiteral("OK"), 79);
    g->addWidget(cmdBack, 10, 0);
    g->addWidget(cmdOK, 10, 2);
    return page;
}

void frmLoadCell::loadSettings()
{
    kv::common::App &app = env_.app;
    kv::common::SettingsStore &s = app.store;
    const auto get = [&s](const char *key, const char *def) {
        return s.read(kv::common::kAppSettings, kCell, QString::fromLatin1(key),
                      QString::fromLatin1(def));
    };
    // The calibration in force, wherever it came from (the store, a dyno
    // profile, the configuration dialog).
    lblZero->setText(kv::common::plainSingle(app.cfg.lcell_zero));
    lblFactor->setText(kv::common::plainSingle(app.cfg.lcell_scale));
    txtRatio->setText(get("ratio", "1"));
    txtLever->setText(get("lever", "1000"));
    txtWeight->setText(get("weight", "10"));
    // Same axle when the stored ratio reads exactly 1. chkRatio_Click is called by hand because
    // setChecked emits toggled only when the state changes.
    chkRatio->setChecked(readNumber(txtRatio->text()) == 1);
    chkRatio_Click();
    ShowReferenceTorque();
}

// The torque is shown with no decimals, and cmdCalc_Click reads that rounded text back rather than
// the exact result.
void frmLoadCell::ShowReferenceTorque()
{
    const double torque =
        ReferenceTorque(readNumber(txtLever->text()), readNumber(txtWeight->text()));
    lblTorque->setText(kv::common::FormatNum(torque, 0));
}

void frmLoadCell::cmdCalc_Click()
{
    // CalibrationFactor takes the shown reference torque, the controller's current raw reading and
    // the zero box; the factor is shown with no decimals.
    const std::optional<double> factor =
        CalibrationFactor(readNumber(lblTorque->text()), env_.link.state.live.lcell_raw,
                          readNumber(lblZero->text()));
    // When no factor comes back, the box keeps its text, and that text is still range-checked and
    // applied.
    if (factor)
        lblFactor->setText(kv::common::FormatNum(*factor, 0));
    // The range test is on the box text, whether new or left from before. Out of range, the factor
    // turns red and the warning shows, but the factor is applied all the same.
    const bool valid = FactorInRange(readNumber(lblFactor->text()));
    setTextColour(lblFactor, valid ? kValid : kInvalid);
    lblWarning->setVisible(!valid);
    ApplyCalibration();
}

void frmLoadCell::cmdZero_Click()
{
    // The zero is the raw reading at this moment. The box gets it as a whole number, and
    // ApplyCalibration reads it back from there.
    const std::int32_t raw = env_.link.state.live.lcell_raw;
    env_.app.cfg.lcell_zero = static_cast<float>(raw);
    lblZero->setText(kv::common::plainInt(raw));
    ApplyCalibration();
}

// The applied calibration comes from the box texts, not from earlier assignments, so typed and
// computed values take the same path.
void frmLoadCell::ApplyCalibration()
{
    kv::common::App &app = env_.app;
    app.cfg.lcell_zero = readSingle(lblZero->text());
    app.cfg.lcell_scale = readSingle(lblFactor->text());
    kv::common::SaveLoadCellCal(app);
    // Ratio, lever and weight are stored as their numbers rewritten by plainDouble, not as typed.
    for (const auto &[key, box] : {std::pair{"ratio", txtRatio}, std::pair{"lever", txtLever},
                                   std::pair{"weight", txtWeight}})
        app.settings.SaveSettingEx(kv::common::kAppSettings, kCell, QString::fromLatin1(key),
                                   kv::common::plainDouble(readNumber(box->text())));
    kv::common::SetLoadCellScale(app);
    const auto by = env_.link.sentByOperator();
    env_.link.SendParamValue(kv::chart::CTRL_LC_SCALE, app.cfg.lcell_scale);
    env_.link.SendParamValue(kv::chart::CTRL_LC_ZERO, app.cfg.lcell_zero);
    // From here on, a close without OK restores these values.
    appliedZero_ = app.cfg.lcell_zero;
    appliedScale_ = app.cfg.lcell_scale;
}

void frmLoadCell::cmdOK_Click()
{
    ApplyCalibration();
    accept();
}

void frmLoadCell::Timer1_Timer()
{
    // On every tick the typed zero and factor become the live calibration, even before they are
    // applied; done() puts the applied ones back on cancel.
    kv::common::App &app = env_.app;
    app.cfg.lcell_zero = readSingle(lblZero->text());
    app.cfg.lcell_scale = readSingle(lblFactor->text());
    lblLoadCell->setText(kv::common::FormatNum(env_.link.state.live.load_cell_torque, 1));
}

void frmLoadCell::chkRatio_Click()
{
    const bool same = chkRatio->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(txtRatio), static_cast<QWidget *>(lblRatio),
                       static_cast<QWidget *>(lblRatioHint)})
        setTextColour(w, same ? kGrey : QColor(Qt::black));
    txtRatio->setEnabled(!same);
}

void frmLoadCell::done(int r)
{
    closing_ = true;
    // Closed without OK: the live calibration is the one last applied.
    if (r != QDialog::Accepted) {
        env_.app.cfg.lcell_zero = appliedZero_;
        env_.app.cfg.lcell_scale = appliedScale_;
    }
    // The timer stops here, so no tick copies the boxes over the restored calibration.
    Timer1->stop();
    leave();
    QDialog::done(r);
}

void frmLoadCell::leave()
{
    // Runs once, from done() or the destructor.
    if (left_)
        return;
    left_ = true;
    env_.link.state.windows.frmLoadCell_open = false;
    env_.askLink();
}

void frmLoadCell::keyPressEvent(QKeyEvent *event)
{
    // Every key goes to LanguageDebugKey first. QDialog then handles it, with Escape rejecting and
    // so reaching done().
    kv::common::LanguageDebugKey(env_.app, this, event->key(), event->modifiers());
    QDialog::keyPressEvent(event);
}

} // namespace kv::controllerwin
