// The channel list: which channels the chart draws, ticked per channel code.
#include "ChartUi.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Twips.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

namespace kv::chartui
{

using namespace kv::chart;

namespace
{

constexpr int kInternalPreset = 13; // PR_Internal
constexpr int kListWidthTwips = 2500;

bool isCode(int code)
{
    return code >= 0 && code < kKeyCount;
}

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

bool ChartUi::listed(int row) const
{
    return chart_.gch(std::int16_t(row), chavailable).toInt() >= AVAIL_SW &&
           (app_.cfg.show_internal_channels != 0 || !internal(row));
}

void ChartUi::LoadChannelListCtrl()
{
    QTreeWidget *list = c_.lstChannels;
    loadingList_ = true;
    list->clear();
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("channel"), QString()});
    list->setHeaderHidden(false);
    list->setColumnHidden(1, true);
    list->setColumnWidth(0, kv::common::toPixels(kListWidthTwips));
    for (int row = 0; row < app_.channels.ch_count; ++row) {
        if (!listed(row))
            continue;
        const int code = chart_.gch(std::int16_t(row), chkey).toInt();
        auto *item = new QTreeWidgetItem(list);
        item->setText(0, chart_.gch(std::int16_t(row), chname).toString());
        item->setText(1, QString::number(code));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, isCode(code) && app_.channels.ch_view[std::size_t(code)] != 0
                                   ? Qt::Checked
                                   : Qt::Unchecked);
    }
    loadingList_ = false;
}

void ChartUi::lstChannels_ItemCheck(QTreeWidgetItem *item)
{
    const int code = item->text(1).toInt();
    if (!isCode(code))
        return;
    const bool on = item->checkState(0) == Qt::Checked;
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
    c_.mnShowPIDchannels->setVisible(app_.cfg.show_internal_channels != 0);
    popupMenu(c_.mnShowChannels);
}

void ChartUi::ShowChannels(ChannelPreset preset)
{
    const bool selects =
        preset == ChannelPreset::PowerTorque || preset == ChannelPreset::PidChannels;
    QTreeWidget *list = c_.lstChannels;
    loadingList_ = true;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        const int code = item->text(1).toInt();
        if (!isCode(code))
            continue;
        const bool on = presetShows(preset, code);
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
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

void ChartUi::UpdateVisibleChannels()
{
    for (int row = 0; row < app_.channels.ch_count; ++row) {
        const int code = chart_.gch(std::int16_t(row), chkey).toInt();
        int view = isCode(code) ? app_.channels.ch_view[std::size_t(code)] : 0;
        if (app_.cfg.show_internal_channels == 0 && internal(row))
            view = 0;
        chart_.setGch(std::int16_t(row), chvisible, view);
    }
    if (chart_.gch(chart_.SelCh(), chvisible).toInt() == 0)
        NextVisibleChannel(1);
}

void ChartUi::CopyChannelDecimals()
{
    for (std::int16_t t = 0; t < chart_.testcount(); ++t) {
        chart_.setTestsel(t);
        const int channels = chart_.Test(TD_Channels).toInt();
        for (std::int16_t j = 0; j < channels; ++j) {
            const std::int16_t g = chart_.FindGch(std::int16_t(chart_.Info(j, chkey).toInt()));
            if (g >= 0)
                chart_.setInfo(j, chdecs, chart_.gch(g, chdecs));
        }
    }
}

void ChartUi::NextVisibleChannel(int step)
{
    for (int moves = 0; moves < app_.channels.ch_count; ++moves) {
        chart_.setSelCh(std::int16_t(chart_.SelCh() + step));
        if (step == 0)
            step = 1;
        if (chart_.gch(chart_.SelCh(), chvisible).toInt() != 0)
            break;
    }
}

} // namespace kv::chartui
