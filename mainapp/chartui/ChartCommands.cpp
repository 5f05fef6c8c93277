// The chart commands of the main window: X-axis tabs, zoom, negative
// values, group colours and the cut mode.
#include "ChartUi.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/App.h"
#include "mainapp/common/MainWindowHelpers.h"

#include "platform/MonoClock.h"

#include <QAction>
#include <QPushButton>
#include <QTabBar>

namespace kv::chartui
{

using namespace kv::chart;
using kv::common::runHook;

namespace
{

// Bit of the Shift mask that means Ctrl.
constexpr int kCtrl = 2;
// Key codes of the left and right arrow keys.
constexpr int VK_LEFT = 37, VK_RIGHT = 39;
// Minimum gap between two handled tab-cycling keys.
constexpr std::int64_t kKeyGateMs = 100;

} // namespace

// optX_selected keeps the tab 1-based while setMode takes it 0-based; cut mode always ends first.
void ChartUi::optX_Click()
{
    endCutMode();
    const int tab = c_.optX->currentIndex();
    app_.frmMain.optX_selected = tab + 1;
    chart_.setMode(std::int16_t(tab));
    if (hooks.ActualizaTodo)
        hooks.ActualizaTodo(false);
}

// Tabs are numbered from 1 here and from 0 in optX.
void ChartUi::selectTab(int tab)
{
    c_.optX->setCurrentIndex(tab - 1);
}

void ChartUi::CycleXAxisTab(int KeyCode, int Shift)
{
    const std::int64_t now = kv::platform::nowMs();
    // The gate is reset even when Ctrl is not held, so any key in the 100 ms after a call is
    // ignored.
    if (now < keyGateMs_)
        return;
    keyGateMs_ = now + kKeyGateMs;
    if (!(Shift & kCtrl))
        return;
    const int tab = c_.optX->currentIndex() + 1;
    // With tab 1-based, Left goes 1 to 2, 2 to 3, 3 to 1, and Right goes 1 to 3, 2 to 1, 3 to 2.
    if (KeyCode == VK_LEFT)
        selectTab(tab % 3 + 1);
    else if (KeyCode == VK_RIGHT)
        selectTab((tab + 1) % 3 + 1);
}

void ChartUi::ZoomIn()
{
    chart_.setZoom(chart_.zoom() * 2);
}

void ChartUi::ZoomOut()
{
    chart_.setZoom(chart_.zoom() / 2);
}

void ChartUi::ResetZoom()
{
    chart_.setZoom(1);
    chart_.setScroll(0);
    chart_.setScrollY(0);
}

// Toggles hiding of negative values and mirrors the new state in the menu tick and in frmMain.
void ChartUi::mnHideNegative_Click()
{
    chart_.setHideNegative(chart_.HideNegative() != 0 ? 0 : 1);
    const bool on = chart_.HideNegative() != 0;
    c_.mnHideNegative->setChecked(on);
    app_.frmMain.mnHideNegative_checked = on;
}

void ChartUi::cmdGroupColors_Click()
{
    chart_.setGroupChannelColors(chart_.GroupChannelColors() != 0 ? 0 : 1);
    // The button comes from an optional provider; with none, only the chart and the hook see the
    // change.
    if (QPushButton *button = c_.cmdGroupColors ? c_.cmdGroupColors() : nullptr)
        kv::common::UpdateGroupColorsButton(chart_, button);
    runHook(hooks.ActualizaColoresEnsayos);
}

void ChartUi::pressCortar(bool pressed)
{
    // Does nothing when no action provider is set.
    if (QAction *button = c_.cortar ? c_.cortar() : nullptr) {
        button->setCheckable(true);
        button->setChecked(pressed);
    }
}

void ChartUi::endCutMode()
{
    pressCortar(false);
    cut_mode_ = false;
}

// A second call leaves cut mode; otherwise it switches to the first tab and hides every test but
// the current one before pressing the cut button.
void ChartUi::CutMode()
{
    if (cut_mode_) {
        endCutMode();
        return;
    }
    // No test to cut, or the run's test would be cut while it records.
    if (chart_.testcount() == 0 || running()) {
        pressCortar(false);
        return;
    }
    selectTab(1);
    const bool loading = app_.frmMain.cargando;
    // cargando is held true while the other tests are hidden and put back to its earlier value
    // afterwards.
    app_.frmMain.cargando = true;
    const std::int16_t current = chart_.TestSelCUR();
    for (std::int16_t i = 0; i < chart_.testcount(); ++i)
        if (i != current && hooks.setTestVisible)
            hooks.setTestVisible(i, false);
    chart_.setTestsel(current);
    // Grid rows are test index plus one.
    c_.tests->setRow(current + 1);
    app_.frmMain.cargando = loading;
    chart_.Refresh();
    pressCortar(true);
    cut_mode_ = true;
}

} // namespace kv::chartui
