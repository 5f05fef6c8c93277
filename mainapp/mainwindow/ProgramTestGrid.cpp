// The test grid in the main window: its editing controls, its commands in
// the menus and the hooks the other parts call.
#include "Program.h"
#include "StatusPanels.h"

#include "mainapp/chartui/frmComment.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Twips.h"
#include "mainapp/testgrid/MainTestGrid.h"
#include "mainapp/testgrid/PropertyRules.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv::mainwindow
{

namespace
{

// The hidden controls the cell editor places over the grid's cells.
kv::testgrid::GridControls gridControls(frmMain &w)
{
    // All four editing controls belong to the main window and are created hidden; the grid's cell
    // editor shows and places them over cells.
    kv::testgrid::GridControls c;
    c.grd = w.grd;
    c.mnColumns = w.menus.mnColumns;
    c.txtGrd = new QLineEdit(&w);
    c.txtGrd->setObjectName(QStringLiteral("txtGrd"));
    c.cmbCorrection = new QComboBox(&w);
    c.cmbCorrection->setObjectName(QStringLiteral("cmbCorrection"));
    // The list starts with an empty entry ahead of the named corrections, so index 0 carries no
    // text.
    c.cmbCorrection->addItems(
        {QString(), QStringLiteral("ISO 1585"), QStringLiteral("SAE J1349 (298 K)"),
         QStringLiteral("SA3 J1349 (302.4 K)"), QStringLiteral("DIN 70020"),
         QStringLiteral("JIS D1001"), QStringLiteral("EC95-1"), QStringLiteral("FIXED")});
    c.cmdComments = new QPushButton(QStringLiteral("..."), &w);
    c.cmdComments->setObjectName(QStringLiteral("cmdComments"));
    c.picCalcular = new QPushButton(QStringLiteral("="), &w);
    c.picCalcular->setObjectName(QStringLiteral("picCalcular"));
    c.picCalcular->setToolTip(QStringLiteral("Recalcular"));
    // Hidden here so that no editor shows before a cell is being edited.
    for (QWidget *control :
         {static_cast<QWidget *>(c.txtGrd), static_cast<QWidget *>(c.cmbCorrection),
          static_cast<QWidget *>(c.cmdComments), static_cast<QWidget *>(c.picCalcular)})
        control->hide();
    return c;
}

// The Test menu over a row, without Start, Test Ratio and the separator after them.
void popupTestMenu(MainMenus &menus, const QPoint &at)
{
    // Start and Test Ratio are always hidden; the separator is hidden only when it directly
    // follows Test Ratio, and `indexOf` gives -1 when Test Ratio is not in the menu.
    QList<QAction *> hidden = {menus.mnRun, menus.mnRatio};
    const QList<QAction *> all = menus.mnensayo->actions();
    const qsizetype ratio = all.indexOf(menus.mnRatio);
    if (ratio >= 0 && ratio + 1 < all.size() && all[ratio + 1]->isSeparator())
        hidden << all[ratio + 1];
    for (QAction *a : hidden)
        a->setVisible(false);
    // `popup` returns at once, so visibility cannot be restored after the call; the single-shot
    // connection restores it when the menu closes and then disconnects, so repeated popups do not
    // pile up handlers.
    QObject::connect(
        menus.mnensayo, &QMenu::aboutToHide, menus.mnensayo,
        [hidden] {
            for (QAction *a : hidden)
                a->setVisible(true);
        },
        Qt::SingleShotConnection);
    menus.mnensayo->popup(at);
}

} // namespace

void Program::bindTestGrid()
{
    frmMain &w = *window;
    // The grid's own hooks (`g`) are wired to the window here, and the window's, app's, link's and
    // channels' hooks are wired to the grid.
    auto *grid = new kv::testgrid::MainTestGrid(app, channels, w.tests, &w, gridControls(w));
    kv::testgrid::TestGridHooks &g = grid->hooks;
    MainHooks &h = w.hooks;
    g.setPanel = [&w](const QString &key, const QString &text) { w.estado->setText(key, text); };
    g.showPanel = [&w](const QString &key, bool visible, int widthTwips) {
        w.estado->setPanelVisible(key, visible);
        // An unknown key gives no panel and is skipped; the width is converted from twips to
        // pixels.
        if (QLabel *panel = w.estado->panel(key))
            panel->setMinimumWidth(kv::common::toPixels(widthTwips));
    };
    g.test_running = [this] { return link.state.run.test_running; };
    // A missing AskSaveTests hook lets the grid go on (true), while a missing SaveTestFile hook
    // counts as a failed save (false).
    g.AskSaveTests = [&h](int start) { return !h.AskSaveTests || h.AskSaveTests(start); };
    g.SaveTestFile = [&h](int test) { return h.SaveTestFile && h.SaveTestFile(test); };
    g.ActualizaTodo = [&h](bool recalculate) {
        if (h.ActualizaTodo)
            h.ActualizaTodo(recalculate);
    };
    g.LoadChannelListCtrl = [&h] { runHook(h.LoadChannelListCtrl); };
    // A disabled delete command is ignored rather than triggered.
    g.mnBorrar = [&w] {
        if (w.menus.mnBorrar->isEnabled())
            w.menus.mnBorrar->trigger();
    };
    g.PopupTestMenu = [&w](const QPoint &at) { popupTestMenu(w.menus, at); };
    g.EndCutMode = [&h] { runHook(h.EndCutMode); };
    g.RefreshTools = [&h] { runHook(h.RefreshTools); };
    g.HidePopup = [&w] { w.lblPopup->hide(); };
    g.setKeyPreview = [&w](bool on) { w.keyPreviewOn = on; };
    g.frmComment = [&h](QString &text) { return h.frmComment && h.frmComment(text); };

    h.grdProp_inicializar = [grid] { grid->grdProp_inicializar(); };
    h.SetGridHeaders = [grid] { grid->SetGridHeaders(); };
    h.ActualizaGrid = [grid] { grid->ActualizaGrid(); };
    h.ActualizaColoresEnsayos = [grid] { grid->ActualizaColoresEnsayos(); };
    h.grdProp_Load = [grid] { grid->grdProp_Load(); };
    h.SelectTest = [grid](int test) { grid->SelectTest(test); };
    h.setTestVisible = [grid](int test, bool shown) { grid->setTestVisible(test, shown); };
    h.ActualizaVentanas = [grid] { grid->ActualizaVentanas(); };
    // The text is edited in a temporary box; it is always replaced with the box's contents, and
    // the result is true only if they differ, e.g. "abc" left as "abc" returns false.
    h.frmComment = [this](QString &text) {
        QPlainTextEdit box(text);
        kv::chartui::frmComment editor(app, link.state.windows.tool_window_open, window.get());
        editor.txtRetorno = &box;
        editor.exec();
        const bool typed = box.toPlainText() != text;
        text = box.toPlainText();
        return typed;
    };
    app.hooks.UpdatePanels = [grid] { grid->UpdatePanels(); };
    // The measured ratio shows in the recording test's row (the newest, row
    // 1), whichever row the operator has clicked meanwhile.
    link.hooks.HistoRatio = [&w](float ratio) {
        w.tests.setTextMatrix(1, 13, kv::common::plainSingle(ratio));
    };

    kv::channels::ChannelHooks &c = channels.hooks;
    // The channel windows read, write and mark grid cells only through these hooks, never the grid
    // directly.
    c.GridText = [&w](int row, int col) { return w.tests.TextMatrix(row, col); };
    c.SetGridText = [&w](int row, int col, const QString &text) {
        w.tests.setTextMatrix(row, col, text);
    };
    c.MarcarModificado = [&w](int row) { kv::testgrid::MarcarModificado(w.tests, row); };

    const MainMenus &m = w.menus;
    // Enabled here because the grid that handles them exists only from this point on.
    for (QAction *a : {m.mnQuitar, m.mnNuevo, m.mnProperties})
        a->setEnabled(true);
    QObject::connect(m.mnQuitar, &QAction::triggered, grid,
                     &kv::testgrid::MainTestGrid::mnQuitar_Click);
    QObject::connect(m.mnNuevo, &QAction::triggered, grid,
                     &kv::testgrid::MainTestGrid::mnNuevo_Click);
    QObject::connect(m.mnProperties, &QAction::triggered, grid,
                     &kv::testgrid::MainTestGrid::ShowProperties);
}

} // namespace kv::mainwindow
