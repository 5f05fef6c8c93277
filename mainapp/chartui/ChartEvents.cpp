// The main window's answers to the chart's mouse events and its two
// right-button pop-up menus.
#include "ChartUi.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/ChannelRecord.h"
#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"

#include <QAction>
#include <QFont>
#include <QMenu>

namespace kv::chartui
{

using namespace kv::chart;
using kv::common::runHook;

namespace
{

enum Button : short { kLeft = 1, kRight = 2, kMiddle = 4 };

} // namespace

void ChartUi::oGraphs_MouseMove(short Button, short /*Shift*/, int /*x*/, int /*y*/)
{
    if (chart_.testcount() == 0)
        return;
    if (app_.cfg.sample_rate == 0)
        app_.cfg.sample_rate = 50;
    // The chart tells of a move only when its cursor followed the mouse.
    notePlacedCursor();
    showCurrentTest();
    if (Button == kLeft) {
        c_.window->setCursor(Qt::ClosedHandCursor);
        chart_.Refresh();
    }
}

void ChartUi::notePlacedCursor()
{
    if (const ChartTest *placed = chart_.model().loadedTest(chart_.TestSelCUR()))
        cursorPlacedOn_ = placed->serial;
}

void ChartUi::showCurrentTest()
{
    if (chart_.testcount() == 0)
        return;
    if (c_.tests->Rows() > 1)
        setStatus(QStringLiteral("name"), kv::analysis::CurrentTestName(chart_, *c_.tests));
    showCursorReadout();
}

void ChartUi::showCursorReadout()
{
    const std::int16_t sel = chart_.SelCh();
    // N/A where the cursor panel reads N/A (no such channel, past the rows
    // or the smoothing's reach); elsewhere the cursor's value is its row's.
    const QString value =
        chart_.CursorValue(chart_.SelKey())
            ? kv::common::FormatNum(chart_.curValueY(), chart_.gch(sel, chdecs).toInt()) +
                  QLatin1Char(' ') + shownItem(sel, chunit).toString()
            : QStringLiteral("N/A");
    setStatus(QStringLiteral("channel"),
              shownItem(sel, chname).toString() + QStringLiteral("= ") + value);
    setStatus(QStringLiteral("x_val"),
              chart_.Xname() + QStringLiteral("= ") + kv::common::FormatNum(chart_.curValueX(), 1));
}

QVariant ChartUi::shownItem(std::int16_t row, std::int32_t item)
{
    const ChannelRecord *recorded = chart_.RecordedChannel(chart_.gch(row, chkey).toInt());
    return recorded ? recorded->GetItem(item) : chart_.gch(row, item);
}

void ChartUi::oGraphs_MouseDown(short Button, short /*Shift*/, int x, int /*y*/)
{
    if (chart_.TestSelCUR() < 0 || chart_.testcount() == 0)
        return;
    if (Button == kLeft) {
        // A cut while a run records would shorten the test being written.
        if (cut_mode_ && !running()) {
            // The question names the current test: the grid and the status
            // bar show the test it cuts.
            showCurrentRow();
            runHook(hooks.CortarTest);
        }
        endCutMode();
        followCurrentTest();
    } else if (Button == kRight) {
        clearPopup();
        if (x >= chart_.ox())
            ShowChartPopup();
        else
            ShowAxisPopup();
    } else if (Button == kMiddle) {
        chart_.setBlockTracking(std::int16_t(1 - chart_.BlockTracking()));
    }
}

void ChartUi::oGraphs_MouseUp(short /*Button*/, short /*Shift*/, int /*x*/, int /*y*/)
{
    c_.window->unsetCursor();
    // A click on a curve ties the cursor to that curve's test where it stands.
    notePlacedCursor();
    followCurrentTest();
}

void ChartUi::showCurrentRow()
{
    kv::analysis::TestGrid &grid = *c_.tests;
    if (grid.Rows() > 1)
        grid.setRow(chart_.TestSelCUR() + 1);
    showCurrentTest();
}

void ChartUi::followCurrentTest()
{
    showCurrentRow();
    runHook(hooks.ActualizaVentanas);
}

void ChartUi::clearPopup()
{
    qDeleteAll(mnensayo_);
    mnensayo_.clear();
    qDeleteAll(mnPopupCanal_);
    mnPopupCanal_.clear();
}

QAction *ChartUi::addPopupItem(QList<QAction *> &items, QAction *before, const QString &caption,
                               bool checked)
{
    auto *item = new QAction(caption, c_.mnLista);
    item->setCheckable(true);
    item->setChecked(checked);
    c_.mnLista->insertAction(before, item);
    items << item;
    return item;
}

void ChartUi::ShowAxisPopup()
{
    c_.mnTestTitle->setVisible(false);
    if (mnu5_)
        mnu5_->setVisible(false);
    c_.mnChTitle->setText(app_.lang_text(215));
    for (int row = 0, end = tableRows(); row < end; ++row) {
        const auto r = std::int16_t(row);
        if (chart_.gch(r, chkey).toInt() >= 128 || !listed(row))
            continue;
        QAction *item = addPopupItem(mnPopupCanal_, nullptr, chart_.gch(r, chname).toString(),
                                     chart_.gch(r, chscale_visible).toInt() != 0);
        connect(item, &QAction::triggered, this,
                [this, row](bool checked) { axisChannelChosen(row, checked); });
    }
    popupMenu(c_.mnLista);
}

void ChartUi::ShowChartPopup()
{
    if (chart_.testcount() == 0)
        return;
    const std::int16_t current = chart_.TestSelCUR();
    c_.mnTestTitle->setVisible(true);
    if (mnu5_)
        mnu5_->setVisible(true);
    c_.mnChTitle->setText(app_.lang_text(128));
    for (std::int16_t t = 0; t < chart_.testcount(); ++t) {
        QAction *item =
            addPopupItem(mnensayo_, mnu5_, kv::analysis::TestName(*c_.tests, t), t == current);
        connect(item, &QAction::triggered, this, [this, t] { mnensayo_Click(t); });
    }
    chart_.setTestsel(current);
    const int channels = chart_.Test(TD_Channels).toInt();
    for (std::int16_t j = 0; j < channels; ++j) {
        const int code = chart_.Info(j, chkey).toInt();
        const std::int16_t g = chart_.FindGch(std::int16_t(code));
        if (app_.cfg.show_internal_channels == 0 && g >= 0 && internal(g))
            continue;
        // Ticked as the channel list ticks it; the cursor's channel in bold.
        QAction *item =
            addPopupItem(mnPopupCanal_, nullptr, chart_.Info(j, chname).toString(), shown(code));
        if (code == chart_.SelKey()) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
        connect(item, &QAction::triggered, this, [this, code] { chartChannelChosen(code); });
    }
    popupMenu(c_.mnLista);
}

void ChartUi::mnensayo_Click(int index)
{
    if (hooks.SelectTest)
        hooks.SelectTest(index);
    // A hidden test passes the selection on: the grid row, the status bar
    // and the cursor panel follow the test selected.
    followCurrentTest();
    chart_.setSelCh(chart_.SelCh());
    chart_.Refresh();
}

void ChartUi::chartChannelChosen(int code)
{
    if (code == -1)
        return;
    chart_.setSelKey(std::int16_t(code));
    if (chart_.FindGch(std::int16_t(code)) == -1)
        return;
    makeVisible(code);
    chart_.Refresh();
}

void ChartUi::axisChannelChosen(int row, bool checked)
{
    const auto r = std::int16_t(row);
    const int code = chart_.gch(r, chkey).toInt();
    if (code < 0 || code >= kKeyCount)
        return;
    chart_.setGch(r, chscale_visible, checked ? 1 : 0);
    if (app_.channels.ch_view[std::size_t(code)] == 0 && checked) {
        chart_.setSelKey(std::int16_t(code));
        makeVisible(code);
    }
    chart_.Refresh();
}

void ChartUi::makeVisible(int code)
{
    const std::int16_t g = chart_.FindGch(std::int16_t(code));
    if (g >= 0)
        chart_.setGch(g, chvisible, 1);
    app_.channels.ch_view[std::size_t(code)] = 1;
    LoadChannelListCtrl();
}

} // namespace kv::chartui
