/*
 * Builds a fixed-layout PID monitor window with thirteen numeric boxes laid out from `kDesign`,
 * two trace pictures, the PID parameter tabs and a few buttons. `Form_Load` must run after
 * construction: it translates the form, widens it to fit its texts, places it, loads the box
 * bindings, draws the axes, and only then registers the window as open with the link and asks for
 * all parameters. `unload` undoes that registration once, either from the close event or from the
 * destructor. `UpdateChannels` adds one trace column per call and refreshes the boxes every sixth
 * call, and `Update` passes parameter changes to the tabs; both do nothing while the handshake
 * runs. An application-wide event filter sends each key press to `Form_KeyDown` once, and a press
 * on the firmware label to `lblFW_ver_Click`.
 */
#include "frmPIDMonitor.h"

#include "DeviceLink.h"
#include "PidParamTabs.h"
#include "TracePicture.h"

#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/ImageFile.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/ToolWindowFocus.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/WindowPos.h"
#include "mainapp/widgets/BoxKey.h"
#include "mainapp/widgets/WindowFit.h"

#include "chartcontrol/KVView38.h"
#include "gaugecontrols/number.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kv::devicelink
{
namespace
{

using kv::gaugewin::boxCode;

// Settings section that holds the box bindings under the keys "number0" to "number12".
const QString kSection = QStringLiteral("frmPIDmonitor");
constexpr int kWidth = 1258;
constexpr int kHeight = 656;
constexpr int kBoxW = 160;
constexpr int kBoxH = 83;
constexpr int kBoxGap = 2;
constexpr QPoint kControlAt{208, 92};
constexpr QPoint kRpmAt{208, 376};
// 7 pixels of space between the tab control and the trace pictures.
constexpr int kGap = 208 - 201; // between the tab control and the traces
constexpr int kSecondRowY = 288;
// The counter must exceed 5, so the boxes refresh on every sixth unforced call.
constexpr int kRefreshEvery = 5;
constexpr int kMinInnerW = 200;
constexpr int kMinInnerH = 400;
constexpr int kDefaultMaxRpm = 12000;
// A maximum engine RPM below 1000 is replaced by 12000, both when the window is resized and when
// the maximum is entered.
constexpr int kMinMaxRpm = 1000;

// `index` is both the slot in `number` and the object-name suffix, and `row` and `order` fix the
// box's position. `key` is the channel key the box starts with, and `colour` goes unchanged to
// `setForeColor`.
struct BoxDesign {
    int index;
    int row; // 0 top, 1 second
    int order;
    char key; // 0: none
    const char *caption;
    std::uint32_t colour; // 0xBBGGRR
};

// The indexes 0 to 12 each appear exactly once, so every one of the `kBoxes` slots is filled.
constexpr BoxDesign kDesign[] = {
    {6, 0, 0, '=', "Brake", 0},
    {7, 0, 1, '2', "Power (Steady)", 0},
    {8, 0, 2, '3', "Torque (Steady)", 0xC00000},
    {9, 0, 3, 'I', "Load Cell", 0x800080},
    {0, 0, 4, 0, "Spare", 0},
    {1, 0, 5, 0, "Spare", 0},
    {2, 0, 6, 0, "Spare", 0},
    {12, 1, 0, '5', "Calculated RPM", 0},
    {10, 1, 1, '1', "Engine RPM", 0xFF0000},
    {11, 1, 2, '<', "PID Target", 0xC000C0},
    {3, 1, 3, 0, "Spare", 0},
    {4, 1, 4, 0, "Spare", 0},
    {5, 1, 5, 0, "Spare", 0},
};

QPushButton *button(QWidget *parent, const char *name, const char *caption, const char *tag,
                    QRect r)
{
    auto *b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    kv::common::setTag(b, QString::fromLatin1(tag));
    b->setGeometry(r);
    return b;
}

// The screen point lies on the control, edges included.
bool underPoint(const QWidget *w, QPoint screen)
{
    // The comparisons with `<=` count a point one pixel past the right or bottom edge as inside.
    const QPoint at = w->mapFromGlobal(screen);
    return at.x() >= 0 && at.y() >= 0 && at.x() <= w->width() && at.y() <= w->height();
}

} // namespace

// `traces` takes references to both pictures. It is declared after `picControl`, `picRPM` and
// `stab`, so they are built before it.
frmPIDMonitor::frmPIDMonitor(kv::common::App &app, kv::common::Dialogs &dialogs, DeviceLink &link,
                             StepTestSettings &stepTest, PidMonitorHooks hooks, QWidget *parent)
    : QWidget(parent, Qt::Window), picControl(new TracePicture(this, QColor(224, 255, 224))),
      picRPM(new TracePicture(this, palette().color(QPalette::HighlightedText))),
      stab(new PidParamTabs(app, link, stepTest, this)), traces(*picControl, *picRPM), app_(app),
      dialogs_(dialogs), link_(link), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("frmPIDMonitor"));
    kv::common::TakeFocusWhenShown(this);
    kv::common::setTag(this, QStringLiteral("272"));
    setWindowTitle(QStringLiteral("PID Monitor"));
    resize(kWidth, kHeight);
    buildBoxes();
    picControl->setObjectName(QStringLiteral("picControl"));
    picControl->setGeometry(QRect(kControlAt, QSize(842, 191)));
    picRPM->setObjectName(QStringLiteral("picRPM"));
    picRPM->setGeometry(QRect(kRpmAt, QSize(842, 273)));
    stab->setGeometry(2, 92, 199, 457);

    cmdRecall = button(this, "cmdRecall", "Recall", "348", {2, 552, 199, 24});
    cmdRecall->setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(128,255,128); }"));
    chkMouseWheel = new QCheckBox(QStringLiteral("Mouse Wheel Control"), this);
    chkMouseWheel->setObjectName(QStringLiteral("chkMouseWheel"));
    kv::common::setTag(chkMouseWheel, QStringLiteral("510"));
    chkMouseWheel->setGeometry(4, 580, 197, 20);
    chkEngine = new QCheckBox(QStringLiteral("Show Engine RPM"), this);
    chkEngine->setObjectName(QStringLiteral("chkEngine"));
    kv::common::setTag(chkEngine, QStringLiteral("3"));
    chkEngine->setGeometry(4, 602, 197, 20);
    chkEngine->setChecked(true);
    auto *fw = new QLabel(QStringLiteral("FW"), this);
    fw->setGeometry(4, 628, 24, 20);
    lblFW_ver = new QLabel(this);
    lblFW_ver->setObjectName(QStringLiteral("lblFW_ver"));
    lblFW_ver->setFrameShape(QFrame::Box);
    lblFW_ver->setToolTip(QStringLiteral("Firmware Version"));
    lblFW_ver->setGeometry(30, 628, 171, 20);
    lblFW_ver->installEventFilter(this);
    // Clear and Save sit 96 pixels from the right edge. `resizeEvent` keeps them there, and
    // `fitToText` leaves them out of its shift.
    cmdClear = button(this, "cmdClear", "Clear", "490", {kWidth - 96, 4, 90, 24});
    cmdSave = button(this, "cmdSave", "Save", "235", {kWidth - 96, 32, 90, 24});

    connect(cmdRecall, &QPushButton::clicked, this, [this] { stab->Recall(); });
    connect(cmdClear, &QPushButton::clicked, this, &frmPIDMonitor::DrawAxes);
    connect(cmdSave, &QPushButton::clicked, this, &frmPIDMonitor::cmdSave_Click);
    connect(chkEngine, &QCheckBox::clicked, this, &frmPIDMonitor::DrawAxes);
    connect(chkMouseWheel, &QCheckBox::toggled, this, &frmPIDMonitor::mouseWheelChanged);
    connect(picRPM, &TracePicture::pressed, this,
            [this](Qt::MouseButton, int x, int) { picRPM_MouseDown(x); });
    // Lets the window see key presses aimed at any child. The destructor removes the filter before
    // this object goes away.
    qApp->installEventFilter(this);
}

frmPIDMonitor::~frmPIDMonitor()
{
    qApp->removeEventFilter(this);
    // Covers a window destroyed without a close event. After `closeEvent` has run, `loaded_` is
    // false and this call does nothing.
    unload();
}

void frmPIDMonitor::unload()
{
    // Only a completed `Form_Load` sets `loaded_`, so the open flag, the registration and the
    // stream decision are undone at most once per load.
    if (!loaded_)
        return;
    loaded_ = false;
    link_.state.windows.frmPIDMonitor_open = false;
    link_.windows.close(ParamWindowSlot::PIDMonitor);
    kv::common::runHook(hooks_.SetLinkState);
}

void frmPIDMonitor::buildBoxes()
{
    for (const BoxDesign &d : kDesign) {
        auto *box = new kv::gauges::number(this);
        box->setObjectName(QStringLiteral("number") + QString::number(d.index));
        // The size is passed multiplied by 15, as 2400 by 1245, for the box's 160 by 83 pixels.
        box->setSizeTwips(kBoxW * 15, kBoxH * 15);
        // For example, row 0, order 3 gives x = 2 + 3 * 162 = 488 at y 4. Row 1, order 2 gives x =
        // 208 + 324 = 532 at y 288.
        const int x = (d.row == 0 ? 2 : kControlAt.x()) + d.order * (kBoxW + kBoxGap);
        box->move(x, d.row == 0 ? 4 : kSecondRowY);
        box->setDecs(0);
        box->setCaption(QString::fromLatin1(d.caption));
        box->setForeColor(d.colour);
        if (d.key != 0)
            box->setKey(QString(QLatin1Char(d.key)));
        number[std::size_t(d.index)] = box;
        connect(box, &kv::gauges::GaugeBase::DblClick, this, [this, box] {
            if (hooks_.ShowBoxProperties)
                hooks_.ShowBoxProperties(box);
        });
        connect(box, &kv::gauges::GaugeBase::MouseDown, this,
                [this, box](short buttonPressed, short, float, float) {
                    // A double click, or a press with button code 2, opens the properties for the
                    // box captured in the lambda.
                    if (buttonPressed == 2 && hooks_.ShowBoxProperties)
                        hooks_.ShowBoxProperties(box);
                });
    }
}

bool frmPIDMonitor::handshakeRunning() const
{
    // With no hook set, the handshake counts as not running.
    return hooks_.handshakeRunning && hooks_.handshakeRunning();
}

void frmPIDMonitor::Form_Load()
{
    kv::common::TranslateForm(app_, this);
    // These two tabs stay hidden until Ctrl+F1.
    stab->setTabVisible(1, false);
    stab->setTabVisible(2, false);
    // `fitToText` runs first, so that both placement helpers know the width the widened layout
    // needs.
    const QSize needed(fitToText(), kHeight);
    if (kv::common::LoadWindowPos(app_, this))
        kv::widgets::KeepOnScreen(this, needed);
    else
        kv::widgets::PlaceOverOwner(this, needed);
    stab->FillSharedFields();
    lblFW_ver->setText(link_.state.identity.fw_version_text);
    loadBoxes();
    DrawAxes();
    // The window is marked loaded and registered only after its fields, boxes and axes are ready.
    // `BroadcastAllParams` comes after registration, so this window's `Update` receives the
    // values.
    loaded_ = true;
    link_.state.windows.frmPIDMonitor_open = true;
    link_.windows.open(ParamWindowSlot::PIDMonitor, this);
    kv::common::runHook(hooks_.SetLinkState);
    link_.BroadcastAllParams();
    // Restored last. The toggle handler runs only if the stored value differs from the unchecked
    // default, and it writes the setting back unless `stab->cargando` is set.
    chkMouseWheel->setChecked(app_.store.read(kv::common::kAppSettings, QStringLiteral("PID"),
                                              QStringLiteral("mouse_wheel"),
                                              QStringLiteral("0")) == QLatin1String("1"));
}

int frmPIDMonitor::fitToText()
{
    // A negative growth is clamped to 0, so the tab control never shrinks.
    stab->resize(stab->width() + std::max(0, kv::widgets::GrowControlsToText(stab)),
                 stab->height());
    // With the design geometry, the tab's right edge is 200, and 200 + 1 + 7 - 208 = 0, so nothing
    // moves. If the tabs grow by 30 pixels, the shift is 30.
    const int shift = std::max(0, stab->geometry().right() + 1 + kGap - picControl->x());
    const int edge = picControl->x();
    if (shift > 0) {
        // Every direct child at or right of the old trace edge moves, including the top-row boxes
        // from x 326 on, the second row and both pictures.
        for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->x() >= edge && w != cmdClear && w != cmdSave)
                w->move(w->x() + shift, w->y());
    }
    // The design width plus however far the traces moved, or the current width if that is larger.
    return std::max(width(), kWidth + (picControl->x() - kControlAt.x()));
}

void frmPIDMonitor::loadBoxes()
{
    // A box never bound keeps its design channel, so its caption is the
    // channel's name from the first opening on.
    for (int i = 0; i < kBoxes; ++i) {
        kv::gauges::number *box = number[std::size_t(i)];
        const QString stored = app_.store.read(kv::common::kAppSettings, kSection,
                                               QStringLiteral("number") + QString::number(i));
        // An empty stored key falls back to the design key. A box that has neither is disabled and
        // skipped.
        const QString value = stored.isEmpty() ? box->Key() : stored;
        if (value.isEmpty()) {
            box->setEnabled(false);
            continue;
        }
        box->setKey(value);
        const int code = boxCode(box);
        // With no chart, a negative code or an unknown channel, the index is -1 and the caption
        // and decimals stay as they were.
        const std::int16_t index =
            app_.chart && code >= 0 ? app_.chart->FindGch(std::int16_t(code)) : -1;
        if (index >= 0) {
            box->setCaption(app_.chart->gch(index, kv::chart::chname).toString());
            box->setDecs(std::int16_t(app_.chart->gch(index, kv::chart::chdecs).toInt()));
        }
    }
}

void frmPIDMonitor::saveBoxes()
{
    // Every box's current key is written, even an empty one. On the next load, an empty value
    // falls back to the design key.
    for (int i = 0; i < kBoxes; ++i)
        app_.store.write(kv::common::kAppSettings, kSection,
                         QStringLiteral("number") + QString::number(i),
                         number[std::size_t(i)]->Key());
}

void frmPIDMonitor::refreshBoxes()
{
    const LiveValues &live = link_.state.live;
    for (kv::gauges::number *box : number) {
        const int code = boxCode(box);
        if (code < 0) {
            box->setEnabled(false);
            continue;
        }
        // A box whose code has no chart channel is left as it is.
        const std::int16_t index = app_.chart ? app_.chart->FindGch(std::int16_t(code)) : -1;
        if (index < 0)
            continue;
        box->setEnabled(live.ch_raw[std::size_t(code)] >= 0);
        // Negative decimal counts from the chart are clamped to 0.
        box->setDecs(std::int16_t(std::max(0, app_.chart->gch(index, kv::chart::chdecs).toInt())));
        box->setValue(live.ch_value[std::size_t(code)]);
        box->setEnabled(true);
    }
}

void frmPIDMonitor::UpdateChannels(bool force)
{
    // During the handshake the refresh counter does not advance either.
    if (handshakeRunning())
        return;
    ++refresh_count;
    if (force || refresh_count > kRefreshEvery) {
        refresh_count = 0;
        refreshBoxes();
    }
    const LiveValues &live = link_.state.live;
    TraceSample s;
    s.engine = live.ch_value[49];
    s.target = live.ch_value[60];
    s.brake = live.ch_value[61];
    // The calculated trace is `rpm_ratio` times the value of channel 48.
    s.calc = app_.cfg.rpm_ratio * live.ch_value[48];
    traces.Column(s, chkEngine->isChecked(), app_.cfg.max_engine_rpm);
}

void frmPIDMonitor::Update(std::int16_t &key, float &value)
{
    if (handshakeRunning())
        return;
    stab->Update(key, value);
}

void frmPIDMonitor::Clear()
{
    stab->Clear();
}

void frmPIDMonitor::ShowLabels()
{
    stab->lblTI->setText(link_.state.identity.pid_i_label);
    lblFW_ver->setText(link_.state.identity.fw_version_text);
}

void frmPIDMonitor::DrawAxes()
{
    traces.DrawAxes(app_.cfg.max_engine_rpm);
}

void frmPIDMonitor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize inner = size();
    if (inner.width() < kMinInnerW || inner.height() < kMinInnerH)
        return;
    // The pictures stretch to 20 pixels short of the right edge, and the speed picture also to 10
    // pixels above the bottom.
    picControl->resize(inner.width() - picControl->x() - 20, picControl->height());
    picRPM->resize(inner.width() - picRPM->x() - 20, inner.height() - picRPM->y() - 10);
    cmdClear->move(inner.width() - 96, cmdClear->y());
    cmdSave->move(inner.width() - 96, cmdSave->y());
    if (app_.cfg.max_engine_rpm < kMinMaxRpm)
        app_.cfg.max_engine_rpm = kDefaultMaxRpm;
    DrawAxes();
}

void frmPIDMonitor::picRPM_MouseDown(int x)
{
    // Only a press inside the label margin on the left asks for a new maximum.
    if (x >= PidTraces::kLabelMargin)
        return;
    const std::optional<QString> answer =
        dialogs_.inputBox(this, QStringLiteral("Enter new Max RPM"), QStringLiteral("Max Engine RPM"),
                          kv::common::plainInt(app_.cfg.max_engine_rpm));
    // A cancelled box gives no number, as an empty answer does.
    std::int32_t rpm = kv::common::readLong(answer.value_or(QString()));
    // For example, "1500" is kept, while "800" becomes 12000, as does a cancelled box.
    app_.cfg.max_engine_rpm = rpm < kMinMaxRpm ? kDefaultMaxRpm : rpm;
    DrawAxes();
}

void frmPIDMonitor::cmdSave_Click()
{
    const QString folder =
        dialogs_.getExistingDirectory(this, QStringLiteral("Save"), app_.cfg.test_folder);
    // An empty result, as from a cancelled dialog, saves nothing.
    if (!folder.isEmpty())
        saveTo(folder);
}

void frmPIDMonitor::saveTo(const QString &folder)
{
    const QString control = folder + QStringLiteral("/monitor_control.bmp");
    const QString rpm = folder + QStringLiteral("/monitor_rpm.bmp");
    // The control picture is written first. If either write fails, a warning names that file and
    // the loop stops, so the success message, which names only the speed picture, appears only
    // when both were written.
    for (const auto &[pic, path] : {std::pair{picControl, control}, std::pair{picRPM, rpm}}) {
        if (!kv::common::SaveImageFile(pic->image(), path, "BMP", nullptr)) {
            dialogs_.warning(QStringLiteral("picture: ") + path +
                                 QStringLiteral(" could not be written"),
                             {}, this);
            return;
        }
    }
    dialogs_.information(QStringLiteral("picture: ") + rpm, {}, this);
}

void frmPIDMonitor::lblFW_ver_Click()
{
    // The label and the stored text are cleared before "S" and "V" are sent, so that the reply
    // fills them again afresh.
    lblFW_ver->clear();
    link_.state.identity.fw_version_text.clear();
    const auto by = link_.sentByOperator();
    link_.SendLetters(QStringLiteral("S"));
    link_.SendLetters(QStringLiteral("V"));
}

void frmPIDMonitor::mouseWheelChanged(bool on)
{
    if (on)
        kv::common::HookWheel(this, this);
    else
        kv::common::UnhookWheel(this);
    // No setting is written while `stab->cargando` is set.
    if (!stab->cargando)
        app_.store.write(kv::common::kAppSettings, QStringLiteral("PID"),
                         QStringLiteral("mouse_wheel"),
                         on ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmPIDMonitor::mousewheel(int &, int &Rotation, int &Xpos, int &Ypos)
{
    // Only the first visible line edit, combo box or list under the pointer is used, in
    // `findChildren` order. A disabled match still ends the search without taking focus.
    for (QWidget *w : findChildren<QWidget *>()) {
        const bool field = qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
                           qobject_cast<QListWidget *>(w);
        if (!field || !w->isVisible() || !underPoint(w, QPoint(Xpos, Ypos)))
            continue;
        // Inside a combo box the line edit is the combo's own.
        if (auto *edit = qobject_cast<QLineEdit *>(w); edit && w->isEnabled()) {
            edit->setFocus();
            stab->WheelStep(edit, Rotation);
        } else if (w->isEnabled()) {
            w->setFocus();
        }
        return;
    }
}

void frmPIDMonitor::Form_KeyDown(int key, Qt::KeyboardModifiers modifiers, bool &handled)
{
    handled = false;
    // Page keys act only on a line edit in this window.
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (edit && edit->window() != this)
        edit = nullptr;
    // Enter, Return, Down, Up, Escape and handled page keys stop the event. F1 and F5 run their
    // action and still reach the focused widget.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        focusNextChild();
        handled = true;
        break;
    case Qt::Key_Up:
        focusPreviousChild();
        handled = true;
        break;
    case Qt::Key_Escape:
        // Escape returns before `LanguageDebugKey`, which every other key reaches.
        close();
        handled = true;
        return;
    case Qt::Key_F1:
        if (modifiers & Qt::ControlModifier) {
            stab->setTabVisible(1, true);
            stab->setTabVisible(2, true);
        }
        break;
    case Qt::Key_F5:
        stab->Recall();
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (edit) {
            const bool raiseKey =
                app_.cfg.invert_pgup != 0 ? key == Qt::Key_PageUp : key == Qt::Key_PageDown;
            stab->PageStep(edit, raiseKey);
            handled = true;
        }
        break;
    default:
        break;
    }
    kv::common::LanguageDebugKey(app_, this, key, modifiers);
}

bool frmPIDMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblFW_ver && event->type() == QEvent::MouseButtonPress) {
        lblFW_ver_Click();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    // Once per press, where it is delivered first.
    QWidget *first = QApplication::focusWidget();
    // When focus lies outside this window, the press is handled where the window itself receives
    // it.
    if (!first || first->window() != this)
        first = this;
    if (watched != first)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    bool handled = false;
    Form_KeyDown(key->key(), key->modifiers(), handled);
    // Returning true stops the event, so a handled key never reaches the focused widget.
    return handled;
}

void frmPIDMonitor::closeEvent(QCloseEvent *event)
{
    // A pending edit is taken before the window goes.
    if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        edit && edit->window() == this)
        stab->Validate(edit);
    // The bindings and the position are saved and the wheel hook released before `unload`
    // deregisters the window.
    saveBoxes();
    kv::common::SaveWindowPos(app_, this);
    kv::common::UnhookWheel(this);
    unload();
    event->accept();
}

} // namespace kv::devicelink
