// The panel's live values, the gauges' option lists and its looks.
#include "BoxColours.h"
#include "mainapp/widgets/BoxKey.h"
#include "BoxValue.h"
#include "frmGauge.h"

#include "chartcontrol/ChartTypes.h"
#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Units.h"

#include <QCheckBox>

#include <cmath>

namespace kv::gaugewin
{

using kv::common::kAppSettings;
using namespace kv::gauges;

namespace
{

// Engine RPM scale factors, indexed by the dial option; option 3 is factor 1.
constexpr float kEngineFactors[] = {0.25f, 0.3333f, 0.5f, 1.0f, 2.0f};

// A box is enabled only while its channel's raw reading is non-negative.
template <typename T> void feed(T *box, int code, const kv::devicelink::LiveValues &live)
{
    box->setEnabled(live.ch_raw[std::size_t(code)] >= 0);
    box->setValue(live.ch_value[std::size_t(code)]);
}

} // namespace

void frmGauge::UpdateGauges(bool todo)
{
    kv::devicelink::LiveValues &live = env_.link.state.live;
    for (kv::gauges::gauge *g : gauge) {
        const int code = boxCode(g);
        if (code < 0)
            continue;
        g->setEnabled(live.ch_raw[std::size_t(code)] >= 0);
        // Codes are compared as characters: the dial keyed '0' shows roller_rpm, and the one keyed
        // '1' shows the engine channel.
        if (code == '0') {
            // In speed mode the roller RPM is converted through the roller diameter and floored;
            // in RPM mode it is rounded to the nearest whole number.
            if (roller_mode != 0)
                g->setValue(
                    std::floor(live.roller_rpm *
                               kv::common::SpeedPerRpm(env_.app, env_.app.cfg.roller_diameter)));
            else
                g->setValue(std::nearbyint(live.roller_rpm));
        } else if (code == '1') {
            g->setValue(live.ch_value[kv::chart::CH_ENGINE]);
            // Device models 4 and up also feed channel 60 as the dial's second value.
            if (env_.app.cfg.device_model >= 4)
                g->setValue2(live.ch_value[60]);
        } else {
            // On a full update a shown load-cell dial reads the torque.
            g->setValue(todo && code == 'I' && !g->isHidden() ? live.load_cell_torque
                                                               : live.ch_value[std::size_t(code)]);
        }
    }
    if (!todo)
        return;
    for (kv::gauges::termo *t : termo)
        if (const int code = boxCode(t); code >= 0 && !t->isHidden())
            feed(t, code, live);
    // The power and torque channels take the roller's raw status, so their number boxes and
    // scrollers are enabled exactly when the roller channel is. This is written into the shared
    // live state before those boxes read it.
    live.ch_raw[kv::chart::CH_POWER] = live.ch_raw[kv::chart::CH_ROLLER];
    live.ch_raw[kv::chart::CH_TORQUE] = live.ch_raw[kv::chart::CH_ROLLER];
    for (kv::gauges::number *n : number) {
        const int code = boxCode(n);
        if (code < 0 || n->isHidden())
            continue;
        if (code == 'I' && env_.app.cfg.device_model >= 3) {
            n->setEnabled(live.ch_raw[std::size_t(code)] >= 0);
            n->setValue(live.load_cell_torque);
            // Colours are stored BGR: 0x6000 is dark green when the load-cell raw flag is
            // non-zero, and 255 is red when it is zero.
            n->setForeColor(live.ch_raw[kv::chart::CH_LCELL] != 0 ? 0x6000 : 255);
        } else {
            feed(n, code, live);
        }
    }
    for (kv::gauges::scroller *s : scroller)
        if (const int code = boxCode(s); code >= 0 && !s->isHidden())
            feed(s, code, live);
    // The message window is refreshed only when no test is running and the automatic start panel
    // (2) is shown.
    if (!env_.link.state.run.test_running && env_.shared.message_panel == 2)
        kv::common::runHook(env_.hooks.UpdateMessage);
}

// Returns chart row 1's factor, or 1 when there is no chart.
float frmGauge::chartFactor() const
{
    return env_.app.chart ? env_.app.chart->gch(1, kv::chart::chfactor).toFloat() : 1.0f;
}

// optionChanged returns at once while this flag is set, so a notification raised during setOpcion
// is not treated as the operator's choice.
void frmGauge::setOpcion(kv::gauges::gauge *g, std::int16_t index)
{
    // A value the program sets is not the operator's choice.
    settingOption_ = true;
    g->setOpcion(index);
    settingOption_ = false;
}

// Reloads roller_mode from the store (default 1) and sets every dial's option: roller dials take
// that mode, engine dials take the index of the chart factor, and all others take 0. It also
// clears the selected box.
void frmGauge::UpdateCombosAndMaxs()
{
    roller_mode = kv::common::readLong(env_.app.store.read(
        kAppSettings, QStringLiteral("menu"), QStringLiteral("roller_mode"), QStringLiteral("1")));
    bool roller = false;
    for (kv::gauges::gauge *g : gauge) {
        const int code = boxCode(g);
        if (code == '0') {
            setOpcion(g, std::int16_t(roller_mode));
            roller = true;
        } else if (code == '1' || code == '5') {
            const float factor = chartFactor();
            // A factor that matches none of the other entries falls back to option 3; for example,
            // a factor of 0.5 gives option 2.
            std::int16_t option = 3;
            for (std::int16_t i : {0, 1, 2, 4})
                if (factor == kEngineFactors[i])
                    option = i;
            setOpcion(g, option);
            // Engine dials also take max_engine_rpm as their maximum.
            g->setMax(float(env_.app.cfg.max_engine_rpm));
        } else {
            setOpcion(g, 0);
        }
    }
    // One pass sets every roller dial.
    if (roller)
        ApplyRollerMode();
    selected_box = nullptr;
}

// Dials keyed '0' or '4' get the unit and maximum for RPM (mode 0) or speed (mode 1); any other
// mode leaves them unchanged.
void frmGauge::ApplyRollerMode()
{
    for (kv::gauges::gauge *g : gauge) {
        const int code = boxCode(g);
        if (code != '0' && code != '4')
            continue;
        if (roller_mode == 0) {
            g->setUnit(QStringLiteral("RPM"));
            g->setMax(float(env_.app.cfg.max_roller));
        } else if (roller_mode == 1) {
            g->setUnit(kv::common::SpeedUnit(env_.app));
            g->setMax(float(env_.app.cfg.max_speed));
        }
    }
}

// Handles an operator's option change on a dial. A roller dial switches the mode for all roller
// dials and stores it. The engine dial sets chart row 1's factor and stores it as 31_factor.
// Values outside 0..4 leave the engine factor as it is.
void frmGauge::optionChanged(kv::gauges::gauge *g, short value)
{
    if (settingOption_)
        return;
    const int code = boxCode(g);
    if (code == '0' || code == '4') {
        roller_mode = value;
        ApplyRollerMode();
        env_.app.store.write(kAppSettings, QStringLiteral("menu"), QStringLiteral("roller_mode"),
                             kv::common::paddedInt(value));
    } else if (code == '1' && value >= 0 && value <= 4 && env_.app.chart) {
        env_.app.chart->setGch(1, kv::chart::chfactor, kEngineFactors[value]);
        // The stored text is read back through chartFactor, so it records what the chart now
        // holds.
        env_.app.store.write(kAppSettings, QStringLiteral("channels"), QStringLiteral("31_factor"),
                             kv::common::paddedSingle(chartFactor()));
    }
}

// When simulate_rpm is set, boxes keyed '1' are switched to '5'; otherwise '5' is switched back to
// '1'. Switched boxes take their caption from the new channel's chart name, which is empty when
// there is no chart or row.
void frmGauge::Interchange_RPM_Controls()
{
    const bool simulated = env_.app.cfg.simulate_rpm != 0;
    const QString oldKey = simulated ? QStringLiteral("1") : QStringLiteral("5");
    const QString newKey = simulated ? QStringLiteral("5") : QStringLiteral("1");
    QString caption;
    if (kv::chart::KVView38 *chart = env_.app.chart) {
        const std::int16_t row = chart->FindGch(newKey.at(0).unicode());
        if (row >= 0)
            caption = chart->gch(row, kv::chart::chname).toString();
    }
    for (GaugeBase *box : boxes())
        if (!box->Key().isEmpty() && box->Key() == oldKey) {
            box->setKey(newKey);
            box->setCaption(caption);
        }
}

void frmGauge::ApplyStyle(std::int16_t s)
{
    // Every box gets the style before the member records it.
    for (GaugeBase *box : boxes())
        box->setStyle(s);
    style = s;
}

// Rebuilds the window background from background, a number often written as "&H...&", and from
// bitmap. The bitmap is loaded only when both are set. An empty background gives black and no
// picture, and each dial receives the background text.
void frmGauge::ApplyBackground()
{
    bitmapPicture_ = QPixmap();
    if (!background.isEmpty() && !bitmap.isEmpty())
        bitmapPicture_.load(bitmap); // a missing picture leaves the plain colour
    const std::uint32_t colour =
        background.isEmpty()
            ? 0
            : std::uint32_t(kv::common::toLong(readLayoutNumber(background))) & 0xFFFFFFu;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, bgrColour(colour));
    setPalette(pal);
    for (kv::gauges::gauge *g : gauge)
        g->setBackground(background);
    update();
}

void frmGauge::ChooseColour()
{
    const std::optional<QColor> c =
        env_.dialogs.getColor(this, {}, palette().color(QPalette::Window));
    if (!c)
        return;
    // Stored as "&H" followed by uppercase BGR hex and "&", so pure red (255,0,0) becomes "&HFF&".
    // Choosing a colour drops the bitmap.
    background = QStringLiteral("&H") + QString::number(toBgr(*c), 16).toUpper() + QLatin1Char('&');
    bitmap.clear();
    ApplyBackground();
}

// The bitmap shows only when a background colour is also set.
void frmGauge::ChooseBitmap()
{
    const QString path = env_.dialogs.getOpenFileName(
        this, QStringLiteral("Open Bitmap"), {}, QStringLiteral("Bitmap (*.bmp);;All files (*)"));
    if (path.isEmpty())
        return;
    bitmap = path;
    ApplyBackground();
}

} // namespace kv::gaugewin
