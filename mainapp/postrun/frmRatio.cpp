/*
 * Works out the speed-to-engine-speed ratio in a tool window and sets it. The constructor builds
 * the widgets and runs Form_Load, which marks the window open in the link state, restores its
 * position, reads the OBD-II choice and starts a 40 ms timer. Each tick checks the OBD-II link,
 * may copy its engine speed into txtRPM, shows the roller speed on the gauge, keeps a valid typed
 * engine speed in the configuration and shows the ratio. Continue checks the shown ratio, sends it
 * or sets it locally by device model, closes and calls ButtonPressed(0). Form_Unload runs once,
 * from the close or the destructor.
 */
#include "frmRatio.h"

#include "ObdRpm.h"
#include "RatioRules.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"
#include "gaugecontrols/gauge.h"
#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/ParamHold.h"
#include "mainapp/common/SettingRangeText.h"
#include "mainapp/common/Settings.h"
#include "mainapp/common/ToolWindowFocus.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Twips.h"
#include "mainapp/common/Units.h"
#include "mainapp/common/WindowPlacement.h"
#include "mainapp/common/WindowPos.h"
#include "mainapp/devicelink/DeviceLink.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace kv::postrun
{

namespace
{
// 40 ms between ticks, 25 refreshes a second.
constexpr int kTickMs = 40;
constexpr int kDesignWidth = 6000;
// Window heights in twips with the Engine/Wheel frame shown and hidden.
constexpr int kHeightShown = 6735, kHeightHidden = 5160;
const QString kObdSection = QStringLiteral("OBDII");
const QString kObdKey = QStringLiteral("show_rpm_in_ratio");

// Names the widget and tags it when the tag is not negative, returning the same pointer so a
// widget can be made, named and stored in one expression.
template <typename W> W *named(W *w, const char *name, int tag = -1)
{
    w->setObjectName(QString::fromLatin1(name));
    if (tag >= 0)
        kv::common::setTag(w, QString::number(tag));
    return w;
}

// The label has no parent; adding it to a layout reparents it.
QLabel *text(const QString &caption, int tag, bool wrap = false)
{
    auto *l = new QLabel(caption);
    if (tag >= 0)
        kv::common::setTag(l, QString::number(tag));
    l->setWordWrap(wrap);
    return l;
}
} // namespace

frmRatio::frmRatio(RatioEnv env, QWidget *parent) : QDialog(parent), env_(std::move(env))
{
    setObjectName(QStringLiteral("frmRatio"));
    kv::common::TakeFocusWhenShown(this);
    setAttribute(Qt::WA_DeleteOnClose);
    kv::common::setTag(this, QStringLiteral("139"));
    setWindowTitle(QStringLiteral("RATIO"));
    build();
    // The window is set up before anyone shows it, including its flags and stored position.
    Form_Load();
}

frmRatio::~frmRatio()
{
    // Reached when the window is deleted; unloaded_ makes this a no-op when closeEvent already
    // unloaded.
    Form_Unload();
}

void frmRatio::build()
{
    auto *top = new QVBoxLayout(this);
    top->addWidget(
        text(QStringLiteral("This tool is useful to calculate the KMH/RPM ratio when the "
                            "engine RPM is not available."),
             89, true));

    auto *measure = new QHBoxLayout;
    gauge = named(new kv::gauges::gauge, "gauge");
    gauge->setCaption(QStringLiteral("Roller"));
    gauge->setMinimumSize(kv::common::toPixels(2400), kv::common::toPixels(2400));
    measure->addWidget(gauge);

    auto *fields = new QGridLayout;
    txtRPM = named(new QLineEdit(QStringLiteral("6000")), "txtRPM");
    fields->addWidget(text(QStringLiteral("Engine RPM"), 3), 0, 0);
    fields->addWidget(txtRPM, 0, 1);
    chkRpmOBDII =
        named(new QCheckBox(QStringLiteral("Get RPM From OBDII Channels")), "chkRpmOBDII", 522);
    // Off until followObd finds a ready link.
    chkRpmOBDII->setEnabled(false);
    fields->addWidget(chkRpmOBDII, 1, 0, 1, 2);
    lblRatio = named(new QLabel(QStringLiteral("***")), "lblRatio");
    QFont big = lblRatio->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    lblRatio->setFont(big);
    fields->addWidget(text(QStringLiteral("RATIO:"), 12), 2, 0);
    fields->addWidget(lblRatio, 2, 1);
    fields->setRowStretch(3, 1);
    measure->addLayout(fields, 1);
    top->addLayout(measure);

    top->addWidget(
        text(QStringLiteral("At top gear, put the engine at the desired RPM and press the "
                            "Finish button."),
             88, true));
    auto *buttons = new QHBoxLayout;
    cmdMostrar = named(new QPushButton(QStringLiteral("...")), "cmdMostrar");
    cmdMostrar->setAutoDefault(false);
    cmdTerminar = named(new QPushButton(QStringLiteral("&Continue")), "cmdTerminar", 90);
    // Continue is the default button, so Enter presses it; cmdMostrar is kept from taking that
    // role.
    cmdTerminar->setDefault(true);
    buttons->addWidget(cmdMostrar);
    buttons->addStretch(1);
    buttons->addWidget(cmdTerminar);
    top->addLayout(buttons);

    Frame2 = named(new QGroupBox(QStringLiteral("Engine/Wheel Ratio")), "Frame2", 84);
    auto *gear = new QGridLayout(Frame2);
    gear->addWidget(text(QStringLiteral("This tool is useful to calculate the ratio by using the "
                                        "transmission ratio and the wheel lenght."),
                         86, true),
                    0, 0, 1, 2);
    txtNum = named(new QLineEdit(QStringLiteral("6.1")), "txtNum", 115);
    txtNum->setToolTip(
        QStringLiteral("Numero de vueltas que da el motor en 6ª para una vuelta de la rueda"));
    txtLongitud = named(new QLineEdit(QStringLiteral("1.021")), "txtLongitud");
    lblRatio2 = named(new QLabel(QStringLiteral("***")), "lblRatio2");
    gear->addWidget(text(QStringLiteral("Engine/Wheel Ratio"), 84), 1, 0);
    gear->addWidget(txtNum, 1, 1);
    gear->addWidget(text(QStringLiteral("Wheel Lenght (meters)"), 87), 2, 0);
    gear->addWidget(txtLongitud, 2, 1);
    gear->addWidget(text(QStringLiteral("RATIO:"), 12), 3, 0);
    gear->addWidget(lblRatio2, 3, 1);
    // The frame starts hidden; cmdMostrar toggles it and fitHeight picks the height to match.
    Frame2->setVisible(false);
    top->addWidget(Frame2);
    top->addStretch(1);

    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(kTickMs);

    connect(cmdTerminar, &QPushButton::clicked, this, &frmRatio::cmdTerminar_Click);
    connect(cmdMostrar, &QPushButton::clicked, this, &frmRatio::cmdMostrar_Click);
    connect(chkRpmOBDII, &QCheckBox::toggled, this, &frmRatio::chkRpmOBDII_Click);
    // The gear ratio is recomputed on every edit of either field.
    connect(txtNum, &QLineEdit::textChanged, this, &frmRatio::ComputeGearRatio);
    connect(txtLongitud, &QLineEdit::textChanged, this, &frmRatio::ComputeGearRatio);
    connect(Timer1, &QTimer::timeout, this, &frmRatio::Timer1_Timer);
}

void frmRatio::Form_Load()
{
    kv::common::App &app = env_.app;
    env_.link.state.windows.tool_window_open = true;
    // The flags are set before the window is first shown; setting them on a shown window would
    // hide it.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    fitHeight();
    // A stored position wins; without one the window is placed when first shown.
    if (!kv::common::LoadWindowPos(app, this))
        kv::common::PlaceOnFirstShow(this);

    const QString shown =
        app.store.read(kv::common::kAppSettings, kObdSection, kObdKey, QStringLiteral("1"));
    // A missing key reads as "1", so the box starts checked; the toggled connection made in build
    // then writes "1" back and colours txtRPM.
    chkRpmOBDII->setChecked(shown == QLatin1String("1"));
    followObd();
    txtRPM->setText(kv::common::plainInt(app.cfg.rpm_for_ratio));
    // The gauge's maximum is channel 0's max value, and only with a chart.
    if (app.chart)
        gauge->setMax(app.chart->gch(0, kv::chart::chmaxv).toFloat());
    gauge->setValue(float(app.cfg.rpm_for_ratio));
    gauge->setUnit(app.units.speed_label);
    kv::common::TranslateForm(app, this);
    env_.link.state.windows.frmRatio_open = true;
    if (env_.SetLinkState)
        env_.SetLinkState();
    // The fields got their texts before textChanged was connected, so the first gear ratio is
    // computed here.
    ComputeGearRatio();
    Timer1->start();
}

void frmRatio::fitHeight()
{
    // isVisibleTo answers before the window itself is shown, so this works from Form_Load too.
    const int height = Frame2->isVisibleTo(this) ? kHeightShown : kHeightHidden;
    kv::common::SetDesignSize(
        this, {kv::common::toPixels(kDesignWidth), kv::common::toPixels(height)}, true);
}

void frmRatio::followObd()
{
    // The box is usable only while the OBD-II library reports a ready link.
    const bool loaded = env_.obd && env_.obd->loadError().isEmpty();
    const bool ready = loaded && env_.obd->ready();
    chkRpmOBDII->setEnabled(ready);
    if (ready)
        chkRpmOBDII->setToolTip({});
    else if (!loaded)
        chkRpmOBDII->setToolTip(
            QStringLiteral("The OBD-II library obdbridge38 could not be loaded: %1")
                .arg(env_.obd ? env_.obd->loadError() : QStringLiteral("not available")));
    else
        chkRpmOBDII->setToolTip(
            QStringLiteral("The OBD-II library obdbridge38 has no ready link."));
}

void frmRatio::Timer1_Timer()
{
    kv::common::App &app = env_.app;
    followObd();
    // Only with a ready link and the box checked; an empty or non-finite reading leaves txtRPM as
    // it is.
    if (chkRpmOBDII->isEnabled() && chkRpmOBDII->isChecked()) {
        // Truncated toward zero: 2499.7 becomes "2499".
        if (const std::optional<float> v = env_.obd->engineRpm(); v && std::isfinite(*v))
            txtRPM->setText(kv::common::plainInt(std::int64_t(std::trunc(*v))));
    }
    const float roller = env_.link.state.live.roller_rpm;
    gauge->setValue(std::trunc(roller));
    std::int32_t rpm = app.cfg.rpm_for_ratio;
    // When ReadEngineRpm refuses the text, the last accepted engine speed stays in force and the
    // ratio is computed from it.
    if (ReadEngineRpm(txtRPM->text(), rpm))
        app.cfg.rpm_for_ratio = rpm;
    lblRatio->setText(RatioText(app.cfg.rpm_for_ratio, roller));
}

void frmRatio::cmdTerminar_Click()
{
    kv::common::App &app = env_.app;
    // Parses the ratio label; the placeholder "***" or any other text without a ratio gives an
    // empty result.
    const std::optional<float> shown = ContinueRatio(lblRatio->text());
    // Without a ratio shown the one in force stays and nothing starts.
    if (!shown) {
        app.warning(QStringLiteral("No ratio is shown (%1): type the engine speed and hold the "
                                   "roller above 100 rpm, then Continue. The ratio in force "
                                   "stays.")
                        .arg(lblRatio->text()));
        return;
    }
    // A ratio the controller cannot hold is neither kept nor sent.
    if (!kv::common::InRange(kv::common::kRpmRatioRange, *shown)) {
        app.warning(kv::common::NotInRange(lblRatio->text(), kv::common::kRpmRatioRange) +
                    QLatin1Char('.'));
        return;
    }
    // Kept and sent as the ratio key holds it, at the window's decimals.
    const float ratio =
        kv::common::HeldParam(kv::chart::CTRL_RATIO, *shown, app.cfg.device_model, 3);
    // The ratio is in force once the controller takes it; one refused
    // leaves the ratio in force and the window open, the status bar saying
    // why.
    if (app.cfg.device_model >= 4) {
        // Held for the whole block, so it spans the send of the ratio.
        const auto by = env_.link.sentByOperator();
        if (!env_.link.SendParamValue(kv::chart::CTRL_RATIO, ratio))
            return;
    } else {
        // Models below 4 take the ratio in the link's local parameters and in the application.
        env_.link.SetParamLocal(kv::chart::CTRL_RATIO, ratio);
        kv::common::SetRpmRatio(app, ratio);
    }
    env_.link.state.windows.tool_window_open = false;
    app.cfg.useclamp = 0;
    // The start button's logic runs once the window is gone.
    const std::function<void(std::int16_t)> press = env_.ButtonPressed;
    close();
    if (press)
        press(0);
}

void frmRatio::cmdMostrar_Click()
{
    // Each click flips the frame and resizes the window to the matching height.
    Frame2->setVisible(!Frame2->isVisibleTo(this));
    fitHeight();
}

void frmRatio::chkRpmOBDII_Click()
{
    // The choice is stored on every toggle, including the one Form_Load causes.
    env_.app.store.write(kv::common::kAppSettings, kObdSection, kObdKey,
                         chkRpmOBDII->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    QPalette p = txtRPM->palette();
    p.setColor(QPalette::Base, QColor(0xC0, 0xFF, 0xC0));
    p.setColor(QPalette::Text, Qt::black);
    txtRPM->setPalette(p);
}

void frmRatio::ComputeGearRatio()
{
    lblRatio2->setText(
        GearRatioText(env_.app.cfg.roller_diameter, txtNum->text(), txtLongitud->text()));
}

void frmRatio::keyPressEvent(QKeyEvent *event)
{
    // Esc goes through close, not reject, so closeEvent saves the position, stops the timer and
    // unloads, and the window is deleted.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // F5 works exactly like Continue.
    if (event->key() == Qt::Key_F5) {
        cmdTerminar_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmRatio::closeEvent(QCloseEvent *event)
{
    kv::common::SaveWindowPos(env_.app, this);
    // Stopped before unloading, so no tick runs after the link state is cleared.
    Timer1->stop();
    QDialog::closeEvent(event);
    // Only an accepted close unloads; an ignored one keeps the window's link state.
    if (event->isAccepted())
        Form_Unload();
}

void frmRatio::Form_Unload()
{
    // The guard makes the unload run once, whether it comes from closeEvent or the destructor.
    if (unloaded_)
        return;
    unloaded_ = true;
    {
        // Held for the inner block only, so just the "S" sent here is marked as coming from the
        // stream sender.
        const auto by = env_.link.sentBy(kv::devicelink::Sender::Stream);
        env_.link.SendLetters(QStringLiteral("S"));
    }
    env_.link.state.windows.frmRatio_open = false;
    // SetLinkState is optional and is called only when set.
    if (env_.SetLinkState)
        env_.SetLinkState();
    env_.link.state.windows.tool_window_open = false;
}

} // namespace kv::postrun
