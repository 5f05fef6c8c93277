// The channel list: which channels the chart draws, ticked per channel code.
#include "ChartUi.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/ChartModel.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Twips.h"

#include <QAction>
#include <QMenu>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

#include <vector>

namespace kv::chartui
{

using namespace kv::chart;

namespace
{

// Rows whose preset is 13 count as internal channels and stay out of the list and the chart unless
// show_internal_channels is set.
constexpr int kInternalPreset = 13; // PR_Internal
// Base width of the name column, turned into pixels by toPixels.
constexpr int kListWidthTwips = 2500;

// Only codes in this range may index ch_view.
bool isCode(int code)
{
    return code >= 0 && code < kKeyCount;
}

// The channel code in a row's hidden second column.
int rowCode(const QTableWidget &list, int row)
{
    const QTableWidgetItem *code = list.item(row, 1);
    return code ? code->text().toInt() : -1;
}

// Decides the tick each list preset gives a code; the return after the switch answers false for
// any value outside the enum.
bool presetShows(ChannelPreset preset, int code)
{
    switch (preset) {
    case ChannelPreset::ShowAll:
        return true;
    case ChannelPreset::PowerTorque:
        return code == CH_POWER || code == CH_TORQUE;
    case ChannelPreset::PidChannels:
        return code == CH_ENGINE || code == 60 || code == 61; // engine, PID target, brake
    case ChannelPreset::HideAll:
        return false;
    }
    return false;
}

} // namespace

bool ChartUi::internal(int row) const
{
    return chart_.gch(std::int16_t(row), chpreset).toInt() == kInternalPreset;
}

// A ch_view of -1, set by the selecting presets, also counts as shown.
bool ChartUi::shown(int code) const
{
    return isCode(code) && app_.channels.ch_view[std::size_t(code)] != 0;
}

int ChartUi::tableRows() const
{
    return kv::channels::LiveRowCount(chart_);
}

// Internal rows are left out unless configured; rows at AVAIL_SW or above always show; the rest
// show only when the current test has a channel of that code.
bool ChartUi::listed(int row) const
{
    if (app_.cfg.show_internal_channels == 0 && internal(row))
        return false;
    if (chart_.gch(std::int16_t(row), chavailable).toInt() >= AVAIL_SW)
        return true;
    // The current test's channels are offered whatever the live sources
    // made of their rows.
    const ChartTest *current =
        chart_.testcount() > 0 ? chart_.model().loadedTest(chart_.TestSelCUR()) : nullptr;
    return current != nullptr &&
           current->FindChannel(chart_.gch(std::int16_t(row), chkey).toInt()) >= 0;
}

// Rebuilds the list from the live rows: the rows to list are gathered first so the row count is
// set once, then each row gets a tickable name and, in the hidden column 1, the code that rowCode
// reads back.
void ChartUi::LoadChannelListCtrl()
{
    QTableWidget *list = c_.lstChannels;
    loadingList_ = true;
    list->setRowCount(0);
    list->setColumnCount(2);
    list->setHorizontalHeaderLabels({QStringLiteral("channel"), QString()});
    list->horizontalHeader()->setVisible(true);
    list->setColumnHidden(1, true);
    list->setColumnWidth(0, kv::common::toPixels(kListWidthTwips));
    std::vector<int> rows;
    for (int row = 0, end = tableRows(); row < end; ++row)
        if (listed(row))
            rows.push_back(row);
    list->setRowCount(int(rows.size()));
    for (int at = 0; at < int(rows.size()); ++at) {
        const auto row = std::int16_t(rows[std::size_t(at)]);
        const int code = chart_.gch(row, chkey).toInt();
        auto *item = new QTableWidgetItem(shownItem(row, chname).toString());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The tick comes from ch_view, so a rebuilt list keeps the choices.
        item->setCheckState(shown(code) ? Qt::Checked : Qt::Unchecked);
        list->setItem(at, 0, item);
        list->setItem(at, 1, new QTableWidgetItem(QString::number(code)));
    }
    // A longer name widens the column (the list scrolls) rather than being cut.
    list->resizeColumnToContents(0);
    // resizeColumnToContents may shrink the column, so it is raised back to at least the base
    // width.
    list->setColumnWidth(0, std::max(list->columnWidth(0), kv::common::toPixels(kListWidthTwips)));
    loadingList_ = false;
}

// Ticking sets ch_view to 1, selects the code and shows its scale; unticking sets ch_view to 0 and
// leaves the scale flag alone; either way chvisible is then recomputed and the chart redrawn.
void ChartUi::lstChannels_ItemCheck(QTableWidgetItem *item)
{
    const int code = rowCode(*c_.lstChannels, item->row());
    if (!isCode(code))
        return;
    const bool on = item->checkState() == Qt::Checked;
    app_.channels.ch_view[std::size_t(code)] = on ? 1 : 0;
    if (on) {
        chart_.setSelKey(std::int16_t(code));
        const std::int16_t g = chart_.FindGch(std::int16_t(code));
        if (g >= 0)
            chart_.setGch(g, chscale_visible, 1);
    }
    UpdateVisibleChannels();
    chart_.Refresh();
}

void ChartUi::lstChannels_MouseDown(Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    // The PID menu entry is offered only while internal channels are shown.
    c_.mnShowPIDchannels->setVisible(app_.cfg.show_internal_channels != 0);
    popupMenu(c_.mnShowChannels);
}

// Ticks every listed code by the preset and writes ch_view: 1 for shown codes, or -1 for the two
// selecting presets, and 0 for hidden ones; scales follow the tick, and the chart is refreshed
// once at the end.
void ChartUi::ShowChannels(ChannelPreset preset)
{
    const bool selects =
        preset == ChannelPreset::PowerTorque || preset == ChannelPreset::PidChannels;
    QTableWidget *list = c_.lstChannels;
    loadingList_ = true;
    for (int i = 0; i < list->rowCount(); ++i) {
        const int code = rowCode(*list, i);
        if (!isCode(code))
            continue;
        const bool on = presetShows(preset, code);
        list->item(i, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        app_.channels.ch_view[std::size_t(code)] = on ? (selects ? -1 : 1) : 0;
        const std::int16_t g = chart_.FindGch(std::int16_t(code));
        if (g >= 0)
            chart_.setGch(g, chscale_visible, on ? 1 : 0);
        if (selects)
            chart_.setSelKey(std::int16_t(code));
    }
    loadingList_ = false;
    UpdateVisibleChannels();
    chart_.Refresh();
}

// Copies ch_view into each live row's chvisible, with 0 for codes out of range and for internal
// rows while they are hidden; if that hides the selected channel, the selection moves on to the
// next visible one.
void ChartUi::UpdateVisibleChannels()
{
    for (int row = 0, end = tableRows(); row < end; ++row) {
        const int code = chart_.gch(std::int16_t(row), chkey).toInt();
        int view = isCode(code) ? app_.channels.ch_view[std::size_t(code)] : 0;
        if (app_.cfg.show_internal_channels == 0 && internal(row))
            view = 0;
        chart_.setGch(std::int16_t(row), chvisible, view);
    }
    if (chart_.gch(chart_.SelCh(), chvisible).toInt() == 0)
        NextVisibleChannel(1);
}

// For every test, each channel takes the decimals of the table row with the same code; channels
// whose code has no row keep their own.
void ChartUi::CopyChannelDecimals()
{
    for (std::int16_t t = 0; t < chart_.testcount(); ++t) {
        chart_.setTestsel(t);
        const int channels = chart_.Test(TD_Channels).toInt();
        for (std::int16_t j = 0; j < channels; ++j) {
            // Selecting each test in turn is what makes Test and Info read that test.
            const std::int16_t g = chart_.FindGch(std::int16_t(chart_.Info(j, chkey).toInt()));
            if (g >= 0)
                chart_.setInfo(j, chdecs, chart_.gch(g, chdecs));
        }
    }
}

// Moves the selected channel by step until a visible one is found, trying at most as many times as
// there are live rows; a step of 0 first checks the current channel, then goes on by 1.
void ChartUi::NextVisibleChannel(int step)
{
    for (int moves = 0, end = tableRows(); moves < end; ++moves) {
        chart_.setSelCh(std::int16_t(chart_.SelCh() + step));
        if (step == 0)
            step = 1;
        if (chart_.gch(chart_.SelCh(), chvisible).toInt() != 0)
            break;
    }
}

} // namespace kv::chartui
