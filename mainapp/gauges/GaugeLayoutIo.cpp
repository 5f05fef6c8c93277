// The panel's layout in the settings and in configuration files, and the
// box defaults taken from a box's channel.
#include "mainapp/widgets/BoxKey.h"
#include "BoxValue.h"
#include "frmGauge.h"

#include "chartcontrol/ChartTypes.h"
#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/DialogFolders.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Twips.h"
#include "mainapp/common/WindowPos.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace kv::gaugewin
{

using kv::common::kAppSettings;
// Box geometry is stored in twips while Qt places widgets in pixels; these two lambdas convert
// each way.
constexpr auto px = [](int t) { return kv::common::toPixels(t); };
constexpr auto twips = [](int pixels) { return kv::common::toTwips(pixels); };
using namespace kv::gauges;

namespace
{

// Boxes a stored layout may name per kind.
constexpr int kMaxBoxesPerKind = 256;
const QString kConfigKind = QStringLiteral("config");
const QString kConfigFilter = QStringLiteral("Config files (*.cfg);;All Files (*)");

// Gives the stored key prefix for each kind; scroller is also the fallback after the switch, so
// every enum value yields a name.
const char *kindName(BoxKind kind)
{
    switch (kind) {
    case BoxKind::gauge:
        return "gauge";
    case BoxKind::termo:
        return "termo";
    case BoxKind::number:
        return "number";
    case BoxKind::scroller:
        break;
    }
    return "scroller";
}

// The primary screen's size in twips; a box is never made larger.
QSize screenTwips()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a 1920x1080 pixel screen is assumed before converting to twips.
    const QSize pixels = screen ? screen->geometry().size() : QSize(1920, 1080);
    return pixels * kv::common::kTwipsPerPixel;
}

// The order in which kinds are loaded.
constexpr BoxKind kKinds[] = {BoxKind::gauge, BoxKind::termo, BoxKind::number, BoxKind::scroller};

} // namespace

// Loads the current mode's layout from the settings, or from a configuration file while one is
// open for import, then applies style, background and bitmap. The DefaultsBatch defers
// UpdateCombosAndMaxs until the whole load has ended.
void frmGauge::CargarGauges()
{
    kv::common::Settings &s = env_.app.settings;
    // Read past gaps: a layout written elsewhere may skip an index. The
    // stored boxes of a kind fill its members in order, so a gap makes no
    // box, and the gauges' options are set once at the end.
    DefaultsBatch batch(*this);
    // Every index up to 256 is probed, but member counts only non-empty values, so keys gauge0 and
    // gauge3 fill members 0 and 1.
    for (BoxKind kind : kKinds)
        for (int i = 0, member = 0; i < kMaxBoxesPerKind; ++i)
            if (const QString value = s.GetSettingEx(
                    kAppSettings, mode, QLatin1String(kindName(kind)) + QString::number(i), {});
                !value.isEmpty())
                CargarBox(value, kind, member++);
    // A configuration file changes only what it holds.
    const auto held = [&s, this](const QString &key) {
        // Outside an import every key counts as held; during an import only keys present in the
        // file do, so the current style, background and bitmap survive a file that lacks them.
        return !s.importing() || s.fileHolds(mode, key);
    };
    // The style is applied even when it is kept, so every box created during the load takes it.
    ApplyStyle(held(QStringLiteral("style"))
                   ? kv::common::toInteger(readLayoutNumber(s.GetSettingEx(
                         kAppSettings, mode, QStringLiteral("style"), QStringLiteral("0"))))
                   : style);
    if (held(QStringLiteral("background")))
        background = s.GetSettingEx(kAppSettings, mode, QStringLiteral("background"), {});
    if (held(QStringLiteral("bitmap")))
        bitmap = s.GetSettingEx(kAppSettings, mode, QStringLiteral("bitmap"), {});
    // Runs even when neither key changed, so the palette and the dial backgrounds follow the
    // current values.
    ApplyBackground();
}

// Applies one stored value to member index of a kind, creating boxes until the list reaches that
// index. Geometry and colour always apply; channel defaults and the stored scale and speed apply
// only when the value has a key field and the chart can resolve it.
void frmGauge::CargarBox(const QString &value, BoxKind kind, int index)
{
    if (value.isEmpty())
        return;
    ++boxes_loaded;
    GaugeBase *box = nullptr;
    switch (kind) {
    case BoxKind::gauge:
        while (gauge.size() <= index)
            newBox(gauge);
        box = gauge[index];
        break;
    case BoxKind::termo:
        while (termo.size() <= index)
            newBox(termo);
        box = termo[index];
        break;
    case BoxKind::number:
        while (number.size() <= index)
            newBox(number);
        box = number[index];
        break;
    case BoxKind::scroller:
        while (scroller.size() <= index)
            newBox(scroller);
        box = scroller[index];
        break;
    }
    const BoxValue v = ReadBoxValue(value);
    box->move(px(v.left), px(v.top));
    // The stored size is clamped so that the control's own sizing cannot make the box larger than
    // the screen.
    const QSize size = BoundedBoxSize(*box, QSize(v.width, v.height), screenTwips());
    box->setSizeTwips(size.width(), size.height());
    box->setForeColor(v.foreColor);
    box->show();
    // A value of six fields or fewer keeps the box's current key and scale.
    if (!v.key)
        return;
    box->setKey(*v.key);
    // With an empty key, row stays 0, so the stored max, min and speed still apply. A non-empty
    // key whose channel has no chart row, or that is loaded with no chart, returns here with only
    // geometry and colour set.
    int row = 0;
    if (!v.key->isEmpty()) {
        const int code = boxCode(box);
        row = code >= 0 && env_.app.chart ? env_.app.chart->FindGch(std::int16_t(code)) : -1;
    }
    if (row < 0)
        return;
    // Defaults are applied first and the stored scale after them, so a stored max or min of 0
    // keeps the channel's default.
    datos_defecto_control(box);
    if (v.max != 0)
        box->setMax(v.max);
    if (v.min != 0)
        box->setMin(v.min);
    box->setSpeed(v.speed);
}

// Writes the layout for the current mode. With all false it does nothing while the panel is hidden
// and stores only shown boxes; with all true it also stores hidden boxes of every kind except
// scrollers.
void frmGauge::GuardarGauges(bool all)
{
    if (!all && !isVisible())
        return;
    kv::common::Settings &s = env_.app.settings;
    kv::common::SettingsStore::Batch batch(env_.app.store);
    // Saving to the store clears the mode's section first, so boxes removed since the last save
    // leave no stale keys; an export writes into the file without clearing.
    if (!s.exporting())
        env_.app.store.remove(kAppSettings, mode);
    // The window position is saved under the mode name prefixed with an underscore.
    kv::common::SaveWindowPos(env_.app, this, QLatin1Char('_') + mode);
    // Each kind is stored under indexes without gaps.
    const auto store = [&](const auto &list, BoxKind kind) {
        // n counts only the boxes actually stored, so indexes stay contiguous: shown, hidden,
        // shown are saved as 0 and 1.
        int n = 0;
        for (GaugeBase *box : list)
            if (!box->isHidden() || (all && kind != BoxKind::scroller))
                GuardarBox(box, kind, n++);
    };
    store(gauge, BoxKind::gauge);
    store(termo, BoxKind::termo);
    store(number, BoxKind::number);
    store(scroller, BoxKind::scroller);
    s.SaveSettingEx(kAppSettings, mode, QStringLiteral("style"), QString::number(style));
    s.SaveSettingEx(kAppSettings, mode, QStringLiteral("background"), background);
    s.SaveSettingEx(kAppSettings, mode, QStringLiteral("bitmap"), bitmap);
}

void frmGauge::GuardarBox(GaugeBase *box, BoxKind kind, int index)
{
    BoxValue v;
    // The position is converted from pixels to twips; the size is already read in twips.
    v.left = twips(box->x());
    v.top = twips(box->y());
    v.width = box->widthTwips();
    v.height = box->heightTwips();
    v.foreColor = box->ForeColor();
    v.speed = box->speed();
    v.key = box->Key();
    v.max = box->Max();
    v.min = box->Min();
    env_.app.settings.SaveSettingEx(kAppSettings, mode,
                                    QLatin1String(kindName(kind)) + QString::number(index),
                                    WriteBoxValue(v));
}

// Takes a box's scale, caption, decimals and unit from its channel's chart row, snaps its position
// down to a 300-twip grid, and applies the panel style and the UI font. Nothing changes when the
// box has no code, there is no chart, or the channel has no row.
void frmGauge::datos_defecto_control(GaugeBase *ctl)
{
    kv::chart::KVView38 *chart = env_.app.chart;
    const int code = boxCode(ctl);
    if (code < 0 || !chart)
        return;
    const std::int16_t row = chart->FindGch(std::int16_t(code));
    if (row < 0)
        return;
    const float uppb = chart->gch(row, kv::chart::chuppb).toFloat();
    // chuppb is used when it is non-zero; otherwise the channel's maximum is used.
    ctl->setMax(uppb != 0 ? uppb : chart->gch(row, kv::chart::chmaxv).toFloat());
    ctl->show();
    // Rounds down to a multiple of 300 twips: 1250 becomes 1200 and -50 becomes -300.
    const auto down = [](int v) { return 300 * int(std::floor(v / 300.0)); };
    ctl->move(px(down(twips(ctl->x()))), px(down(twips(ctl->y()))));
    ctl->setCaption(chart->gch(row, kv::chart::chname).toString());
    ctl->setMin(chart->gch(row, kv::chart::chlowb).toFloat());
    ctl->setDecs(std::int16_t(std::max(0, chart->gch(row, kv::chart::chdecs).toInt())));
    if (auto *g = qobject_cast<kv::gauges::gauge *>(ctl))
        g->setUnit(chart->gch(row, kv::chart::chunit).toString());
    ctl->setStyle(style);
    if (!env_.app.cfg.ui_font.isEmpty()) {
        QFont f = ctl->Font();
        f.setFamily(env_.app.cfg.ui_font);
        ctl->setFont(f);
    }
    // Inside a DefaultsBatch the combo refresh is only flagged, so a load of many boxes runs it
    // once.
    if (defaultsBatch_ > 0)
        combosPending_ = true;
    else
        UpdateCombosAndMaxs();
}

// Batches nest: the counter passes the pending refresh on to the outermost batch.
frmGauge::DefaultsBatch::DefaultsBatch(frmGauge &panel) : panel_(panel)
{
    ++panel_.defaultsBatch_;
}

frmGauge::DefaultsBatch::~DefaultsBatch()
{
    // Only the end of the outermost batch runs the pending refresh, and it clears the flag first.
    if (--panel_.defaultsBatch_ == 0 && panel_.combosPending_) {
        panel_.combosPending_ = false;
        panel_.UpdateCombosAndMaxs();
    }
}

// Returns a size in twips that is no larger than the screen on either side and never negative.
// sizeFor shows what the control would make of a request; while that exceeds the screen, both
// sides shrink to 99% of the tightest ratio, up to eight times. Example: a 28800-wide screen where
// sizeFor turns 28800 into 36000 gives f = 0.99 × 0.8 = 0.792, so the next request is 22809.
QSize BoundedBoxSize(const GaugeBase &box, QSize stored, QSize screen)
{
    QSize wanted = stored.boundedTo(screen).expandedTo(QSize(0, 0));
    // The control's size rule may grow one side with the other (and round
    // it): shrink both until what it makes fits.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QSize becomes = box.sizeFor(wanted);
        if (becomes.width() <= screen.width() && becomes.height() <= screen.height())
            break;
        const double f = 0.99 * std::min(double(screen.width()) / becomes.width(),
                                         double(screen.height()) / becomes.height());
        wanted = QSize(int(wanted.width() * f), int(wanted.height() * f));
    }
    return wanted;
}

// Reapplies channel defaults to every keyed box, with a single combo refresh at the end.
void frmGauge::ResetBoxes()
{
    DefaultsBatch batch(*this);
    for (GaugeBase *box : boxes())
        if (!box->Key().isEmpty())
            datos_defecto_control(box);
}

// Shows the first two dials and the first three number boxes, so gauge and number must already
// hold at least two and three members. In running mode the second dial moves to 3000 twips with
// the first dial's size, and the window becomes 6200 twips wide. In other modes the boxes take
// their channel defaults. The result is saved with hidden boxes included.
void frmGauge::DefaultLayout()
{
    for (GaugeBase *box : {static_cast<GaugeBase *>(gauge[0]), static_cast<GaugeBase *>(gauge[1]),
                           static_cast<GaugeBase *>(number[0]), static_cast<GaugeBase *>(number[1]),
                           static_cast<GaugeBase *>(number[2])})
        box->show();
    if (mode == QLatin1String("running")) {
        gauge[1]->move(px(3000), gauge[1]->y());
        gauge[1]->setSizeTwips(gauge[0]->widthTwips(), gauge[0]->heightTwips());
        resize(px(6200), height());
    } else {
        ResetBoxes();
    }
    boxes_loaded = 1;
    GuardarGauges(true);
}

// The chosen folder is remembered even when the dialog is cancelled. The load runs only after
// SettingsBeginFile with mode 0 succeeds, and the file session is then ended.
void frmGauge::ImportConfig()
{
    const QString path = env_.dialogs.getOpenFileName(
        this, QStringLiteral("Choose a configuration file"),
        kv::common::DialogFolder(env_.app, env_.dialogs, kConfigKind), kConfigFilter);
    kv::common::RememberDialogFolder(env_.dialogs, kConfigKind, path);
    if (path.isEmpty() || !env_.app.settings.SettingsBeginFile(path, 0))
        return;
    CargarGauges();
    env_.app.settings.SettingsEndFile();
}

void frmGauge::ExportConfig()
{
    const QString path = env_.dialogs.getSaveFileName(
        this, QStringLiteral("Save Config File"),
        kv::common::InDialogFolder(env_.app, env_.dialogs, kConfigKind,
                                   QStringLiteral("Korvalint_Gauges.cfg")),
        kConfigFilter);
    // A path with no file name is rejected.
    if (path.isEmpty() || QFileInfo(path).fileName().isEmpty())
        return;
    kv::common::RememberDialogFolder(env_.dialogs, kConfigKind, path);
    if (!env_.app.settings.SettingsBeginFile(path, 1))
        return;
    // Only shown boxes are exported, and nothing is written while the panel is hidden, because
    // GuardarGauges(false) returns at once in that case.
    GuardarGauges(false);
    env_.app.settings.SettingsEndFile();
}

} // namespace kv::gaugewin
