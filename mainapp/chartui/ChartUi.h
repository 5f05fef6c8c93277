// The main window's channel list and its chart: which channels are drawn,
// the answers to the chart's mouse events (cursor read-out, pop-up menus,
// cursor freeze, cut), and the chart commands (X-axis tabs, zoom, negative
// values, group colours, cut mode, stepping the selected channel).
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace kv::chart
{
class KVView38;
}
namespace kv::common
{
class App;
}
namespace kv::analysis
{
class TestGrid;
}

namespace kv::chartui
{

// The main window's controls this part works on.
struct ChartUiControls {
    QWidget *window = nullptr; // takes the pointer shapes
    kv::chart::KVView38 *oGraphs = nullptr;
    QTableWidget *lstChannels = nullptr;
    QTabBar *optX = nullptr;
    QAction *mnHideNegative = nullptr;
    // The chart's pop-up: its headings; the items of tests go in after
    // `mnTestTitle`, those of channels after `mnChTitle`.
    QMenu *mnLista = nullptr;
    QAction *mnTestTitle = nullptr, *mnChTitle = nullptr;
    // The channel list's pop-up.
    QMenu *mnShowChannels = nullptr;
    QAction *mnShowAll = nullptr, *mnShowHPTQ = nullptr, *mnShowPIDchannels = nullptr,
            *mnHideAll = nullptr;
    kv::analysis::TestGrid *tests = nullptr;
    // Built with the toolbar at start-up, after this part: read when used.
    std::function<QAction *()> cortar;
    std::function<QPushButton *()> cmdGroupColors;
};

// What this part calls elsewhere; an empty hook skips its step.
struct ChartUiHooks {
    std::function<void(const QString &key, const QString &text)> setStatus;
    std::function<bool()> test_running;
    std::function<void(int test)> SelectTest;
    // Draws or hides a test, with its mark in the grid's View column.
    std::function<void(int test, bool shown)> setTestVisible;
    std::function<void()> ActualizaVentanas;
    std::function<void()> ActualizaColoresEnsayos;
    std::function<void(bool recalculate)> ActualizaTodo;
    std::function<void()> CortarTest;
};

// Preset of the channel list's pop-up.
enum class ChannelPreset { ShowAll, PowerTorque, PidChannels, HideAll };

class ChartUi : public QObject
{
    Q_OBJECT
public:
    // `cut_mode` is the main window's flag: the next left press on the
    // chart cuts the current test.
    ChartUi(kv::common::App &app, const ChartUiControls &controls, bool &cut_mode,
            QObject *parent = nullptr);

    ChartUiHooks hooks;
    // Opens a pop-up menu at the mouse and returns when it has closed.
    std::function<void(QMenu *menu)> popupMenu;

    // Channel list
    void LoadChannelListCtrl();
    void UpdateVisibleChannels();
    void CopyChannelDecimals();
    void lstChannels_ItemCheck(QTableWidgetItem *item);
    void lstChannels_MouseDown(Qt::MouseButton button);
    void ShowChannels(ChannelPreset preset);

    // Chart events (buttons: 1 left, 2 right, 4 middle; x in pixels)
    void oGraphs_MouseMove(short Button, short Shift, int x, int y);
    void oGraphs_MouseDown(short Button, short Shift, int x, int y);
    void oGraphs_MouseUp(short Button, short Shift, int x, int y);
    void ShowAxisPopup();
    void ShowChartPopup();
    // The items the last pop-up offered: tests, then channels.
    const QList<QAction *> &mnensayo() const { return mnensayo_; }
    const QList<QAction *> &mnPopupCanal() const { return mnPopupCanal_; }

    // Chart commands
    void optX_Click();
    void CycleXAxisTab(int KeyCode, int Shift);
    void ZoomIn();
    void ZoomOut();
    void ResetZoom();
    void mnHideNegative_Click();
    void cmdGroupColors_Click();
    void CutMode();
    // Leaves cut mode and releases the "cortar" button.
    void endCutMode();
    // The serial of the loaded test the mouse last placed the chart's
    // cursor on (the chart's `curPos` is its sample while it stays the
    // cursor test); 0 for none.
    std::uint64_t cursorPlacedOn() const { return cursorPlacedOn_; }
    void NextVisibleChannel(int step);

private:
    bool running() const { return hooks.test_running && hooks.test_running(); }
    bool listed(int row) const;
    // Rows of the live channel table, those appended for test channels of
    // codes that channels.ini lacks included.
    int tableRows() const;
    // The cursor stands on the current test: a cut may act there.
    void notePlacedCursor();
    // The status bar names the current test and reads it under the cursor.
    void showCurrentTest();
    // The status bar's read-out of the channel and the x value under the cursor.
    void showCursorReadout();
    // What table row `row` shows: a recorded channel's own name or unit (its
    // file's, the cursor test's first), else the row's.
    QVariant shownItem(std::int16_t row, std::int32_t item);
    bool internal(int row) const;
    // The channel list ticks the channel of `code`: it is shown.
    bool shown(int code) const;
    void clearPopup();
    QAction *addPopupItem(QList<QAction *> &items, QAction *before, const QString &caption,
                          bool checked);
    void mnensayo_Click(int index);
    void chartChannelChosen(int code);
    void axisChannelChosen(int row, bool checked);
    void makeVisible(int code);
    void selectTab(int tab);
    void pressCortar(bool pressed);
    // The grid's current row and the status bar show the current test.
    void showCurrentRow();
    void followCurrentTest();
    void setStatus(const QString &key, const QString &text);

    kv::common::App &app_;
    ChartUiControls c_;
    kv::chart::KVView38 &chart_;
    bool &cut_mode_;
    std::uint64_t cursorPlacedOn_ = 0;
    QAction *mnu5_ = nullptr;
    QList<QAction *> mnensayo_, mnPopupCanal_;
    bool loadingList_ = false;
    std::int64_t keyGateMs_ = 0;
};

} // namespace kv::chartui
