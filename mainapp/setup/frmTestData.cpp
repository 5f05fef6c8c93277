/*
 * Runs the test data panel, whose type and weather tabs are wired in separate sources. The
 * constructor builds and wires all four tabs and then calls load, which fills the fields with the
 * cargando flag raised so that handlers do not write back. Every edited field is checked through
 * validators_ when editing finishes, and any refusal counts in refusals_ and shows a message. Keys
 * from every child pass through eventFilter into keyDown. Closing saves the fields and the tab,
 * and Unload releases the parameter window slot and closes a throttle opened by hand.
 */
#include "frmTestData.h"

#include "PanelText.h"

#include "OptionGroup.h"
#include "SetPointRules.h"

#include "mainapp/common/App.h"
#include "mainapp/common/EntryFields.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Units.h"
#include "mainapp/common/WindowPos.h"
#include "mainapp/devicelink/DeviceLink.h"
#include "mainapp/gauges/GaugesEnv.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

namespace kv::setup
{

using namespace kv::chart;

namespace
{

const QString kSection = QStringLiteral("frmTestData");

} // namespace

// The order matters: the widgets must exist before the connections, and load runs last so that it
// can call the handlers already wired.
frmTestData::frmTestData(TestDataEnv &env, QWidget *parent) : QWidget(parent), env_(env)
{
    buildLayout();
    connectDataTab();
    connectTypeTab();
    connectWeatherTab();
    connectSliders();
    connect(tmrWeather, &QTimer::timeout, this, [this] { tmrWeather_Timer(); });
    // Key preview: every key of every control comes here first.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    load();
}

frmTestData::~frmTestData()
{
    // Unload does nothing when closeEvent has already run it or when load never finished.
    Unload();
    // The fields leave their focus as the window goes: nothing is entered.
    for (QWidget *box : validators_.keys())
        disconnect(box, nullptr, this, nullptr);
}

// Only one handler is kept per box, so a later registration for the same box replaces the earlier
// one.
void frmTestData::onValidate(QLineEdit *box, std::function<void()> handler)
{
    validators_.insert(box, handler);
    connect(box, &QLineEdit::editingFinished, this, [this, box] { validate(box); });
}

// Returns false when the handler refused its value, which shows as a rise in refusals_. A widget
// with no handler, including a null focus, returns true.
bool frmTestData::validate(QWidget *box)
{
    // The refusal's message box takes the focus from the next field and the
    // window: what it leaves is not entered.
    if (refusing_)
        return false;
    const auto it = validators_.constFind(box);
    if (it == validators_.constEnd())
        return true;
    const int before = refusals_;
    (*it)();
    return refusals_ == before;
}

bool frmTestData::ValidateFocused()
{
    return validate(focusWidget());
}

// refusing_ stays true only while the warning is shown, and the rollback clears it on every path
// out.
void frmTestData::refuse(const QString &text)
{
    ++refusals_;
    const QScopedValueRollback<bool> hold(refusing_, true);
    env_.app.warning(text);
}

// cargando stays raised from the translation until just before UpdateKVxEnables, so the handlers
// called in between fill fields without sending. selectTestType(0) only shows the inertial frames.
// The stored type is applied afterwards by UpdateKVxEnables when the link is up.
void frmTestData::load()
{
    kv::common::App &app = env_.app;
    kv::common::SettingsState &c = app.cfg;
    stab->setCurrentIndex(
        kv::common::readInteger(app.settings.GetSettingEx(kv::common::kAppSettings, kSection,
                                                          QStringLiteral("tab"), QStringLiteral("0"))));
    chkCloseThrottle->setChecked(c.close_throttle != 0);
    chkBrake->setChecked(c.brake_end_of_test != 0);
    chkSimulate->setChecked(c.simulate_rpm != 0);
    cargando = true;
    kv::common::TranslateForm(app, this);
    stab->setTabText(0, textOr(app, 60, "Test Data"));
    stab->setTabText(1, textOr(app, 3, "Engine RPM"));
    stab->setTabText(2, textOr(app, 300, "Weather"));
    stab->setTabText(3, textOr(app, 381, "Test Type"));
    cmbAutoMode->clear();
    cmbAutoMode->addItems({c.vehicle_dyno != 0 ? textOr(app, 260, "Speed") : textOr(app, 151, "RPM"),
                           textOr(app, 3, "Engine RPM")});
    lblCelsius->setText(c.unit_temp != 0 ? QStringLiteral("Farenheit") : QStringLiteral("\u00BAC"));
    lblmbar->setText(app.units.pressure_label);

    const kv::common::InertiaTable &table = app.inertia;
    cmbCC->clear();
    int match = -1;
    // The first row whose engine size equals the stored one is selected. With no match, index -1
    // leaves the combo empty and cmbCC_Click is not called.
    for (int i = 0; i < table.inertia_rows; ++i) {
        cmbCC->addItem(kv::common::plainSingle(table.inertia_table[i].cc));
        if (match < 0 && table.inertia_table[i].cc == c.engine_cc)
            match = i;
    }
    cmbCC->setCurrentIndex(match);
    if (match >= 0)
        cmbCC_Click();

    // The ratio in force stays whichever option measures it next.
    txtRatio->setText(kv::common::plainSingle(c.rpm_ratio));
    txtMax_Tests->setText(kv::common::plainInt(c.max_tests));
    // A zero ratio forces useclamp to -1, which is nonzero, so option 0 is chosen.
    if (c.rpm_ratio == 0)
        c.useclamp = -1;
    const int pinza = c.useclamp != 0 ? 0 : 1;
    checkOnly(optPinza, pinza);
    optPinza_Click(pinza);

    if (KVView38 *chart = app.chart) {
        chart->setTestsel(-1);
        chart->setTest(TD_Inertia, c.roller_inertia);
    }
    if (c.clear_comment != 0)
        c.test_comment.clear();
    CargarCajas();
    if (KVView38 *chart = app.chart) {
        chart->setTestsel(-1);
        chart->Process(-1, -1);
    }
    env_.gauges.gauges_only = true;
    env_.gauges.frmTestData_in_gauges = true;
    env_.link.windows.open(kv::devicelink::ParamWindowSlot::TestData, this);
    selectTestType(0);
    cargando = false;
    loaded_ = true;
    UpdateKVxEnables();
    linkWasUp_ = linkUp();
    tmrWeather->start();
}

// The wheel hook is installed only once. The top-level window is filtered so that its deactivation
// can validate the focused field.
void frmTestData::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Form_Activate();
    if (!kv::common::IsWheelHooked(this))
        kv::common::HookWheel(this, this);
    if (QWidget *frame = window(); frame != this)
        frame->installEventFilter(this);
}

void frmTestData::Form_Activate()
{
    raise();
}

void frmTestData::Form_Deactivate()
{
    ValidateFocused();
}

// Runs only once. The focused field is validated before the data is collected, so an edit still in
// progress is stored.
void frmTestData::QueryUnload()
{
    if (unloaded_)
        return;
    ValidateFocused();
    CollectTestData();
    env_.app.settings.SaveSettingEx(kv::common::kAppSettings, kSection, QStringLiteral("tab"),
                                    kv::common::plainInt(stab->currentIndex()));
    kv::common::SaveWindowPos(env_.app, this);
    kv::common::UnhookWheel(this);
}

void frmTestData::closeEvent(QCloseEvent *event)
{
    QueryUnload();
    Unload();
    event->accept();
}

// Safe to call twice: unloaded_ blocks the second call. The weather station is closed only when
// retrying was on and weather is not being recorded.
void frmTestData::Unload()
{
    if (unloaded_ || !loaded_)
        return;
    unloaded_ = true;
    tmrWeather->stop();
    env_.link.windows.close(kv::devicelink::ParamWindowSlot::TestData);
    if (env_.state.ws_retry && env_.app.cfg.record_weather == 0)
        kv::common::runHook(env_.hooks.CerrarWeather);
    env_.gauges.frmTestData_in_gauges = false;
    // Nobody drives the throttle by hand any more: it closes, unless a run
    // has taken over.
    if (!env_.link.state.run.test_running && env_.link.gate.ThrottleOpen(CTRL_THR1)) {
        const auto by = env_.link.sentBy(kv::devicelink::Sender::Stop);
        send(CTRL_THR1, 0);
    }
}

// Loads the type tab before the start and stop settings, then runs one timer tick so the weather
// values exist before the chosen source is applied. The gas analyser buttons only ever show here.
void frmTestData::UpdateKVxEnables()
{
    LoadTestTypeFields();
    LoadAutoStartStop();
    tmrWeather_Timer();
    const int source = std::clamp<int>(env_.state.weathermode, 0, 2);
    checkOnly(optWeather, source);
    optWeather_Click(source);
    ShowCorrectionFactor();
    if (env_.state.ega_com > 0) {
        cmdStartStopEGA->show();
        cmdZeroEGA->show();
        lblEGAStatus->show();
    }
}

void frmTestData::CargarCajas()
{
    kv::common::App &app = env_.app;
    const kv::common::SettingsState &c = app.cfg;
    txtTestName->setText(c.test_name);
    txtComments->setPlainText(CommentFromStored(c.test_comment));
    txtTemp->setText(kv::common::FormatTemperature(app, c.temperature));
    txtHumedad->setText(kv::common::plainSingle(kv::common::RoundToStep(c.humidity, 0.1f)));
    txtPresion->setText(kv::common::FormatPressure(app, c.pressure));
    txtWeight->setText(
        kv::common::plainSingle(kv::common::RoundToStep(env_.state.panel_weight, 0.1f)));
    txtInerciaEq->setText(kv::common::plainSingle(c.engine_inertia));
    if (c.useclamp == 0)
        txtRatio->setText(kv::common::plainSingle(c.rpm_ratio));
    chkClear->setChecked(c.clear_comment != 0);
    // A norm found in the list is selected, and the factor is recomputed from it.
    const int norm = cmbCorrection->findText(c.correction_norm, Qt::MatchExactly);
    if (norm >= 0) {
        cmbCorrection->setCurrentIndex(norm);
        cmbCorrection_Click();
    }
    // A norm that is none of the entries selects nothing, yet it is the one
    // the factor is computed with: it shows.
    cmbCorrection->setPlaceholderText(c.correction_norm);
}

// cargando is raised so the name change does not run the handlers as a user edit.
void frmTestData::ShowNextTestName(const QString &name)
{
    cargando = true;
    txtTestName->setText(name);
    cargando = false;
}

void frmTestData::SelectInertialAfterTest()
{
    cargando = true;
    selectTestType(0);
    cargando = false;
    UpdateKVxEnables();
}

// Skips widgets with no object name, Qt's internal widgets, and the brake slider together with
// every container holding it, so the brake stays usable while the panel is disabled.
void frmTestData::SetEnable(bool newState)
{
    for (QWidget *w : findChildren<QWidget *>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || w == vBrake ||
            w->isAncestorOf(vBrake))
            continue;
        w->setEnabled(newState);
    }
}

bool frmTestData::eventFilter(QObject *watched, QEvent *event)
{
    // Deactivation validates only while the gauges window is open, and the event still passes on.
    if (event->type() == QEvent::ActivationChange && watched == window() &&
        !window()->isActiveWindow() && env_.link.state.windows.gauges_open) {
        Form_Deactivate();
        return false;
    }
    // The sliders step only through the panel's wheel handling.
    if (event->type() == QEvent::Wheel && (watched == vThrottle || watched == vBrake))
        return true;
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lblCOM)
            kv::common::runHook(env_.hooks.ShowWeatherStation);
        for (int i = 0; i < 3; ++i)
            if (watched == imgStop[i] && optStopMode[i]->isEnabled())
                optStopMode[i]->click();
    }
    // A key goes to the control with the focus first; what it passes on to
    // its parents was seen here already.
    if (event->type() != QEvent::KeyPress || watched != QApplication::focusWidget() ||
        !isAncestorOf(qobject_cast<QWidget *>(watched)))
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const int code = env_.hooks.VirtualKeyCode ? env_.hooks.VirtualKeyCode(*key) : 0;
    keyDown(code, key->modifiers());
    // Return and Enter move the focus on as Tab everywhere but the comments box, where they still
    // make new lines.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched != txtComments &&
        !txtComments->isAncestorOf(qobject_cast<QWidget *>(watched))) {
        kv::common::SendTab();
        return true;
    }
    // Consumes the keys that keyDown treats as F5 and Esc, so the focused control does not also
    // act on them.
    return code == 116 || code == 27;
}

// Handles keys only when no child has the focus, or the panel itself has it. Otherwise eventFilter
// has already seen the key.
void frmTestData::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (QApplication::focusWidget() != this && QApplication::focusWidget() != nullptr)
        return;
    const int code = env_.hooks.VirtualKeyCode ? env_.hooks.VirtualKeyCode(*event) : 0;
    keyDown(code, event->modifiers());
}

void frmTestData::keyDown(int keyCode, Qt::KeyboardModifiers modifiers)
{
    constexpr int kF5 = 116, kEsc = 27, kLeft = 37, kRight = 39;
    // F5 starts a run. Esc closes the gauges window and skips the brake and tab keys.
    if (keyCode == kF5)
        cmdEmpezar_Click();
    if (keyCode == kEsc) {
        env_.gauges.gauges_only = true;
        kv::common::runHook(env_.hooks.CloseGaugesWindow);
        return;
    }
    env_.link.BrakeKeyControl(static_cast<std::int16_t>(keyCode));
    if (modifiers & Qt::ControlModifier) {
        if (keyCode == kRight)
            nextTab(1);
        else if (keyCode == kLeft)
            nextTab(-1);
    }
    // A key code of 120 passes as F9 to the language debug key, and any other code passes 0.
    kv::common::LanguageDebugKey(env_.app, this, keyCode == 120 ? Qt::Key_F9 : 0, modifiers);
}

void frmTestData::nextTab(int direction)
{
    const int n = stab->count();
    // Adding n keeps the index positive: with 4 tabs, going left from tab 0 gives (0 - 1 + 4) % 4,
    // which is 3.
    stab->setCurrentIndex((stab->currentIndex() + direction + n) % n);
    if (stab->currentIndex() == 0)
        txtTestName->setFocus();
    else if (stab->currentIndex() == 2)
        cmbCorrection->setFocus();
}

bool frmTestData::linkUp() const
{
    return env_.link.state.link.link_state > 1;
}

bool frmTestData::send(std::int16_t key, float value, int decimals)
{
    // The value from sentByOperator is held in a local across SendParam.
    const auto by = env_.link.sentByOperator();
    return env_.link.SendParam(key, value, decimals);
}

void frmTestData::sendBox(std::int16_t key, const QLineEdit *box)
{
    // A box that is empty or does not read as a number sends nothing.
    if (const std::optional<double> v = BoxNumber(box->text()))
        send(key, static_cast<float>(*v));
}

} // namespace kv::setup
