/*
 * Wires the main window's chart, channel list, preset actions and X-axis tabs to the ChartUi
 * handlers. The constructor connects the chart's mouse signals and the list's edit and right-click
 * signals. It also installs two callbacks that the chart itself calls back into. It finds the
 * separator that ends the tests in the chart's pop-up. Calls outward go through `hooks`, and an
 * empty hook is skipped.
 */
#include "ChartUi.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

namespace kv::chartui
{

ChartUi::ChartUi(kv::common::App &app, const ChartUiControls &controls, bool &cut_mode,
                 QObject *parent)
    : QObject(parent), app_(app), c_(controls), chart_(*controls.oGraphs), cut_mode_(cut_mode)
{
    setObjectName(QStringLiteral("chartUi"));
    // The default blocks in QMenu::exec until the menu closes. As a std::function it can be
    // replaced.
    popupMenu = [](QMenu *menu) { menu->exec(QCursor::pos()); };
    // The separator after the tests' heading closes the list of tests.
    const QList<QAction *> items = c_.mnLista->actions();
    // If the heading is absent, indexOf gives -1 and `mnu5_` stays null, as it does when the next
    // item is no separator. For items [title, separator, …], title is 0 and `mnu5_` is items[1].
    const qsizetype title = items.indexOf(c_.mnTestTitle);
    if (title >= 0 && title + 1 < items.size() && items[title + 1]->isSeparator())
        mnu5_ = items[title + 1];

    using kv::chart::KVView38;
    connect(&chart_, &KVView38::MouseMove, this, &ChartUi::oGraphs_MouseMove);
    connect(&chart_, &KVView38::MouseDown, this, &ChartUi::oGraphs_MouseDown);
    connect(&chart_, &KVView38::MouseUp, this, &ChartUi::oGraphs_MouseUp);
    // A click on another test's curve selects that test as a grid click does.
    chart_.setTestChooser([ui = QPointer<ChartUi>(this)](std::int16_t test) {
        if (ui && ui->hooks.SelectTest)
            ui->hooks.SelectTest(test);
    });
    // A drawing that ties the cursor anew (a rescale, a cut) changes what
    // the status bar reads under it.
    chart_.setCursorFollower([ui = QPointer<ChartUi>(this)] {
        // Skipped while a test runs.
        if (ui && !ui->running())
            ui->showCurrentTest();
    });

    QTableWidget *list = c_.lstChannels;
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // `loadingList_` ignores the changes made while the list is filled by code. Only column 0,
        // which holds the check box, counts.
        if (!loadingList_ && item->column() == 0)
            lstChannels_ItemCheck(item);
    });
    connect(list, &QTableWidget::customContextMenuRequested, this,
            [this] { lstChannels_MouseDown(Qt::RightButton); });
    const std::pair<QAction *, ChannelPreset> presets[] = {
        {c_.mnShowAll, ChannelPreset::ShowAll},
        {c_.mnShowHPTQ, ChannelPreset::PowerTorque},
        {c_.mnShowPIDchannels, ChannelPreset::PidChannels},
        {c_.mnHideAll, ChannelPreset::HideAll},
    };
    // The preset is captured by value for each action.
    for (const auto &[action, preset] : presets) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [this, p = preset] { ShowChannels(p); });
    }

    connect(c_.optX, &QTabBar::currentChanged, this, &ChartUi::optX_Click);
    c_.mnHideNegative->setEnabled(true);
    connect(c_.mnHideNegative, &QAction::triggered, this, &ChartUi::mnHideNegative_Click);
}

void ChartUi::setStatus(const QString &key, const QString &text)
{
    if (hooks.setStatus)
        hooks.setStatus(key, text);
}

} // namespace kv::chartui
