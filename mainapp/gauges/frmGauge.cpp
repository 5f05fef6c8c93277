/*
 * Builds the panel's fixed set of design boxes and its context menu, then loads the stored layout
 * for the current mode. Boxes live in four per-kind lists. A new box copies the look of the first
 * box of its kind, and every box reports mouse-downs to the panel. The last box pressed becomes
 * `selected_box`, which the menu actions, drag-and-drop and the properties dialog all act on. A
 * drag carries no data: the drop moves `selected_box`, snapped to a 300-twip grid. `Activate`
 * starts the 100 ms refresh timer and `Unload` stops it.
 */
#include "frmGauge.h"

#include "mainapp/widgets/BoxKey.h"

#include "chartcontrol/ChartTypes.h"
#include "chartcontrol/KVView38.h"
#include "gaugecontrols/PropertyBag.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Twips.h"
#include "mainapp/common/WindowPos.h"

#include <QCheckBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace kv::gaugewin
{

using kv::common::kTwipsPerPixel;
// Design coordinates are in twips, while widgets are moved and sized in pixels, so every design
// number goes through this conversion.
constexpr auto px = [](int twips) { return kv::common::toPixels(twips); };
using namespace kv::gauges;

namespace
{

// Only drags carrying this format are accepted by `dragEnterEvent`. The payload is empty because
// the dropped box is always `selected_box`.
constexpr auto kDragMime = "application/x-kv-gauge-box";

// The default backdrop is a dark vertical gradient crossed by a 20-pixel grid, at the design size.
// `paintEvent` tiles it whenever `background` is empty.
QPixmap builtInPicture()
{
    QPixmap pic(px(frmGauge::kDesignWidth), px(frmGauge::kDesignHeight));
    QPainter p(&pic);
    QLinearGradient g(0, 0, 0, pic.height());
    g.setColorAt(0, QColor(0x40, 0x40, 0x58));
    g.setColorAt(1, QColor(0x14, 0x14, 0x1e));
    p.fillRect(pic.rect(), g);
    p.setPen(QColor(0x50, 0x50, 0x6a));
    for (int x = 0; x < pic.width(); x += 20)
        p.drawLine(x, 0, x, pic.height());
    for (int y = 0; y < pic.height(); y += 20)
        p.drawLine(0, y, pic.width(), y);
    return pic;
}

} // namespace

// The refresh timer is created here but not started; `Activate` starts it. The boxes must exist
// before `load` hides them and reads the stored layout into them.
frmGauge::frmGauge(GaugesEnv &env, const QString &mode_, QWidget *parent)
    : QWidget(parent), mode(mode_), env_(env)
{
    setObjectName(QStringLiteral("frmGauge"));
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    resize(px(kDesignWidth), px(kDesignHeight));
    chkKeepVisible = new QCheckBox(QStringLiteral("Keep Gauges visible"), this);
    chkKeepVisible->setObjectName(QStringLiteral("chkKeepVisible"));
    kv::common::setTag(chkKeepVisible, QStringLiteral("504"));
    chkKeepVisible->setStyleSheet(
        QStringLiteral("QCheckBox { background: black; color: white; font-weight: bold; "
                       "font-size: 8.25pt; }"));
    // Sizing the check box here gives it a real width, which `resizeEvent` needs to pin it to the
    // top-right corner.
    chkKeepVisible->adjustSize();
    connect(chkKeepVisible, &QCheckBox::clicked, this, [this] { keepVisibleClicked(); });
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { UpdateGauges(true); });
    buildBoxes();
    buildMenu();
    load();
}

frmGauge::~frmGauge() = default;

// The object name joins the kind and the position in the list. For example, with two number boxes
// already present the new one is "number2", since the size is read before the append.
template <typename T> T *frmGauge::newBox(QList<T *> &list)
{
    auto *box = new T(this);
    box->setObjectName(QStringLiteral("%1%2")
                           .arg(QLatin1String(std::is_same_v<T, kv::gauges::gauge>    ? "gauge"
                                              : std::is_same_v<T, kv::gauges::termo>  ? "termo"
                                              : std::is_same_v<T, kv::gauges::number> ? "number"
                                                                                      : "scroller"))
                           .arg(list.size()));
    // The box copies the first member's key, scale, colour, caption, decimals, style, font and
    // size, but not its position. The first box of each kind gets none of this.
    if (!list.isEmpty()) {
        // A new member copies the first one.
        const T *first = list.first();
        box->setKey(first->Key());
        box->setMax(first->Max());
        box->setMin(first->Min());
        box->setForeColor(first->ForeColor());
        box->setCaption(first->Caption());
        box->setDecs(first->decs());
        box->setStyle(first->Style());
        box->setFont(const_cast<T *>(first)->Font());
        box->setSizeTwips(first->widthTwips(), first->heightTwips());
    }
    box->hide();
    list.append(box);
    // Signals are wired after the append so the new box reports to the panel like the design ones.
    wireBox(box);
    return box;
}

void frmGauge::wireBox(GaugeBase *box)
{
    connect(box, &GaugeBase::MouseDown, this, [this, box](short button, short, float x, float y) {
        BoxMouseDown(box, button, x, y);
    });
    // Double-clicking a scroller opens no properties; every other kind opens the dialog for
    // itself.
    if (kindOf(box) != BoxKind::scroller)
        connect(box, &GaugeBase::DblClick, this, [this, box] {
            selected_box = box;
            ShowProperties();
        });
    // Only dials forward option changes; `qobject_cast` returns null for the other kinds.
    if (auto *g = qobject_cast<kv::gauges::gauge *>(box))
        connect(g, &kv::gauges::gauge::OptionChanged, this,
                [this, g](short v) { optionChanged(g, v); });
}

void frmGauge::buildBoxes()
{
    struct Design {
        BoxKind kind;
        int left, top, width, height;
        const char *key, *caption;
    };
    // The design layout.
    const Design design[] = {
        {BoxKind::gauge, 0, 0, 3000, 3000, "0", "Roller"},
        {BoxKind::gauge, 3450, 0, 4005, 4005, "1", "Engine RPM"},
        {BoxKind::termo, 7740, 0, 1200, 4800, "A", nullptr},
        {BoxKind::termo, 8970, 0, 1200, 4800, "B", "Water"},
        {BoxKind::number, 0, 3300, 1200, 840, "2", "HP"},
        {BoxKind::number, 1200, 3300, 1200, 840, "3", "TQ"},
        {BoxKind::number, 2400, 3300, 1200, 840, "I", "Load Cell"},
        {BoxKind::number, 10320, 30, 1200, 870, "J", "Load Cell"},
        {BoxKind::number, 10320, 930, 1200, 870, "K", "Load Cell"},
        {BoxKind::number, 10350, 2700, 1200, 870, "M", "Load Cell"},
        {BoxKind::number, 10350, 1800, 1200, 870, "L", "Load Cell"},
        {BoxKind::scroller, 10440, 420, 2925, 3255, "", "Roller"},
    };
    for (const Design &d : design) {
        GaugeBase *box = nullptr;
        switch (d.kind) {
        case BoxKind::gauge: {
            auto *g = newBox(gauge);
            // The key '0' box (the "Roller" dial) gets a full scale of 300; the other dial (key
            // "1") gets 5000.
            g->setMax(d.key[0] == '0' ? 300 : 5000);
            g->setForeColor(255);
            g->setFont(QFont(QStringLiteral("Arial")));
            box = g;
            break;
        }
        case BoxKind::termo:
            // The design sets no scale on the thermometers: they start from
            // the control's own defaults (0 to 1000), which a layout stores.
            box = newBox(termo);
            box->ReadProperties(kv::gauges::MemoryPropertyBag());
            break;
        case BoxKind::number:
            box = newBox(number);
            box->setForeColor(16711680);
            break;
        case BoxKind::scroller:
            box = newBox(scroller);
            box->setMax(19);
            box->setMin(9);
            break;
        }
        // Key, caption, zero decimals, size and position are set after the per-kind defaults. A
        // null caption leaves the control's own caption in place.
        box->setKey(QString::fromLatin1(d.key));
        if (d.caption)
            box->setCaption(QString::fromLatin1(d.caption));
        box->setDecs(0);
        box->setSizeTwips(d.width, d.height);
        box->move(px(d.left), px(d.top));
    }
}

void frmGauge::buildMenu()
{
    mnbox = new QMenu(QStringLiteral("Box"), this);
    mnbox->setObjectName(QStringLiteral("mnbox"));
    // Each entry adds a named action to `menu` and connects its `triggered` signal to the given
    // lambda.
    const auto entry = [this](QMenu *menu, const char *name, const char *caption, auto action) {
        QAction *a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, action);
        return a;
    };
    QMenu *add = mnbox->addMenu(QStringLiteral("Add"));
    // Of the four Add actions, only adding a dial also refreshes the combos and full scales.
    mnAddGauge = entry(add, "mnAddGauge", "New Gauge", [this] {
        AddBox(BoxKind::gauge);
        UpdateCombosAndMaxs();
    });
    mnAddTemp = entry(add, "mnAddTemp", "New Temp", [this] { AddBox(BoxKind::termo); });
    mnAddBox = entry(add, "mnAddBox", "New Box", [this] { AddBox(BoxKind::number); });
    mnAddScroller =
        entry(add, "mnAddScroller", "New Scroller", [this] { AddBox(BoxKind::scroller); });
    // Removing only hides the box. `AddBox` later reuses the first hidden box of the same kind
    // before creating a new one.
    mnRemove = entry(mnbox, "mnRemove", "Remove Box", [this] {
        if (selected_box)
            selected_box->hide();
    });
    mnFront = entry(mnbox, "mnFront", "Bring to Front", [this] {
        if (selected_box)
            selected_box->raise();
    });
    mnBack = entry(mnbox, "mnBack", "Bring to Back", [this] {
        if (selected_box)
            selected_box->lower();
    });
    QMenu *bg = mnbox->addMenu(QStringLiteral("Background"));
    // Clearing both strings makes `paintEvent` fall back to tiling the built-in picture.
    mnDefaultBackground = entry(bg, "mnDefaultBackground", "Default", [this] {
        background.clear();
        bitmap.clear();
        ApplyBackground();
    });
    mnPlainColour = entry(bg, "mnPlainColour", "Plain Colour", [this] { ChooseColour(); });
    mnBitmap = entry(bg, "mnBitmap", "Bitmap (file)", [this] { ChooseBitmap(); });
    QMenu *st = mnbox->addMenu(QStringLiteral("Style"));
    mnCyan = entry(st, "mnCyan", "Cyan", [this] { ApplyStyle(0); });
    mnYellow = entry(st, "mnYellow", "Yellow", [this] { ApplyStyle(1); });
    mnBlue = entry(st, "mnBlue", "Blue", [this] { ApplyStyle(2); });
    QMenu *config = mnbox->addMenu(QStringLiteral("Config"));
    kv::common::setTag(config->menuAction(), QStringLiteral("47"));
    mnImport = entry(config, "mnImport", "Import Config", [this] { ImportConfig(); });
    kv::common::setTag(mnImport, QStringLiteral("24"));
    mnExport = entry(config, "mnExport", "Export Config", [this] { ExportConfig(); });
    kv::common::setTag(mnExport, QStringLiteral("235"));
    mnProperties = entry(mnbox, "mnProperties", "box properties", [this] { ShowProperties(); });
}

// Anything that is not a dial, thermometer or number box counts as a scroller, null included.
BoxKind frmGauge::kindOf(const GaugeBase *box)
{
    if (qobject_cast<const kv::gauges::gauge *>(box))
        return BoxKind::gauge;
    if (qobject_cast<const kv::gauges::termo *>(box))
        return BoxKind::termo;
    if (qobject_cast<const kv::gauges::number *>(box))
        return BoxKind::number;
    return BoxKind::scroller;
}

// The result is -1 when the box is not in its kind's list.
int frmGauge::indexOf(const GaugeBase *box) const
{
    switch (kindOf(box)) {
    case BoxKind::gauge:
        return int(gauge.indexOf(static_cast<kv::gauges::gauge *>(const_cast<GaugeBase *>(box))));
    case BoxKind::termo:
        return int(termo.indexOf(static_cast<kv::gauges::termo *>(const_cast<GaugeBase *>(box))));
    case BoxKind::number:
        return int(number.indexOf(static_cast<kv::gauges::number *>(const_cast<GaugeBase *>(box))));
    case BoxKind::scroller:
        break;
    }
    return int(scroller.indexOf(static_cast<kv::gauges::scroller *>(const_cast<GaugeBase *>(box))));
}

QList<GaugeBase *> frmGauge::boxes() const
{
    QList<GaugeBase *> all;
    for (auto *b : gauge)
        all << b;
    for (auto *b : termo)
        all << b;
    for (auto *b : number)
        all << b;
    for (auto *b : scroller)
        all << b;
    return all;
}

void frmGauge::load()
{
    kv::common::App &app = env_.app;
    // `keepVisibleClicked` ignores clicks while `loading` is true, so the check box state set
    // below is not written back to the settings.
    loading = true;
    picBuffer_ = builtInPicture();
    kv::common::TranslateForm(app, this);
    if (mode == QLatin1String("running")) {
        chkKeepVisible->hide();
        setWindowTitle(app.lang_text(176));
        env_.link.state.run.test_running = true;
    } else {
        setWindowTitle(app.lang_text(355));
        // A `keep_gauges` value of -1 hides the option; any positive value shows it ticked.
        chkKeepVisible->setVisible(app.cfg.keep_gauges != -1);
        chkKeepVisible->setChecked(app.cfg.keep_gauges > 0);
    }
    // Boxes with a key start hidden before the layout is read; a keyless box (the design scroller)
    // keeps its current visibility.
    for (GaugeBase *box : boxes())
        if (!box->Key().isEmpty())
            box->hide();
    // The window position is stored under "_" plus the mode, for example "_running". When none is
    // found, the default layout is applied.
    if (!kv::common::LoadWindowPos(app, this, QLatin1Char('_') + mode))
        DefaultLayout();
    // The warm-up message is only flagged here; `Activate` shows it and clears the flag.
    if (mode == QLatin1String("gauges") && app.cfg.warmup != 0)
        warmup_pending = true;
    CargarGauges();
    UpdateCombosAndMaxs();
    if (mode == QLatin1String("gauges") && app.chart) {
        app.chart->setTestsel(-1);
        app.chart->setTest(kv::chart::TD_Inertia, app.cfg.roller_inertia);
        app.chart->Process(-1, 1);
    }
    loading = false;
    if (mode == QLatin1String("gauges"))
        env_.shared.gauges_only = true;
}

void frmGauge::Activate()
{
    // The counter is raised whatever the answer, so the reset question is not asked again while it
    // stays non-zero.
    if (boxes_loaded == 0) {
        if (env_.dialogs.question(env_.app.lang_text(259), QStringLiteral("Controls"), this))
            ResetBoxes();
        ++boxes_loaded;
    }
    UpdateGauges(false);
    env_.link.state.windows.gauges_open = true;
    if (env_.link.state.link.link_state > 1)
        kv::common::runHook(env_.hooks.SetLinkState);
    if (mode == QLatin1String("running"))
        env_.link.state.run.test_running = true;
    if (warmup_pending) {
        if (env_.hooks.ShowMessage)
            env_.hooks.ShowMessage(1);
        warmup_pending = false;
    }
    Timer1->start();
}

void frmGauge::QueryUnload()
{
    // The layout is saved with `all` false before any test is asked to stop.
    GuardarGauges(false);
    if (mode == QLatin1String("running") && env_.link.state.run.test_running &&
        env_.hooks.ButtonPressed)
        env_.hooks.ButtonPressed(0);
}

void frmGauge::Unload()
{
    Timer1->stop();
    env_.link.state.windows.gauges_open = false;
    kv::common::runHook(env_.hooks.SetLinkState);
    // The message panel is closed only when one is recorded as open, and the record is cleared
    // first.
    if (env_.shared.message_panel != 0) {
        env_.shared.message_panel = 0;
        kv::common::runHook(env_.hooks.CloseMessage);
    }
    if (mode == QLatin1String("gauges") && env_.shared.gauges_only) {
        env_.link.state.run.test_running = false;
        if (env_.app.chart)
            env_.app.chart->setRunning(0);
        if (env_.hooks.StatusComment)
            env_.hooks.StatusComment(env_.app.lang_text(155));
    }
    if (env_.link.state.link.link_state < 4)
        kv::common::runHook(env_.hooks.FocusMainWindow);
    // Clearing the mode makes every later mode comparison fail until a new mode is set.
    mode.clear();
}

void frmGauge::keepVisibleClicked()
{
    // A `keep_gauges` value of -1 means the option is off, so nothing is stored.
    if (loading || env_.app.cfg.keep_gauges == -1)
        return;
    env_.app.cfg.keep_gauges = chkKeepVisible->isChecked() ? 1 : 0;
    env_.app.store.write(kv::common::kAppSettings, QStringLiteral("main"),
                         QStringLiteral("keep_gauges_window"),
                         QString::number(env_.app.cfg.keep_gauges));
}

// Reuses the first hidden box of the kind, otherwise creates one. The box is placed 300 twips
// right and down of the selected box, or of the kind's first box when nothing is selected. The
// list is never empty when `first()` runs, because a box was found or just added.
GaugeBase *frmGauge::AddBox(BoxKind kind)
{
    GaugeBase *box = nullptr;
    const auto reuse = [&box](auto &list) {
        for (auto *b : list)
            if (b->isHidden()) {
                box = b;
                return;
            }
    };
    GaugeBase *first = nullptr;
    switch (kind) {
    case BoxKind::gauge:
        reuse(gauge);
        box = box ? box : newBox(gauge);
        first = gauge.first();
        break;
    case BoxKind::termo:
        reuse(termo);
        box = box ? box : newBox(termo);
        first = termo.first();
        break;
    case BoxKind::number:
        reuse(number);
        box = box ? box : newBox(number);
        first = number.first();
        break;
    case BoxKind::scroller:
        reuse(scroller);
        box = box ? box : newBox(scroller);
        first = scroller.first();
        break;
    }
    if (!selected_box)
        selected_box = first;
    box->move(selected_box->pos() + QPoint(px(300), px(300)));
    box->show();
    box->raise();
    return box;
}

void frmGauge::MoveSelectedBox(int x, int y)
{
    if (!selected_box)
        return;
    // Rounds to the nearest multiple of 300 twips. For example, 1000 gives 3.33, which rounds to 3
    // and yields 900; 1100 gives 3.67, which rounds to 4 and yields 1200.
    const auto grid = [](int v) { return 300 * int(std::nearbyint(v / 300.0)); };
    selected_box->move(px(grid(x)), px(grid(y)));
}

void frmGauge::DropAt(int x, int y)
{
    // Subtracting the grab offset keeps the point that was pressed under the pointer. For example,
    // a drop at 2000 with a grab at 150 gives 1850, which snaps to 1800.
    MoveSelectedBox(x - grab_x, y - grab_y);
}

void frmGauge::BoxMouseDown(GaugeBase *box, int button, float x, float y)
{
    selected_box = box;
    grab_x = int(std::nearbyint(x));
    grab_y = int(std::nearbyint(y));
    // Button 1 starts a move drag, and `exec` blocks until the drop. Button 2 enables the box-only
    // menu items before showing the menu at the cursor.
    if (button == 1) {
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setData(QLatin1String(kDragMime), {});
        drag->setMimeData(data);
        drag->setPixmap(box->grab());
        drag->setHotSpot(QPoint(px(grab_x), px(grab_y)));
        drag->exec(Qt::MoveAction);
    } else if (button == 2) {
        mnProperties->setEnabled(true);
        mnRemove->setEnabled(true);
        mnbox->popup(QCursor::pos());
    }
}

void frmGauge::mousePressEvent(QMouseEvent *event)
{
    // A right click on the bare panel shows the menu with Properties and Remove disabled, since no
    // box was pressed.
    if (event->button() != Qt::RightButton)
        return;
    mnProperties->setEnabled(false);
    mnRemove->setEnabled(false);
    mnbox->popup(event->globalPosition().toPoint());
}

void frmGauge::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(kDragMime)))
        event->acceptProposedAction();
}

void frmGauge::dragMoveEvent(QDragMoveEvent *event)
{
    // Once the entry check has passed, every move is accepted.
    event->acceptProposedAction();
}

void frmGauge::dropEvent(QDropEvent *event)
{
    const QPoint p = event->position().toPoint();
    // Drop positions arrive in pixels and are scaled to twips, the unit `DropAt` and the grid work
    // in.
    DropAt(p.x() * kTwipsPerPixel, p.y() * kTwipsPerPixel);
    event->acceptProposedAction();
}

void frmGauge::ShowProperties()
{
    // The dialog is opened through the frame's callback; nothing happens without a selection or a
    // callback.
    if (selected_box && showBoxProperties)
        showBoxProperties(selected_box);
}

void frmGauge::keyPressEvent(QKeyEvent *event)
{
    // Esc marks the session as gauges-only before asking the frame to close the panel, and F5
    // presses button 0. Every key is also passed to the brake control when both key hooks are set.
    if (event->key() == Qt::Key_Escape) {
        env_.shared.gauges_only = true;
        if (closeFrame)
            closeFrame();
    } else if (event->key() == Qt::Key_F5) {
        if (env_.hooks.ButtonPressed)
            env_.hooks.ButtonPressed(0);
    }
    if (env_.hooks.BrakeKeyControl && env_.hooks.VirtualKeyCode) {
        int code = env_.hooks.VirtualKeyCode(*event);
        env_.hooks.BrakeKeyControl(code);
    }
    if ((event->modifiers() & Qt::ControlModifier) && env_.shared.frmTestData_in_gauges &&
        focusTestData)
        focusTestData();
    // The event is always accepted, so keys never reach the parent widget.
    event->accept();
}

void frmGauge::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the check box in the top-right corner whatever the panel's width.
    chkKeepVisible->move(width() - chkKeepVisible->width(), 0);
}

void frmGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // With no background set, the built-in picture is tiled. Otherwise the window colour fills the
    // panel and any loaded bitmap is drawn unscaled at the top-left.
    if (background.isEmpty()) {
        p.drawTiledPixmap(rect(), picBuffer_);
        return;
    }
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (!bitmapPicture_.isNull())
        p.drawPixmap(0, 0, bitmapPicture_);
}

} // namespace kv::gaugewin
