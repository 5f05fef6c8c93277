/*
 * Edits the static losses tables: the default one and one per loaded test, chosen in a combo box
 * and shown in a 15-row grid of RPM and losses. Combo entries remember their tests by serial, so
 * tableOf finds each test's current chart index even after tests move or leave. Cell edits,
 * handled through the GRID helper's callbacks, set table_changed; switching entries or OK then
 * saves the shown table through ApplyLossesTable. Saving the default table can also copy it to
 * every loaded test. OK also stores the losses switch in the settings and in the chart.
 */
#include "frmLossesConfig.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace kv::postrun
{

namespace
{

// The settings section and key of the static losses switch.
const QString kSection = QStringLiteral("losses");
const QString kSwitchKey = QStringLiteral("add_static_losses");

// A new item with no flags changed; the table takes ownership of it on setItem.
QTableWidgetItem *cell(const QString &text)
{
    return new QTableWidgetItem(text);
}

} // namespace

frmLossesConfig::frmLossesConfig(LossesEnv &env, kv::common::Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), env_(env), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("frmLossesConfig"));
    setWindowTitle(QStringLiteral("Add Static Losses"));
    cmbTest = new QComboBox;
    cmbTest->setObjectName(QStringLiteral("cmbTest"));
    grd = new QTableWidget(0, 3);
    grd->setObjectName(QStringLiteral("grd"));
    grd->verticalHeader()->hide();
    grd->setSelectionMode(QAbstractItemView::NoSelection);
    grd->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cell editor is a child of the grid's viewport so it can sit over a cell; it stays hidden
    // until an edit shows it.
    txtGrd = new QLineEdit(grd->viewport());
    txtGrd->setObjectName(QStringLiteral("txtGrd"));
    txtGrd->hide();
    chkEnableLosses = new QCheckBox(QStringLiteral("Enable Losses Compensation"));
    chkEnableLosses->setObjectName(QStringLiteral("chkEnableLosses"));
    cmdAceptar = new QPushButton(QStringLiteral("Ok"));
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    // Not auto-default, so Enter typed while editing a cell does not press OK.
    cmdAceptar->setAutoDefault(false);

    auto *g = new QGridLayout(this);
    g->addWidget(cmbTest, 0, 0, 1, 2);
    g->addWidget(grd, 1, 0, 1, 2);
    g->addWidget(chkEnableLosses, 2, 0);
    g->addWidget(cmdAceptar, 2, 1);

    kv::common::TranslateForm(env_.app, this);
    grid_ = new kv::grid::GRID(this);
    grid_->inicializar(this, cargando, grd, txtGrd, *this, env_.app.store, 1);

    // Set while the combo and the first table are filled; cmbTest_Click returns at once while it
    // is true.
    cargando = true;
    // Only the exact stored text "1" checks the switch; a missing key leaves it off.
    chkEnableLosses->setChecked(env_.app.settings.GetSettingEx(kv::common::kAppSettings, kSection,
                                                               kSwitchKey,
                                                               {}) == QLatin1String("1"));
    cmbTest->addItem(QStringLiteral("(DEFAULT)"));
    // Row 0 of the test grid is its header, so grid row r is chart test r-1 and combo entry r;
    // entry 2, for example, is tests_[1].
    for (int row = 1; row < env_.grid.Rows(); ++row) {
        cmbTest->addItem(env_.grid.TextMatrix(row, 1));
        tests_ << kv::analysis::SerialOfTest(*env_.app.chart, row - 1);
    }
    cmbTest->setCurrentIndex(0);
    LoadLossesTable(0);
    cargando = false;
    // Run after the first load, so the heights of all 15 rows are counted.
    fitGrid();

    connect(cmbTest, &QComboBox::currentIndexChanged, this, [this] { cmbTest_Click(); });
    connect(cmdAceptar, &QPushButton::clicked, this, [this] { cmdAceptar_Click(); });
}

// The grid shows every row without scrolling; the value columns share the
// width the window has.
void frmLossesConfig::fitGrid()
{
    QHeaderView *header = grd->horizontalHeader();
    // Frames plus the fixed number column, then each value column at no less than its default or
    // hinted width; those columns stretch into any extra width.
    int width = 2 * grd->frameWidth() + grd->columnWidth(0);
    for (int c = 1; c < grd->columnCount(); ++c) {
        header->setSectionResizeMode(c, QHeaderView::Stretch);
        width += std::max(header->defaultSectionSize(), header->sectionSizeHint(c));
    }
    int height = header->sizeHint().height() + 2 * grd->frameWidth();
    for (int r = 0; r < grd->rowCount(); ++r)
        height += grd->rowHeight(r);
    grd->setMinimumSize(width, height);
    adjustSize();
}

// The rows the window opened on may have moved: each entry keeps its test.
int frmLossesConfig::tableOf(int entry) const
{
    // Entry 0, and -1 when the combo has no current entry, both mean the default table.
    if (entry <= 0)
        return 0;
    // tests_.value gives 0 past its end. A test opened at grid row 3 that is now chart test 0
    // gives table 1; a removed test gives -1.
    const int test = env_.app.chart->model().indexOfSerial(tests_.value(entry - 1));
    return test < 0 ? -1 : test + 1;
}

void frmLossesConfig::LoadLossesTable(int entry)
{
    table_changed = false;
    grid_->OcultarCajas();
    grd->setRowCount(0);
    grd->setColumnCount(3);
    grd->setColumnWidth(0, kv::common::toPixels(500));
    grd->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("RPM"), QStringLiteral("Losses N*m")});
    // A removed test (-1) shows the default table's rows instead.
    const QList<QStringList> rows = LossesTableRows(env_.app, std::max(tableOf(entry), 0));
    grd->setRowCount(kRows);
    for (int r = 0; r < kRows; ++r) {
        // Column 0 numbers the rows 1 to 15; it is enabled but neither selectable nor editable,
        // painted in the window colour.
        QTableWidgetItem *number = cell(QString::number(r + 1));
        number->setFlags(Qt::ItemIsEnabled);
        number->setBackground(palette().window());
        grd->setItem(r, 0, number);
        // Rows past the stored data, or short rows, leave their cells without items.
        for (int c = 1; c < grd->columnCount() && r < rows.size() && c - 1 < rows[r].size(); ++c)
            grd->setItem(r, c, cell(rows[r][c - 1]));
    }
}

void frmLossesConfig::SaveLossesTable(int table)
{
    QList<QStringList> rows;
    for (int r = 0; r < grd->rowCount(); ++r) {
        QStringList row;
        for (int c = 1; c < grd->columnCount(); ++c)
            row << (grd->item(r, c) ? grd->item(r, c)->text() : QString());
        rows << row;
    }
    kv::postrun::SaveLossesTable(env_, table, rows);
}

void frmLossesConfig::ApplyLossesTable(int entry)
{
    const int table = tableOf(entry);
    // The edits of a removed test's table are dropped: nothing is saved.
    if (table < 0)
        return;
    SaveLossesTable(table);
    const int tests = env_.app.chart->testcount();
    // Only saving the default table offers the copy, and only when at least one test is loaded.
    if (table != 0 || tests <= 0)
        return;
    if (!dialogs_.question(
            QStringLiteral("Do you want to apply the current configuration to all loaded tests?"),
            {}, this))
        return;
    // Test t is table t+1; every test gets the rows now in the grid.
    for (int t = 0; t < tests; ++t)
        SaveLossesTable(t + 1);
}

void frmLossesConfig::cmbTest_Click()
{
    if (cargando)
        return;
    // The edits go to the entry whose table is still in the grid; LoadLossesTable then clears
    // table_changed.
    if (table_changed)
        ApplyLossesTable(shown_choice);
    LoadLossesTable(cmbTest->currentIndex());
    // Recorded after the load, so shown_choice names the entry whose table the grid holds when the
    // combo moves again.
    shown_choice = cmbTest->currentIndex();
}

void frmLossesConfig::EditarCelda(kv::grid::GRID &grid, int, int, const QString &)
{
    grid.EditarCelda();
}

void frmLossesConfig::ValidarCelda(kv::grid::GRID &, int, QString &, bool &)
{
    // Any validated cell marks the table as changed; the value itself is not checked here.
    table_changed = true;
}

void frmLossesConfig::cmdAceptar_Click()
{
    const bool on = chkEnableLosses->isChecked();
    env_.app.settings.SaveSettingEx(kv::common::kAppSettings, kSection, kSwitchKey,
                                    on ? QStringLiteral("1") : QStringLiteral("0"));
    env_.app.chart->setAddStaticLosses(on ? 1 : 0);
    env_.app.chart->Refresh();
    // Only a table that was edited is saved; Esc rejects without saving the shown table.
    if (table_changed)
        ApplyLossesTable(cmbTest->currentIndex());
    accept();
}

void frmLossesConfig::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Keys taken by LanguageDebugKey do not reach the dialog.
    if (!kv::common::LanguageDebugKey(env_.app, this, event->key(), event->modifiers()))
        QDialog::keyPressEvent(event);
}

} // namespace kv::postrun
