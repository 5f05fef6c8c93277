/*
 * Builds and drives the message window's two panels, each a full-size frame hidden until
 * vermensaje picks one by number and shows the window. Panel 1 starts the five-second Timer1,
 * whose tick closes the window. Panel 2 resets the arming flag and then relies on the owner
 * calling actualizar with each live reading; actualizar feeds autoStartStep and presses the start
 * button through RunControl. The light's colour and the shared message_panel number record the
 * window's state, and every close clears that number and applies the warm-up box.
 */
#include "frmMessage.h"

#include "RunControl.h"

#include "mainapp/common/App.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Twips.h"
#include "mainapp/common/WindowPlacement.h"
#include "mainapp/common/WindowPos.h"
#include "mainapp/devicelink/DeviceLink.h"
#include "mainapp/gauges/GaugesEnv.h"
#include "platform/fonts/BundledFonts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace kv::run
{

namespace
{

constexpr auto px = [](int t) { return kv::common::toPixels(t); };

QFont arial(double points, bool bold = false)
{
    QFont f(kv::fonts::BundledFamily(QStringLiteral("Arial")));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

// The margin keeps arming away from the press point. In rpm mode with a start of 6000, a value
// below 5900 arms and, once armed, 5999 or more presses; in speed mode arming needs a value below
// 5995. With stopmode 2 the same works mirrored on the stop value. Press reads only the caller's
// armed flag, so one call never both arms and presses.
AutoStartStep autoStartStep(std::int32_t value, std::int32_t startValue, std::int32_t stopValue,
                            std::int32_t stopmode, bool rpmMode, bool armed)
{
    const std::int32_t margin = rpmMode ? 100 : 5;
    AutoStartStep step;
    if (stopmode == 2) {
        step.arm = value > stopValue + margin;
        step.press = armed && value <= stopValue - 1;
    } else {
        step.arm = value < startValue - margin;
        step.press = armed && value >= startValue - 1;
    }
    return step;
}

frmMessage::frmMessage(kv::common::App &app, kv::gaugewin::GaugesShared &shared,
                       kv::devicelink::DeviceLink &link, RunControl &run, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      app_(app), shared_(shared), link_(link), run_(run)
{
    setObjectName(QStringLiteral("frmMessage"));
    setWindowTitle(QStringLiteral("Message"));
    kv::common::setTag(this, QStringLiteral("202"));
    // The design sizes go through toPixels, as do all geometries in buildPanels.
    setFixedSize(px(kDesignWidth), px(kDesignHeight));
    buildPanels();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &frmMessage::Timer1_Timer);
    // Any click, checking or unchecking, writes 0 to the setting at once; neither box ever writes
    // it back.
    connect(chkDesactivar, &QCheckBox::clicked, this, [this] { app_.cfg.automatic_start = 0; });
    connect(chkMensaje, &QCheckBox::clicked, this, [this] { app_.cfg.warmup = 0; });
    kv::common::TranslateForm(app_, this);
    kv::common::PlaceOnFirstShow(this, kv::common::CentreOver::Screen);
}

frmMessage::~frmMessage() = default;

void frmMessage::buildPanels()
{
    // Index 0 stays null, so vermensaje can index the panels directly by its argument 1 or 2.
    for (int i = 1; i <= 2; ++i) {
        fraMensaje[i] = new QFrame(this);
        fraMensaje[i]->setObjectName(QStringLiteral("fraMensaje%1").arg(i));
        fraMensaje[i]->setGeometry(0, 0, width(), height());
        fraMensaje[i]->hide();
    }
    QFrame *warm = fraMensaje[1];
    Label1 = new QLabel(
        QStringLiteral("Caliente el motor y pulse el botón para comenzar el ensayo."), warm);
    Label1->setObjectName(QStringLiteral("Label1"));
    kv::common::setTag(Label1, QStringLiteral("57"));
    Label1->setFont(arial(32.25));
    Label1->setWordWrap(true);
    Label1->setGeometry(px(120), px(120), px(6300), px(3600));
    chkMensaje = new QCheckBox(QStringLiteral("No volver a ver este mensaje"), warm);
    chkMensaje->setObjectName(QStringLiteral("chkMensaje"));
    kv::common::setTag(chkMensaje, QStringLiteral("201"));
    chkMensaje->setGeometry(px(120), px(3900), px(6300), px(375));

    QFrame *start = fraMensaje[2];
    lblMensaje = new QLabel(
        QStringLiteral("Con el motor por debajo de las RPM indicadas, acelere al máximo."), start);
    lblMensaje->setObjectName(QStringLiteral("lblMensaje"));
    kv::common::setTag(lblMensaje, QStringLiteral("56"));
    lblMensaje->setFont(arial(32.25));
    lblMensaje->setWordWrap(true);
    lblMensaje->setGeometry(px(120), px(120), px(6300), px(2400));
    txtActual = new QLineEdit(start);
    txtActual->setObjectName(QStringLiteral("txtActual"));
    txtActual->setReadOnly(true);
    txtActual->setAlignment(Qt::AlignRight);
    txtActual->setFont(arial(32.25, true));
    txtActual->setStyleSheet(QStringLiteral("QLineEdit { color: #006400; background: #90ee90; }"));
    txtActual->setGeometry(px(1800), px(2640), px(3000), px(900));
    lblRpm = new QLabel(start);
    lblRpm->setObjectName(QStringLiteral("lblRpm"));
    lblRpm->setFont(arial(12, true));
    lblRpm->setGeometry(px(4900), px(2900), px(1500), px(400));
    semaforo = new QFrame(start);
    semaforo->setObjectName(QStringLiteral("semaforo"));
    semaforo->setGeometry(px(240), px(2640), px(1300), px(900));
    chkDesactivar = new QCheckBox(QStringLiteral("Desactivar Inicio automatico"), start);
    chkDesactivar->setObjectName(QStringLiteral("chkDesactivar"));
    kv::common::setTag(chkDesactivar, QStringLiteral("200"));
    chkDesactivar->setGeometry(px(120), px(3900), px(6300), px(375));
    setLight(kRed);
}

void frmMessage::setLight(int colour)
{
    semaforoColour_ = colour;
    // Unpacks 0xBBGGRR: kRed 255 gives (255,0,0) and kGreen 65280 gives (0,255,0).
    const QColor c(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    semaforo->setStyleSheet(
        QStringLiteral("QFrame { background: %1; border-radius: 12px; }").arg(c.name()));
}

void frmMessage::vermensaje(int mensaje)
{
    // Stored before any check, so the shared number holds the request even when the panel ends up
    // not shown.
    shared_.message_panel = mensaje;
    for (int i = 1; i <= 2; ++i)
        fraMensaje[i]->hide();
    // Zero only hides both panels; the window's own visibility stays as it was.
    if (mensaje == 0)
        return;
    if (mensaje == 1) {
        if (app_.cfg.warmup == 0)
            return;
        Timer1->start();
    } else if (mensaje == 2) {
        // Stops a warm-up countdown so it cannot close the automatic start panel five seconds
        // later.
        Timer1->stop();
        // Each showing starts unarmed: the value must drop below the start less the margin again
        // before a press.
        start_armed = false;
        run_.autostart_shown = true;
        lblRpm->setText(app_.cfg.automode != 0 ? QStringLiteral("RPM") : app_.units.speed_label);
        if (app_.cfg.automatic_start != 0) {
            setLight(kRed);
            if (app_.cfg.auto_rpm_start == 0)
                app_.cfg.auto_rpm_start = 6000;
            // Only with the automatic start on does the label take language entry 195; otherwise
            // it keeps its current text.
            lblMensaje->setText(app_.lang_text(195));
        }
    } else {
        // Any number but 0, 1 or 2 leaves both panels hidden and shows nothing.
        return;
    }
    fraMensaje[mensaje]->show();
    show();
}

void frmMessage::actualizar()
{
    const kv::common::SettingsState &cfg = app_.cfg;
    const std::int32_t value = link_.state.live.auto_value;
    txtActual->setText(QString::number(value));
    // Uses start_armed from before this reading, so the reading that arms cannot press; a later
    // one at or past the press point does.
    const AutoStartStep step = autoStartStep(value, cfg.auto_rpm_start, cfg.auto_rpm_stop,
                                             cfg.stopmode, cfg.automode != 0, start_armed);
    if (step.arm) {
        setLight(kGreen);
        start_armed = true;
    }
    // Argument 0 goes to the same start-button handler that F5 calls.
    if (step.press)
        run_.ButtonPressed(0);
}

void frmMessage::Timer1_Timer()
{
    close();
}

void frmMessage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc drops the automatic start and leaves the gauges on their own without starting a run.
        run_.autostart_shown = false;
        shared_.gauges_only = true;
        close();
        return;
    }
    if (event->key() == Qt::Key_F5) {
        run_.ButtonPressed(0);
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmMessage::closeEvent(QCloseEvent *event)
{
    kv::common::SaveWindowPos(app_, this);
    shared_.message_panel = 0;
    // A warm-up setting reset to 1 after the box's click is cleared again here.
    if (chkMensaje->isChecked())
        app_.cfg.warmup = 0;
    event->accept();
}

} // namespace kv::run
