/*
 * The averaging dialog: mnAverage opens it non-modally, never while recording and only with two or
 * more loaded tests. One list shows each loaded test with its visibility check and its power and
 * torque maxima. The other shows the channels that every checked test shares. Tests are held by
 * serial, so tests removed meanwhile are dropped from the list. filling_ mutes the itemChanged
 * handlers while the code itself sets items. Checking a test rebuilds the channel list, and OK
 * passes the checked tests' indices and channel codes to MakeAverageTest, then closes.
 */
#include "frmAverage.h"

#include "AverageTest.h"
#include "TestEdits.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/analysis/TestCreation.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Translate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv::postrun
{

using namespace kv::chart;
using kv::common::setTag;

namespace
{

// Widths below are written in these units and divided by kTwips to get the pixel widths Qt takes.
constexpr int kTwips = 15;
// The always-listed channels: grey, yet dark enough to read on white.
const QColor kBoldGrey(0x70, 0x70, 0x70);

// A flat, single-selection tree used as a plain list; checkItem gives each row its check box.
QTreeWidget *checkList(QWidget *parent, const char *name)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QTreeWidgetItem *checkItem(QTreeWidget *list, const QString &text, bool checked)
{
    auto *item = new QTreeWidgetItem(list, {text});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

void mnAverage(EditEnv &env)
{
    if (recording(env))
        return;
    // With one test or none loaded, a warning is shown and no window opens.
    if (env.ctx.app.chart->testcount() <= 1) {
        env.dialogs.warning(env.ctx.app.lang_text(250), env.ctx.app.lang_text(248), env.owner);
        return;
    }
    // Shown as its own window; WA_DeleteOnClose, set in the constructor, frees it when it closes.
    auto *average = new frmAverage(env, env.owner);
    average->setWindowFlag(Qt::Window);
    average->show();
}

frmAverage::frmAverage(EditEnv &env, QWidget *parent) : QDialog(parent), env_(env)
{
    setObjectName(QStringLiteral("frmAverage"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tests"));
    setTag(this, QStringLiteral("101"));
    lst = checkList(this, "lst");
    lstChannels = checkList(this, "lstChannels");
    cmdAceptar = new QPushButton(QStringLiteral("&Ok"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    setTag(cmdAceptar, QStringLiteral("79"));

    auto *lists = new QHBoxLayout;
    lists->addWidget(lst, 3);
    lists->addWidget(lstChannels, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(cmdAceptar, 0, Qt::AlignRight);

    kv::common::App &app = env.ctx.app;
    kv::common::TranslateForm(app, this);
    const auto &units = app.units;
    lst->setHeaderLabels({app.lang_text(14), units.power_label, units.torque_label});
    lst->header()->resizeSection(0, 4500 / kTwips);
    lst->header()->resizeSection(1, 900 / kTwips);
    lst->header()->resizeSection(2, 900 / kTwips);
    // The minimum width fits all three sections plus both frames and the vertical scrollbar.
    lst->setMinimumWidth(lst->header()->length() + 2 * lst->frameWidth() +
                         lst->verticalScrollBar()->sizeHint().width());
    lstChannels->setHeaderLabels({QStringLiteral("Channel")});
    lstChannels->setMinimumWidth(4500 / kTwips / 2);
    // fillTests must come first, because FillAverageChannels reads the test checks and serials_
    // that it builds.
    fillTests();
    FillAverageChannels();
    resize(sizeHint().width(), qMax(sizeHint().height(), 5000 / kTwips));

    // Connected only after the first fill. filling_ then keeps the code's own check changes from
    // re-entering these handlers.
    connect(lst, &QTreeWidget::itemChanged, this, [this] {
        if (!filling_)
            FillAverageChannels();
    });
    connect(lstChannels, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        if (!filling_)
            lstChannels_ItemCheck(lstChannels->indexOfTopLevelItem(item));
    });
    connect(cmdAceptar, &QPushButton::clicked, this, &frmAverage::cmdAceptar_Click);
}

void frmAverage::fillTests()
{
    KVView38 &chart = *env_.ctx.app.chart;
    filling_ = true;
    // Grid row k holds test k - 1. Each test is selected in turn so that Test and Info read its
    // values. serials_ stays parallel to the items, with 0 where no test is loaded.
    for (int k = 1; k < env_.ctx.tests.Rows(); ++k) {
        chart.setTestsel(std::int16_t(k - 1));
        const ChartTest *test = chart.model().loadedTest(k - 1);
        serials_ << (test ? test->serial : 0);
        auto *item =
            checkItem(lst, env_.ctx.tests.TextMatrix(k, 1), chart.Test(TD_Visible).toInt() != 0);
        for (int ch : {2, 3}) {
            // Channels 2 and 3 fill columns 1 and 2: each is the maximum times the factor, with
            // the channel table's decimal count.
            const double max = chart.Info(std::int16_t(ch), chmax).toDouble() *
                               chart.Info(std::int16_t(ch), chfactor).toDouble();
            item->setText(ch - 1,
                          kv::common::FormatNum(max, chart.gch(std::int16_t(ch), chdecs).toInt()));
        }
    }
    // The list starts at the test the operator has selected.
    if (const int current = kv::analysis::SelectCurrentTest(chart); current >= 0)
        lst->setCurrentItem(lst->topLevelItem(current));
    filling_ = false;
}

// Indices can move while the window is open, so each item's serial is looked up again. An item
// whose test is gone is deleted with its serial, and *lost is set if it was checked.
QList<int> frmAverage::checkedTests(bool *lost)
{
    const kv::chart::ChartModel &model = env_.ctx.app.chart->model();
    QList<int> tests;
    for (int i = 0; i < lst->topLevelItemCount();) {
        const bool checked = lst->topLevelItem(i)->checkState(0) == Qt::Checked;
        const int test = model.indexOfSerial(serials_[i]);
        if (test < 0) {
            if (checked && lost)
                *lost = true;
            delete lst->takeTopLevelItem(i);
            serials_.removeAt(i);
            // i stays put, because the next item has moved into slot i.
            continue;
        }
        if (checked)
            tests << test;
        ++i;
    }
    return tests;
}

void frmAverage::FillAverageChannels()
{
    KVView38 &chart = *env_.ctx.app.chart;
    const QList<int> checked = checkedTests();
    // FindCh works on the selected test, so the selection is saved here and restored at the end.
    const std::int16_t selected = chart.testsel();
    filling_ = true;
    lstChannels->clear();
    codes_.clear();
    for (int row = 2; row < env_.ctx.app.channels.ch_count; ++row) {
        const int code = chart.gch(std::int16_t(row), chkey).toInt();
        // The table is scanned from row 2 and stops at the first code of 128 or more.
        if (code >= 128)
            break;
        // A code below 52 is always listed. Any other is listed only when every checked test has
        // it, and never when no test is checked. For example, with tests A and B checked and only
        // A having code 60, code 60 is left out.
        bool listed = code < 52;
        if (!listed && !checked.isEmpty()) {
            listed = true;
            for (int test : checked) {
                chart.setTestsel(std::int16_t(test));
                if (chart.FindCh(std::int16_t(code)) < 0) {
                    listed = false;
                    break;
                }
            }
        }
        if (!listed)
            continue;
        auto *item = checkItem(lstChannels, chart.gch(std::int16_t(row), chname).toString(), true);
        if (code < 52) {
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
            item->setForeground(0, kBoldGrey);
        }
        // codes_ stays parallel to lstChannels' items.
        codes_ << code;
    }
    chart.setTestsel(selected);
    filling_ = false;
}

void frmAverage::lstChannels_ItemCheck(int item)
{
    // Only the always-listed channels (code below 52) are forced back to checked; the others may
    // be unchecked freely.
    if (item < 0 || item >= codes_.size() || codes_[item] >= 52)
        return;
    QTreeWidgetItem *entry = lstChannels->topLevelItem(item);
    if (entry->checkState(0) != Qt::Checked) {
        filling_ = true;
        entry->setCheckState(0, Qt::Checked);
        filling_ = false;
    }
}

void frmAverage::cmdAceptar_Click()
{
    kv::common::App &app = env_.ctx.app;
    // Checked again here, because a run may have started while the window was open.
    if (recording(env_)) {
        env_.dialogs.warning(QStringLiteral("A test is running: tests cannot be averaged now."),
                             app.lang_text(248), this);
        return;
    }
    bool lost = false;
    const QList<int> tests = checkedTests(&lost);
    // The test list has just been pruned. The channel list is rebuilt for the tests that remain,
    // and nothing is averaged until OK is pressed again.
    if (lost) {
        FillAverageChannels();
        env_.dialogs.warning(
            QStringLiteral("A checked test has been removed: check the list and press OK again."),
            app.lang_text(248), this);
        return;
    }
    QList<int> channelCodes;
    // Item i of lstChannels matches codes_[i].
    for (int i = 0; i < codes_.size(); ++i)
        if (lstChannels->topLevelItem(i)->checkState(0) == Qt::Checked)
            channelCodes << codes_[i];
    // With no test checked, nothing is averaged, but the window still closes.
    if (!tests.isEmpty())
        MakeAverageTest(env_.ctx, env_.dialogs, tests, channelCodes);
    close();
}

void frmAverage::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window, and WA_DeleteOnClose then frees it; every other key gets the
    // dialog's default handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kv::postrun
