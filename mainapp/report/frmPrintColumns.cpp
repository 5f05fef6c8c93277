/*
 * Offers the test grid's titled columns as check boxes that choose which columns the report
 * prints. Each entry is built from the title in row 0 and carries the key "_NN" of its column, and
 * it starts checked when that column's print_columns flag is 1. OK walks every grid column, writes
 * 1 or 0 into the configuration and the settings in one batch, and accepts the dialog. A right
 * click offers Show All and Hide All, which check or uncheck every entry.
 */
#include "frmPrintColumns.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Twips.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>

namespace kv::report
{

namespace
{

using kv::common::toPixels;

constexpr int kColumns = kv::common::MainWindowState::kGridColumns;

QString entryKey(int col)
{
    // Column 7 gives "_07", stored as print_column_07.
    return QStringLiteral("_%1").arg(col, 2, 10, QChar(u'0'));
}

} // namespace

frmPrintColumns::frmPrintColumns(kv::common::App &app, const kv::analysis::TestGrid &grid,
                                 QWidget *parent)
    : QDialog(parent), app_(app)
{
    setObjectName(QStringLiteral("frmPrintColumns"));
    setWindowTitle(QStringLiteral("Print Columns"));
    kv::common::setTag(this, QStringLiteral("247"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    lst = new QListWidget(this);
    lst->setObjectName(QStringLiteral("lst"));
    // Sizes are laid out in twips and converted to screen pixels.
    lst->setGeometry(0, 0, toPixels(4515), toPixels(5625));
    cmdAceptar = new QPushButton(QStringLiteral("Ok"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    kv::common::setTag(cmdAceptar, QStringLiteral("79"));
    cmdAceptar->setGeometry(toPixels(3450), toPixels(5670), toPixels(1020), toPixels(850));
    cmdAceptar->setDefault(true);
    QPalette green = cmdAceptar->palette();
    green.setColor(QPalette::Button, QColor(128, 255, 128));
    green.setColor(QPalette::ButtonText, Qt::black);
    cmdAceptar->setPalette(green);
    cmdAceptar->setAutoFillBackground(true);
    connect(cmdAceptar, &QPushButton::clicked, this, &frmPrintColumns::cmdAceptar_Click);

    // "Show Data": Show All and Hide All from a right click on the list.
    mnShowAll = new QAction(QStringLiteral("Show All"), this);
    mnShowAll->setObjectName(QStringLiteral("mnShowAll"));
    mnHideAll = new QAction(QStringLiteral("Hide All"), this);
    mnHideAll->setObjectName(QStringLiteral("mnHideAll"));
    connect(mnShowAll, &QAction::triggered, this, [this] { checkAll(true); });
    connect(mnHideAll, &QAction::triggered, this, [this] { checkAll(false); });
    lst->setContextMenuPolicy(Qt::ActionsContextMenu);
    lst->addActions({mnShowAll, mnHideAll});

    kv::common::TranslateForm(app_, this);
    for (int col = 0; col < kColumns; ++col) {
        const QString title = grid.TextMatrix(0, col);
        // Untitled columns get no entry and are later stored as 0.
        if (title.isEmpty())
            continue;
        auto *entry = new QListWidgetItem(title, lst);
        entry->setData(Qt::UserRole, entryKey(col));
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(app_.cfg.print_columns[col] == 1 ? Qt::Checked : Qt::Unchecked);
    }
    setFixedSize(toPixels(4515), toPixels(5670 + 850 + 60));
}

void frmPrintColumns::checkAll(bool checked)
{
    for (int i = 0; i < lst->count(); ++i)
        lst->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void frmPrintColumns::cmdAceptar_Click()
{
    const kv::common::SettingsStore::Batch batch(app_.store); // one write of the file
    for (int col = 0; col < kColumns; ++col) {
        std::int16_t value = 0;
        // The entry is found by its stored key; a column with no entry stays 0.
        for (int i = 0; i < lst->count(); ++i)
            if (lst->item(i)->data(Qt::UserRole).toString() == entryKey(col))
                value = lst->item(i)->checkState() == Qt::Checked ? 1 : 0;
        app_.cfg.print_columns[col] = value;
        app_.store.write(kv::common::kAppSettings, QStringLiteral("print"),
                         QStringLiteral("print_column") + entryKey(col), QString::number(value));
    }
    accept();
}

} // namespace kv::report
