/*
 * Builds and runs the main window. The constructor creates every control in buildControls,
 * connects the menu entries in wireCommands, and installs a key filter that sends keys to
 * Form_KeyDown while keyPreviewOn is set. The layout works in twips: layoutInput reads where the
 * controls are now, the free ArrangeMain turns that and a drag offset into a MainLayout, and
 * applyLayout places the controls in pixels. Toolbar buttons are looked up by key string and go to
 * a built-in action, a MainHooks function or a menu entry. Every hook call is guarded by a
 * non-empty check or goes through runHook.
 */
#include "frmMain.h"

#include "KeyPreview.h"
#include "RelayPanel.h"
#include "SplitterBar.h"
#include "StatusPanels.h"
#include "Twips.h"

#include "chartcontrol/KVView38.h"
#include "gaugecontrols/gauge.h"
#include "mainapp/channels/frmAddChannel.h"
#include "mainapp/channels/frmChannelConf.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/DynoProfiles.h"
#include "mainapp/common/MainWindowHelpers.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Units.h"
#include "mainapp/devicelink/DeviceLink.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace kv::mainwindow
{

namespace
{

// Design positions of the splitter bars, twips.
constexpr int kDesignBarTop = 1680;
constexpr int kDesignBarLeft = 2385;
constexpr int kBarThickness = 45;
// Height of the toolbar strip in twips. The toolbar, the REC frame and its label all use it, so
// they cover the same band at the top.
constexpr int kToolbarHeight = 400;

} // namespace

// testContext is handed tests and service_mode. The header declares both before testContext, so
// both are already built when it is initialised. Moving either below testContext in the header
// would hand it an unbuilt member.
frmMain::frmMain(kv::common::App &app_, kv::common::Dialogs &dialogs_,
                 kv::channels::ChannelTable &channels_, kv::devicelink::DeviceLink &link_,
                 QWidget *parent)
    : QMainWindow(parent), app(app_), dialogs(dialogs_), channels(channels_),
      link(link_), testContext{app_,
                               channels_,
                               tests,
                               link_.state.rows.sample_pos,
                               link_.state.identity.fw_version_text,
                               service_mode}
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Korvalint"));
    // Without this, Qt never calls dragEnterEvent or dropEvent.
    setAcceptDrops(true);
    // wireCommands connects menus.mnSalir, the other entries and oGraphs, which buildControls
    // creates, so it must run second.
    buildControls();
    wireCommands();
    // The key code is passed by reference so that Form_KeyDown can clear it. Escape does this,
    // setting it to 0.
    keyPreview_ = new KeyPreview(this, [this](int &code, int shift) {
        if (keyPreviewOn)
            Form_KeyDown(code, shift);
    });
}

frmMain::~frmMain()
{
    // The shared pointer is cleared only while it still points at this window's chart, so a chart
    // that app.chart points to elsewhere is left alone.
    if (app.chart == oGraphs)
        app.chart = nullptr;
}

void frmMain::buildControls()
{
    // Every pane is a child of client_ and is placed by absolute geometry in applyLayout, not by a
    // layout manager.
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    setCentralWidget(client_);
    menus.build(menuBar(), this);

    tool = new QToolBar(client_);
    tool->setObjectName(QStringLiteral("tool"));
    tool->setIconSize(QSize(kToolbarIconSide, kToolbarIconSide));
    tool->setMovable(false);
    tool->setFloatable(false);

    // estado is a plain child of client_, not the window's own status bar, so applyLayout places
    // it at the bottom by hand.
    estado = new StatusPanels(client_);
    lstChannels = new QTableWidget(client_);
    lstChannels->setObjectName(QStringLiteral("lstChannels"));
    lstChannels->verticalHeader()->setVisible(false);
    lstChannels->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lstChannels->horizontalHeader()->setVisible(false);
    lstChannels->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lstChannels->setShowGrid(false);
    lstChannels->setWordWrap(false);
    lstChannels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstChannels->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstChannels->setSelectionMode(QAbstractItemView::SingleSelection);
    lstChannels->setTabKeyNavigation(false); // Tab (and Enter) go on to the next control

    grd = new QTableWidget(client_);
    grd->setObjectName(QStringLiteral("grd"));
    grd->verticalHeader()->setVisible(false);

    optX = new QTabBar(client_);
    optX->setObjectName(QStringLiteral("optX"));
    kv::common::setTag(optX, QStringLiteral("17"));
    optX->setDrawBase(true);
    optX->setExpanding(false);
    // SetToolbarTexts later replaces these three captions by index 0 to 2, so this order must
    // match its tabTexts array.
    for (const char *caption : {"Graphs vs Time", "Graphs vs Speed", "Graphs vs RPM"})
        optX->addTab(QString::fromLatin1(caption));

    oGraphs = new kv::chart::KVView38(client_);
    oGraphs->setObjectName(QStringLiteral("oGraphs"));

    fraSplitterH = new SplitterBar(Qt::Vertical, client_);
    fraSplitterH->setObjectName(QStringLiteral("fraSplitterH"));
    // The vertical bar starts at its design x, just below the toolbar. The 1000-twip height is
    // only a starting value; applyLayout sets the real height.
    fraSplitterH->setGeometry(toPixels(kDesignBarLeft), toPixels(kToolbarHeight),
                              toPixels(kBarThickness), toPixels(1000));
    fraSplitterV = new SplitterBar(Qt::Horizontal, client_);
    fraSplitterV->setObjectName(QStringLiteral("fraSplitterV"));
    // applyLayout later sets this bar's left and width, and keeps its y.
    fraSplitterV->setGeometry(0, toPixels(kDesignBarTop), toPixels(1000), toPixels(kBarThickness));
    // Both bars share one handler, which tells them apart by pointer. The offset is in twips.
    fraSplitterH->dragged = [this](int offset) { splitterDragged(fraSplitterH, offset); };
    fraSplitterV->dragged = [this](int offset) { splitterDragged(fraSplitterV, offset); };

    picREC = new QFrame(client_);
    picREC->setObjectName(QStringLiteral("picREC"));
    picREC->setAutoFillBackground(true);
    QPalette red = picREC->palette();
    red.setColor(QPalette::Window, Qt::red);
    picREC->setPalette(red);
    // A red REC band over the toolbar strip. It is hidden until shown elsewhere, and applyLayout
    // resizes it only when the layout sets recResized.
    picREC->setGeometry(toPixels(100), 0, toPixels(6000), toPixels(kToolbarHeight));
    lblREC = new QLabel(QStringLiteral("REC"), picREC);
    lblREC->setObjectName(QStringLiteral("lblREC"));
    QFont bold = lblREC->font();
    bold.setBold(true);
    bold.setPointSizeF(14.25);
    lblREC->setFont(bold);
    QPalette white = lblREC->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    lblREC->setPalette(white);
    lblREC->setGeometry(toPixels(200), 0, toPixels(5600), toPixels(kToolbarHeight));
    picREC->hide();

    lblPopup = new QLabel(client_);
    lblPopup->setObjectName(QStringLiteral("lblPopup"));
    lblPopup->setFrameShape(QFrame::Box);
    // A text box of its own over the chart, whatever the chart's colours.
    lblPopup->setAutoFillBackground(true);
    QPalette box = lblPopup->palette();
    box.setColor(QPalette::Window, box.color(QPalette::Base));
    box.setColor(QPalette::WindowText, box.color(QPalette::Text));
    lblPopup->setPalette(box);
    lblPopup->hide();

    fraRelay = new RelayPanel(client_);
    // Needs the connection menus that menus.build created above.
    comEntries.build(menus.mnConnections, menus.mnReconnect, this);

    tmrRun = new QTimer(this);
    tmrRun->setObjectName(QStringLiteral("tmrRun"));
    // 500 ms per tick. It is not started here; EnableRunTimer starts it.
    tmrRun->setInterval(500);
}

void frmMain::wireCommands()
{
    // Entries whose command is not in this program yet stay disabled.
    const QList<QAction *> wired = {menus.mnSalir, menus.mnGauges, menus.mnConfigurarCanales,
                                    menus.mnAddCalcChannel};
    // menus.entries() is the full list. An entry connected below must also be listed in `wired`,
    // or it stays disabled even though it is connected.
    for (QAction *a : menus.entries())
        if (!wired.contains(a))
            a->setEnabled(false);
    // Closing goes through closeEvent, so Unload can still cancel the exit.
    connect(menus.mnSalir, &QAction::triggered, this, &QWidget::close);
    // The controller's bytes go to the device link as they arrive.
    connect(oGraphs, &kv::chart::KVView38::Oncom, this, [this] { link.Oncom(); });
    connect(menus.mnGauges, &QAction::triggered, this, &frmMain::mnGauges_Click);
    connect(menus.mnConfigurarCanales, &QAction::triggered, this,
            &frmMain::mnConfigurarCanales_Click);
    connect(menus.mnAddCalcChannel, &QAction::triggered, this, &frmMain::mnAddCalcChannel_Click);
}

void frmMain::buildToolbar()
{
    // A map from key string to the toolbar's actions.
    toolButtons = BuildToolbar(tool);
    cmdManual = new QPushButton(QStringLiteral("Manual"), tool);
    cmdManual->setObjectName(QStringLiteral("cmdManual"));
    kv::common::setTag(cmdManual, QStringLiteral("122"));
    cmdRanges = new QPushButton(QStringLiteral("HP average"), tool);
    cmdRanges->setObjectName(QStringLiteral("cmdRanges"));
    kv::common::setTag(cmdRanges, QStringLiteral("216"));
    cmdGroupColors = new QPushButton(QStringLiteral("Group Colors"), tool);
    cmdGroupColors->setObjectName(QStringLiteral("cmdGroupColors"));
    kv::common::setTag(cmdGroupColors, QStringLiteral("402"));
    CmbConfigs = new QComboBox(tool);
    CmbConfigs->setObjectName(QStringLiteral("CmbConfigs"));
    CmbConfigs->setMinimumContentsLength(16);
    // The order of addWidget is their left-to-right order after the standard buttons.
    for (QWidget *w : {static_cast<QWidget *>(cmdManual), static_cast<QWidget *>(cmdRanges),
                       static_cast<QWidget *>(cmdGroupColors), static_cast<QWidget *>(CmbConfigs)})
        tool->addWidget(w);

    // The enabled state is worked out once here from toolCommandBound. Hooks and entries must
    // therefore be set up before this runs, or their buttons stay off.
    for (auto it = toolButtons.cbegin(); it != toolButtons.cend(); ++it) {
        // A button whose command is not in this program stays off.
        it.value()->setEnabled(toolCommandBound(it.key()));
        const QString key = it.key();
        // The key is copied into the lambda because the iterator does not outlive the loop.
        connect(it.value(), &QAction::triggered, this, [this, key] { tool_ButtonClick(key); });
    }
    // Each pair holds a button and a pointer to a MainHooks member. hooks.*click reads the hook as
    // it is at click time.
    for (auto [b, click] : {std::pair{cmdManual, &MainHooks::cmdManual_Click},
                            std::pair{cmdRanges, &MainHooks::cmdRanges_Click}}) {
        b->setEnabled(bool(hooks.*click));
        // An init-capture copies the structured binding, which a C++17 lambda cannot capture by
        // name.
        connect(b, &QPushButton::clicked, this, [this, click = click] { runHook(hooks.*click); });
    }
    cmdGroupColors->setEnabled(bool(hooks.cmdGroupColors_Click));
    connect(cmdGroupColors, &QPushButton::clicked, this,
            [this] { runHook(hooks.cmdGroupColors_Click); });
    // activated fires only on the operator's choice, not on the setCurrentIndex in LoadDynoList.
    connect(CmbConfigs, &QComboBox::activated, this, [this] { CmbConfigs_Click(); });
}

// The four built-in keys come first, then the hook table, then the menu table. For example,
// "zoommas" runs hooks.ZoomIn and "abrir" triggers mnAbrir. A key found in neither table does
// nothing.
void frmMain::tool_ButtonClick(const QString &key)
{
    if (key == QLatin1String("label")) {
        oGraphs->setShowLabel(toolButtons.value(key)->isChecked() ? 1 : 0);
        oGraphs->Refresh();
    } else if (key == QLatin1String("arrange")) {
        // Toggles between 0 and 1; any non-zero value becomes 0.
        app.cfg.arrange = app.cfg.arrange == 0 ? 1 : 0;
        ArrangeMain(0, 0);
    } else if (key == QLatin1String("canales")) {
        mnConfigurarCanales_Click();
    } else if (key == QLatin1String("redraw")) {
        // An empty hook leaves the click with no effect.
        if (hooks.ActualizaTodo)
            hooks.ActualizaTodo(true);
    } else if (const std::function<void()> *hook = toolHook(key)) {
        runHook(*hook);
    } else if (QAction *entry = toolEntry(key)) {
        entry->trigger();
    }
}

// Checks keys in the same order as tool_ButtonClick, so a button is on only when a click would
// reach a command.
bool frmMain::toolCommandBound(const QString &key) const
{
    if (key == QLatin1String("label") || key == QLatin1String("arrange") ||
        key == QLatin1String("canales"))
        return true;
    if (key == QLatin1String("redraw"))
        return bool(hooks.ActualizaTodo);
    if (const std::function<void()> *hook = toolHook(key))
        return bool(*hook);
    const QAction *entry = toolEntry(key);
    // Reads the entry's current enabled state, so entries that wireCommands disabled give false.
    return entry && entry->isEnabled();
}

QAction *frmMain::toolEntry(const QString &key) const
{
    // The table is rebuilt on every call. QHash::value returns null for an unlisted key.
    const QHash<QString, QAction *> entries = {
        {QStringLiteral("run"), menus.mnRun},
        {QStringLiteral("ratio"), menus.mnRatio},
        {QStringLiteral("previo"), menus.mnPreview},
        {QStringLiteral("imprimir"), menus.mnImprimir},
        {QStringLiteral("tools"), menus.mnConfiguracion},
        {QStringLiteral("abrir"), menus.mnAbrir},
        {QStringLiteral("guardar"), menus.mnGuardarComo},
        {QStringLiteral("cambiar"), menus.mnDir},
        {QStringLiteral("about"), menus.mnAcerca},
        {QStringLiteral("nuevo"), menus.mnNuevo},
    };
    return entries.value(key);
}

const std::function<void()> *frmMain::toolHook(const QString &key) const
{
    // Stores the addresses of the hook members, so a caller sees the function as it is when
    // called, not a copy.
    const QHash<QString, const std::function<void()> *> bound = {
        {QStringLiteral("alarms"), &hooks.ShowAlarms},
        {QStringLiteral("loadcell"), &hooks.ShowLoadCell},
        {QStringLiteral("zoommas"), &hooks.ZoomIn},
        {QStringLiteral("zoommenos"), &hooks.ZoomOut},
        {QStringLiteral("cortar"), &hooks.CutMode},
    };
    return bound.value(key);
}

void frmMain::EnableRunTimer()
{
    // Calling start on a running QTimer would restart its countdown.
    if (!tmrRun->isActive())
        tmrRun->start();
}

void frmMain::CmbConfigs_Click()
{
    // cargando is set while the list is filled or while AbrirPuerto unchecks entries, so no
    // profile is selected meanwhile.
    if (app.frmMain.cargando)
        return;
    // Profiles count from 1: index 0 gives profile 1, and an empty combo (index -1) gives 0.
    int profile = CmbConfigs->currentIndex() + 1;
    kv::common::SelectDyno(app, profile, CmbConfigs->currentText());
    kv::common::UpdateUnits(app);
}

void frmMain::LoadDynoList()
{
    kv::common::DynoList list = kv::common::LoadDynoList(app);
    // selected is -1 when no profile is selected; the check keeps that from being used as an
    // index.
    if (list.selected >= 0 && list.names[list.selected].isEmpty())
        list.names[list.selected] = app.cfg.dyno_name;
    CmbConfigs->clear();
    CmbConfigs->addItems(list.names);
    // An index of -1 leaves no item selected.
    CmbConfigs->setCurrentIndex(list.selected);
}

void frmMain::mnGauges_Click()
{
    // The roller dial is made when first shown: the start has no use for it.
    if (!gauge0) {
        // Made once; later calls only show it and raise it again.
        gauge0 = new kv::gauges::gauge(client_);
        gauge0->setObjectName(QStringLiteral("gauge"));
        gauge0->setKey(QStringLiteral("0"));
        gauge0->setMin(0);
        gauge0->setMax(300);
        gauge0->setForeColor(255);
        gauge0->setCaption(QStringLiteral("Roller"));
        // A 1995-twip square placed at 180, 3300 twips.
        gauge0->setSizeTwips(1995, 1995);
        gauge0->move(toPixels(180), toPixels(3300));
    }
    gauge0->show();
    gauge0->raise();
    // applyLayout raises oGraphs and then gauge0 when it is visible, so a relayout does not bury
    // the dial under the chart.
    ArrangeMain(0, 0);
}

void frmMain::mnConfigurarCanales_Click()
{
    {
        // The block destroys the dialog before the refresh hooks below run.
        kv::channels::frmChannelConf window(app, channels, this);
        window.exec();
    }
    // The refresh order is the visible channels, then the decimals, then a full redraw.
    runHook(app.hooks.UpdateVisibleChannels);
    runHook(hooks.CopyChannelDecimals);
    if (hooks.ActualizaTodo)
        hooks.ActualizaTodo(true);
}

void frmMain::mnAddCalcChannel_Click()
{
    // No channel is added to a test while one records.
    if (link.state.run.test_running)
        return;
    // Not modal. It deletes itself on close, and `ask` shows its questions with the editor as
    // parent.
    auto *editor = new kv::channels::frmAddChannel(app, channels, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->ask = [this, editor](const QString &question) {
        return dialogs.question(question, editor->windowTitle(), editor);
    };
    // WA_DeleteOnClose acts only on close. An editor that showForTest did not show is freed with
    // deleteLater instead.
    if (!editor->showForTest())
        editor->deleteLater();
}

void frmMain::ShowPopup(const QString &text)
{
    kv::common::ShowPopup(lblPopup, oGraphs, lblpopup_count, text);
}

void frmMain::SetToolbarTexts()
{
    SetToolbarTipTexts(toolButtons, [this](int n) { return app.lang_text(n); });
    // Each tab's text is language text 17 followed by that tab's own text, in the order the tabs
    // were added.
    const int tabTexts[] = {183, 7, 3};
    for (int i = 0; i < 3; ++i)
        optX->setTabText(i, app.lang_text(17) + app.lang_text(tabTexts[i]));
}

MainLayoutInput frmMain::layoutInput() const
{
    // Every field is in twips. The relay size comes from RelayPanel's fixed constants, not from
    // the widget.
    MainLayoutInput in;
    in.splitterVTop = toTwips(fraSplitterV->y());
    in.splitterHLeft = toTwips(fraSplitterH->x());
    in.clientWidth = toTwips(client_->width());
    in.clientHeight = toTwips(client_->height());
    // estado is placed by hand, so its height comes from its size hint, not its current geometry.
    in.statusHeight = toTwips(estado->sizeHint().height());
    in.windowWidth = toTwips(width());
    in.arrange = app.cfg.arrange;
    in.relayVisible = !fraRelay->isHidden();
    in.relayWidth = RelayPanel::kWidthTwips;
    in.relayHeight = RelayPanel::kHeightTwips;
    return in;
}

void frmMain::ArrangeMain(float dx, float dy)
{
    // dx and dy are drag offsets in twips: 0, 0 for a plain relayout.
    applyLayout(kv::mainwindow::ArrangeMain(layoutInput(), dx, dy));
}

void frmMain::applyLayout(const MainLayout &l)
{
    // Read again so that the status bar's position uses the client's current size.
    const MainLayoutInput in = layoutInput();
    tool->setGeometry(0, 0, client_->width(), toPixels(kToolbarHeight));
    // The status bar's top is clientHeight - statusHeight. For example, with a 6000-twip client
    // and a 300-twip bar, it sits at 5700 twips.
    estado->setGeometry(0, toPixels(in.clientHeight - in.statusHeight), client_->width(),
                        toPixels(in.statusHeight));
    // The layout sets only the height of the vertical bar and only the left and width of the
    // horizontal bar. Each keeps its other coordinates, which dragging sets.
    fraSplitterH->setGeometry(fraSplitterH->x(), fraSplitterH->y(), fraSplitterH->width(),
                              toPixels(l.splitterHHeight));
    fraSplitterV->setGeometry(toPixels(l.splitterVLeft), fraSplitterV->y(),
                              toPixels(l.splitterVWidth), fraSplitterV->height());
    lstChannels->setGeometry(toPixels(l.lstChannels));
    grd->setGeometry(toPixels(l.grd));
    optX->setGeometry(toPixels(l.optX));
    oGraphs->setGeometry(toPixels(l.oGraphs));
    // The stacking order is: chart, then the relay unless relayBehind is set, then the gauge on
    // top.
    oGraphs->raise();
    if (in.relayVisible) {
        fraRelay->setGeometry(toPixels(l.fraRelay));
        fraRelay->placeClose(l.relayCloseLeft);
        if (!l.relayBehind)
            fraRelay->raise();
    }
    if (gauge0 && gauge0->isVisible())
        gauge0->raise();
    if (l.recResized) {
        picREC->setGeometry(toPixels(l.picRecLeft), picREC->y(), toPixels(l.picRecWidth),
                            picREC->height());
        lblREC->resize(toPixels(l.lblRecWidth), lblREC->height());
    }
}

void frmMain::Form_Resize()
{
    // ResizeIgnored is given the size in twips and the minimized state, and can skip the relayout.
    if (ResizeIgnored(toTwips(width()), toTwips(height()), isMinimized()))
        return;
    ArrangeMain(0, 0);
    // The bars are shown only after a relayout has sized them.
    fraSplitterH->show();
    fraSplitterV->show();
}

void frmMain::splitterDragged(SplitterBar *bar, int mouseTwips)
{
    const MainLayoutInput in = layoutInput();
    int moved = 0;
    if (bar == fraSplitterH) {
        // The move may be refused, and then nothing changes. `moved` receives the bar's new
        // position in twips.
        if (!SplitterHMove(in.splitterHLeft, mouseTwips, in.clientWidth, moved))
            return;
        // ArrangeMain runs while layoutInput still reads the bar's old position; the bar moves
        // only afterwards.
        ArrangeMain(mouseTwips, 0);
        bar->move(toPixels(moved), bar->y());
    } else {
        if (!SplitterVMove(in.splitterVTop, mouseTwips, in.clientHeight, moved))
            return;
        ArrangeMain(0, mouseTwips);
        bar->move(bar->x(), toPixels(moved));
    }
}

bool frmMain::AbrirPuerto(int port, bool /*noMessage*/)
{
    // The closed program opens no port again.
    if (link.gate.shut())
        return false;
    kv::devicelink::LinkFlags &l = link.state.link;
    // The deadline and the count of bytes received restart for the new port.
    l.link_deadline = 0;
    link.decoder.shared.bytes_arrived = 0;
    estado->setText(QStringLiteral("connect"), app.lang_text(173));
    // The entries' handlers do nothing meanwhile; the start-up keeps its flag.
    const bool loading = app.frmMain.cargando;
    app.frmMain.cargando = true;
    comEntries.uncheckAll();
    app.frmMain.cargando = loading;
    // PortOpen returns non-zero when the port opened.
    l.port_open = oGraphs->PortOpen(std::int16_t(port)) != 0;
    {
        // `by` lasts only until the end of this block, so just the "S" below is sent while it
        // exists. "S" is sent whether or not the port opened.
        const auto by = link.sentBy(kv::devicelink::Sender::Handshake);
        link.SendLetters(QStringLiteral("S"));
    }
    // The port is kept as the main one only when it opened.
    if (l.port_open)
        app.cfg.main_comm = std::int16_t(port);
    comEntries.mark(port, l.port_open);
    return l.port_open;
}

void frmMain::KeepPortChoice()
{
    // Carries on only when a port is open, a non-zero port is stored and a simulator exists.
    if (!link.state.link.port_open || app.cfg.main_comm == 0 || !simulatedBench)
        return;
    // A real port chosen: the simulator is no longer needed.
    simulatedBench->restoreLink(app);
    // restoreLink must run before reset destroys the simulator.
    simulatedBench.reset();
    runHook(app.hooks.UpdateCOM0caption);
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Runs after the base handler, so the sizes it reads are the new ones.
    Form_Resize();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // When the operator cancels, the ignored event keeps the window open.
    if (!Unload()) {
        event->ignore();
        return;
    }
    event->accept();
    // ProgramEnds runs only once the close is accepted.
    runHook(hooks.ProgramEnds);
}

namespace
{

// Only local file URLs are kept; a drop with none gives an empty list.
QStringList localFiles(const QMimeData *data)
{
    QStringList files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

} // namespace

void frmMain::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt delivers dropEvent only after an accepted drag enter, so no drop arrives unless
    // DragOverFiles is set and approves the files.
    if (event->mimeData()->hasUrls() && hooks.DragOverFiles &&
        hooks.DragOverFiles(localFiles(event->mimeData())))
        event->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent *event)
{
    if (hooks.DropFiles)
        hooks.DropFiles(localFiles(event->mimeData()));
}

} // namespace kv::mainwindow
