#include "frmAverage.h"

#include "AverageTest.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestCreation.h"
#include "mainapp/common/App.h"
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

constexpr int kTwips = 15;
// The always-listed channels: grey, yet dark enough to read on white.
const QColor kBoldGrey(0x70, 0x70, 0x70);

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

frmAverage::frmAverage(kv::analysis::TestContext &ctx, kv::common::Dialogs &dialogs,
                       QWidget *parent)
    : QDialog(parent), ctx_(ctx), dialogs_(dialogs)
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

    kv::common::TranslateForm(ctx.app, this);
    const auto &units = ctx.app.units;
    lst->setHeaderLabels({ctx.app.lang_text(14), units.power_label, units.torque_label});
    lst->header()->resizeSection(0, 4500 / kTwips);
    lst->header()->resizeSection(1, 900 / kTwips);
    lst->header()->resizeSection(2, 900 / kTwips);
    lst->setMinimumWidth(lst->header()->length() + 2 * lst->frameWidth() +
                         lst->verticalScrollBar()->sizeHint().width());
    lstChannels->setHeaderLabels({QStringLiteral("Channel")});
    lstChannels->setMinimumWidth(4500 / kTwips / 2);
    fillTests();
    FillAverageChannels();
    resize(sizeHint().width(), qMax(sizeHint().height(), 5000 / kTwips));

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
    KVView38 &chart = *ctx_.app.chart;
    filling_ = true;
    for (int k = 1; k < ctx_.tests.Rows(); ++k) {
        chart.setTestsel(std::int16_t(k - 1));
        auto *item =
            checkItem(lst, ctx_.tests.TextMatrix(k, 1), chart.Test(TD_Visible).toInt() != 0);
        for (int ch : {2, 3}) {
            const double max = chart.Info(std::int16_t(ch), chmax).toDouble() *
                               chart.Info(std::int16_t(ch), chfactor).toDouble();
            item->setText(ch - 1,
                          kv::common::FormatNum(max, chart.gch(std::int16_t(ch), chdecs).toInt()));
        }
    }
    filling_ = false;
}

void frmAverage::FillAverageChannels()
{
    KVView38 &chart = *ctx_.app.chart;
    QList<int> checked;
    for (int i = 0; i < lst->topLevelItemCount(); ++i)
        if (lst->topLevelItem(i)->checkState(0) == Qt::Checked)
            checked << i;
    const std::int16_t selected = chart.testsel();
    filling_ = true;
    lstChannels->clear();
    codes_.clear();
    for (int row = 2; row < ctx_.app.channels.ch_count; ++row) {
        const int code = chart.gch(std::int16_t(row), chkey).toInt();
        if (code >= 128)
            break;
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
        codes_ << code;
    }
    chart.setTestsel(selected);
    filling_ = false;
}

void frmAverage::lstChannels_ItemCheck(int item)
{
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
    QList<int> tests, channelCodes;
    for (int i = 0; i < lst->topLevelItemCount(); ++i)
        if (lst->topLevelItem(i)->checkState(0) == Qt::Checked)
            tests << i;
    for (int i = 0; i < codes_.size(); ++i)
        if (lstChannels->topLevelItem(i)->checkState(0) == Qt::Checked)
            channelCodes << codes_[i];
    if (!tests.isEmpty())
        MakeAverageTest(ctx_, dialogs_, tests, channelCodes);
    close();
}

void frmAverage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kv::postrun
