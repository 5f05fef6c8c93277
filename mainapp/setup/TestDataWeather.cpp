// Tab 2: the weather of the next run from the chosen source, the
// correction factor and air density, and the gas analyser's buttons; the
// panel's half-second timer.
#include "frmTestData.h"

#include "BoxColour.h"
#include "OptionGroup.h"

#include "mainapp/common/App.h"
#include "mainapp/common/CorrectionFactor.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Units.h"
#include "mainapp/devicelink/DeviceLink.h"

#include "chartcontrol/link/LinkTypes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kv::setup
{

using kv::common::FormatNum;
using kv::common::readNumber;

namespace
{

// Indexed in step with the temperature, humidity and pressure boxes and with the values written
// from them in the timer.
constexpr int kWeatherChannels[] = {79, 80, 81}; // keys "O", "P", "Q"
const QColor kGreen(0x00, 0xFF, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kConnected(0xC0, 0xFF, 0xC0);

} // namespace

// Each weather source option passes its own index, so the panel keeps exactly one option checked.
// The port label is filtered so that a click on it opens the weather station through eventFilter.
void frmTestData::connectWeatherTab()
{
    for (int i = 0; i < 3; ++i)
        connect(optWeather[i], &QRadioButton::clicked, this, [this, i] {
            checkOnly(optWeather, i);
            optWeather_Click(i);
        });
    onValidate(txtTemp, [this] { txtTemp_Validate(); });
    onValidate(txtHumedad, [this] { txtHumedad_Validate(); });
    onValidate(txtPresion, [this] { txtPresion_Validate(); });
    connect(cmbCorrection, &QComboBox::activated, this, [this] { cmbCorrection_Click(); });
    connect(cmdWeatherConfig, &QPushButton::clicked, this,
            [this] { kv::common::runHook(env_.hooks.ShowWeatherStation); });
    lblCOM->installEventFilter(this);
    connect(cmdStartStopEGA, &QPushButton::clicked, this, [this] { cmdStartStopEGA_Click(); });
    connect(cmdZeroEGA, &QPushButton::clicked, this, [this] { cmdZeroEGA_Click(); });
}

// Runs on every tick of tmrWeather. Mode 0 leaves the typed values alone. Mode 1 copies live
// channels into the settings and boxes. Mode 2 reads the station. Every tick also watches the link
// for a drop and refreshes the ratio and gas analyser status.
void frmTestData::tmrWeather_Timer()
{
    kv::common::App &app = env_.app;
    kv::common::SettingsState &c = app.cfg;
    lblCelsius->setText(c.unit_temp != 0 ? QStringLiteral("Farenheit") : QStringLiteral("\u00BAC"));
    lblmbar->setText(app.units.pressure_label);
    QLineEdit *const boxes[] = {txtTemp, txtHumedad, txtPresion};
    float *const values[] = {&c.temperature, &c.humidity, &c.pressure};
    // The values are written into the settings before the correction factor is shown, because
    // ShowCorrectionFactor reads them from there.
    if (env_.state.weathermode == 1) {
        for (int i = 0; i < 3; ++i) {
            *values[i] = env_.link.state.live.ch_value[kWeatherChannels[i]];
            boxes[i]->setText(FormatNum(*values[i], 1));
        }
        ShowCorrectionFactor();
    } else if (env_.state.weathermode == 2) {
        kv::common::runHook(env_.hooks.WeatherRead);
        const WeatherReading ws = station();
        // Until the station delivers a line its readings are no weather:
        // the last good values stay.
        const bool reading = ws.delivering();
        if (reading) {
            const float read[] = {ws.ws_temp, ws.ws_humidity, ws.ws_pressure};
            for (int i = 0; i < 3; ++i) {
                *values[i] = read[i];
                boxes[i]->setText(FormatNum(read[i], 1));
            }
        }
        // The three boxes turn kConnected while the station delivers and kRed while it does not,
        // so the operator can tell stale values from fresh ones.
        for (QLineEdit *box : boxes)
            setBoxColour(box, reading ? kConnected : kRed);
        if (reading && env_.hooks.WeatherPortCaption)
            lblCOM->setText(env_.hooks.WeatherPortCaption());
        else if (!reading)
            lblCOM->setText(env_.app.lang_text(382));
        setBoxColour(lblCOM, reading ? kGreen : kRed);
        ShowCorrectionFactor();
    }

    // linkWasUp_ keeps the previous tick's state, so the throttle is closed only on the tick where
    // the link goes from up to down, not on every tick while it stays down.
    const bool up = linkUp();
    // The link went down under a throttle opened by hand: it closes.
    if (linkWasUp_ && !up && env_.link.gate.ThrottleOpen(kv::chart::CTRL_THR1)) {
        // The value returned by sentBy is held in a local until the end of the block, so it lives
        // across the send below.
        const auto by = env_.link.sentBy(kv::devicelink::Sender::Stop);
        send(kv::chart::CTRL_THR1, 0);
    }
    linkWasUp_ = up;
    // This test uses link_state of 1 or more, while linkUp needs more than 1, so the ratio is
    // measured at a lower link state than the one the set points need.
    if (env_.link.state.link.link_state >= 1) {
        RatioMeasurement();
        if (env_.hooks.EgaStatus)
            lblEGAStatus->setText(env_.hooks.EgaStatus().trimmed());
    }
}

// Without a WeatherValues hook this returns a default-built reading, which the callers treat like
// a station that is not delivering.
WeatherReading frmTestData::station() const
{
    return env_.hooks.WeatherValues ? env_.hooks.WeatherValues() : WeatherReading{};
}

// CorrectionFactor fills outside and density through its out parameters. A nonzero outside puts a
// "+" in front of the factor, so 1.0234 shows as "+1.023". Both numbers show three decimals.
void frmTestData::ShowCorrectionFactor()
{
    const kv::common::SettingsState &c = env_.app.cfg;
    std::int16_t outside = 0;
    float density = 0;
    const double factor = kv::common::CorrectionFactor(c.temperature, c.pressure, c.humidity,
                                                       c.correction_norm, outside, density);
    txtCorrFact->setText((outside != 0 ? QStringLiteral("+") : QString()) + FormatNum(factor, 3));
    txtAirDensity->setText(FormatNum(density, 3));
}

// Called whenever the source changes. Choosing the station shows its port label, starting in red
// until the timer sees readings. Any other source closes the station and hides the label.
void frmTestData::ShowWeatherPort()
{
    if (env_.state.weathermode == 2) {
        const WeatherReading ws = station();
        lblCOM->show();
        if (env_.hooks.ActualizaEstadoWeather)
            env_.hooks.ActualizaEstadoWeather(ws.ws_connected);
        lblCOM->setText(ws.delivering() && env_.hooks.WeatherPortCaption
                            ? env_.hooks.WeatherPortCaption()
                            : env_.app.lang_text(382));
        setBoxColour(lblCOM, kRed);
    } else {
        kv::common::runHook(env_.hooks.CerrarWeather);
        lblCOM->hide();
    }
}

// The manual and live sources repaint the three boxes light yellow. The station source leaves the
// colours to the timer.
void frmTestData::optWeather_Click(int index)
{
    env_.state.weathermode = static_cast<std::int16_t>(index);
    if (index != 2)
        for (QLineEdit *box : {txtTemp, txtHumedad, txtPresion})
            setBoxColour(box, kLightYellow);
    ShowWeatherPort();
}

// The box is read in display units, stored converted, and rewritten from the stored value, so what
// remains in the box is the normalised form of what was typed.
void frmTestData::txtTemp_Validate()
{
    kv::common::App &app = env_.app;
    app.cfg.temperature = kv::common::TemperatureFromDisplay(app, readNumber(txtTemp->text()));
    ShowCorrectionFactor();
    txtTemp->setText(kv::common::FormatTemperature(app, app.cfg.temperature));
}

void frmTestData::txtHumedad_Validate()
{
    float &humidity = env_.app.cfg.humidity;
    humidity = kv::common::readSingle(txtHumedad->text());
    ShowCorrectionFactor();
    // The humidity shown is rounded to 0.1, while the full typed value stays in the settings.
    txtHumedad->setText(kv::common::plainSingle(kv::common::RoundToStep(humidity, 0.1f)));
}

void frmTestData::txtPresion_Validate()
{
    kv::common::App &app = env_.app;
    app.cfg.pressure = kv::common::PressureFromDisplay(app, readNumber(txtPresion->text()));
    ShowCorrectionFactor();
    txtPresion->setText(kv::common::FormatPressure(app, app.cfg.pressure));
}

void frmTestData::cmbCorrection_Click()
{
    env_.app.cfg.correction_norm = cmbCorrection->currentText();
    ShowCorrectionFactor();
}

void frmTestData::cmdStartStopEGA_Click()
{
    // Toggles between 0 and 1: from 0 the result is 1, which is sent and labels the button "Stop
    // EGA", and from 1 the result is 0.
    ega_running = static_cast<std::int16_t>(1 - ega_running);
    if (env_.hooks.EgaCommand)
        env_.hooks.EgaCommand(ega_running);
    cmdStartStopEGA->setText(ega_running == 1 ? QStringLiteral("Stop EGA")
                                              : QStringLiteral("Start EGA"));
}

// Zeroing the analyser sends command 2 through the same hook as start and stop.
void frmTestData::cmdZeroEGA_Click()
{
    if (env_.hooks.EgaCommand)
        env_.hooks.EgaCommand(2);
}

} // namespace kv::setup
