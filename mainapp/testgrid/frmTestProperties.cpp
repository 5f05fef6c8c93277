/*
 * Builds a floating tool window with a stay-on-top hint that shows the current test's test-grid
 * columns as rows of a two-column table, with names on the left and values on the right. All
 * in-place editing is handed to the grdProp editor. Form_Load fills the names, hides the rows that
 * should not show and then calls actualizar, which copies the current test's text and cell colours
 * from the main test grid. The first Form_Load also binds the editor, sizes the window to its
 * content and restores or places it; placed_ keeps that from happening again. Esc on the text box
 * or the grid closes the window, and closing commits a pending edit before the position is saved.
 */
#include "frmTestProperties.h"

#include "GridColumns.h"
#include "MainTestGrid.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/ToolWindowFocus.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Twips.h"
#include "mainapp/common/WindowPos.h"
#include "mainapp/widgets/WindowFit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include <algorithm>

namespace kv::testgrid
{

namespace
{

using kv::analysis::kTestColumns;
using kv::common::toPixels;

// Twips: the names' column; the window's margins around the grid; beside
// the values, room for the scroll bar.
constexpr int kNameWidth = 1500;
constexpr int kGridMargin = 200, kBottomMargin = 600, kRightMargin = 500;
// These give the starting size before Form_Load resizes to content. kDesignHeight also caps the
// height contentSize returns, and past that the grid scrolls.
constexpr int kDesignWidth = 4500, kDesignHeight = 6000;

} // namespace

frmTestProperties::frmTestProperties(MainTestGrid &main, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), editor(main), main_(main)
{
    setObjectName(QStringLiteral("frmTestProperties"));
    kv::common::TakeFocusWhenShown(this);
    // Closing deletes the window, so any pointer kept to it must expect it to go.
    setAttribute(Qt::WA_DeleteOnClose);
    kv::common::setTag(this, QStringLiteral("82"));
    setWindowTitle(QStringLiteral("Properties"));
    grd = new QTableWidget(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->verticalHeader()->setVisible(false);
    // Exactly two columns is what makes grdProp::testGrid treat this as the properties grid, where
    // row r edits test-grid column r + 1.
    grd->setColumnCount(2);
    txtGrd = new QLineEdit(this);
    txtGrd->setObjectName(QStringLiteral("txtGrd"));
    cmbCorrection = new QComboBox(this);
    cmbCorrection->setObjectName(QStringLiteral("cmbCorrection"));
    // The empty first entry matters: AbrirEditor matches the cell's first three characters, so an
    // empty norm cell selects entry 0 and "ISO 1585" selects entry 1.
    cmbCorrection->addItems({QString(), QStringLiteral("ISO 1585"), QStringLiteral("SAE J1349"),
                             QStringLiteral("DIN 70020"), QStringLiteral("JIS D1001"),
                             QStringLiteral("FIXED")});
    cmdComments = new QPushButton(QStringLiteral("..."), this);
    cmdComments->setObjectName(QStringLiteral("cmdComments"));
    picCalcular = new QPushButton(QStringLiteral("="), this);
    picCalcular->setObjectName(QStringLiteral("picCalcular"));
    kv::common::setTag(picCalcular, QStringLiteral("~2"));
    picCalcular->setToolTip(QStringLiteral("Recalcular"));
    // This is only the starting size; the first Form_Load replaces it with contentSize.
    resize(toPixels(kDesignWidth), toPixels(kDesignHeight));
    Form_Load();
}

frmTestProperties::~frmTestProperties() = default;

void frmTestProperties::Form_Load()
{
    kv::common::App &app = main_.app;
    // These steps run on the first call only. Later calls just refresh the titles, the hidden rows
    // and the values.
    if (!placed_) {
        // The editor gets a reference to this window's cargando, so it can tell when values are
        // being loaded rather than typed.
        editor.inicializar(this, cargando, grd, txtGrd, cmbCorrection, cmdComments, picCalcular);
        // The window sees Esc before the cell editor does.
        txtGrd->installEventFilter(this);
        grd->installEventFilter(this);
        kv::common::TranslateForm(app, this);
    }
    grd->setHorizontalHeaderLabels({kv::channels::langText(app, 82, QStringLiteral("Properties")),
                                    kv::channels::langText(app, 212, QStringLiteral("Value"))});
    // Row i - 1 holds column i, and column 0 gets no row. For example, test-grid column 24 is
    // table row 23.
    grd->setRowCount(kTestColumns - 1);
    // The averages mean nothing while the chart does not average.
    const bool averaging = app.chart->EnableAverageHP() != 0;
    for (int i = 1; i < kTestColumns; ++i) {
        const QString title = ColumnName(main_.tests, i);
        auto *name = new QTableWidgetItem(title);
        // The name cells are enabled but neither selectable nor editable.
        name->setFlags(Qt::ItemIsEnabled);
        grd->setItem(i - 1, 0, name);
        // A row is hidden when its column has no title, or when it is an averaging column and the
        // chart is not averaging.
        grd->setRowHidden(i - 1, title.isEmpty() || (AverageColumn(i) && !averaging));
    }
    // The values are filled only after every row has its name item.
    actualizar();
    if (!placed_) {
        // The window is sized to its content first; then a saved position is applied when
        // LoadWindowPos finds one, and otherwise the window is centred over its owner.
        resize(contentSize());
        if (kv::common::LoadWindowPos(app, this))
            kv::widgets::KeepOnScreen(this, {});
        else
            kv::widgets::PlaceOverOwner(this, {});
        // Later calls keep whatever size and position the user gave the window.
        placed_ = true;
    }
}

// Returns the largest of three widths: the 1500-twip minimum, the widest name and the header
// title. If the names need 140 pixels and the minimum converts to 100, the result is 140.
int frmTestProperties::namesWidth() const
{
    // In QTableView, sizeHintForColumn is protected; calling it through the QAbstractItemView
    // pointer reaches the public base declaration.
    const QAbstractItemView *view = grd;
    return std::max({toPixels(kNameWidth), view->sizeHintForColumn(0),
                     grd->horizontalHeader()->sectionSizeHint(0)});
}

QSize frmTestProperties::contentSize() const
{
    // A value wider than half the screen (the controller snapshot) is not
    // worth a window that wide.
    const int widest = screen() ? screen()->availableGeometry().width() / 2 : 640;
    const QAbstractItemView *view = grd;
    // The value column takes the wider of its content and header hints, capped at widest. For
    // example, a 1500-pixel hint becomes 960 on a 1920-pixel screen.
    const int values = std::min(widest, std::max(view->sizeHintForColumn(1),
                                                 grd->horizontalHeader()->sectionSizeHint(1)));
    const int rows = grd->horizontalHeader()->sizeHint().height() + grd->verticalHeader()->length();
    // As high as its rows need, up to its design height: the grid scrolls.
    const int high =
        std::min(rows + toPixels(kBottomMargin) + 2 * grd->frameWidth(), toPixels(kDesignHeight));
    // kGridMargin and kRightMargin are added here because resizeEvent takes them off again, which
    // leaves the value column about "values" pixels wide.
    return {namesWidth() + values + toPixels(kGridMargin + kRightMargin) + 2 * grd->frameWidth(),
            high};
}

// Copies test row TestSelCUR() + 1 into the value column, and that row's column 1 becomes the
// title. Both loading flags stay raised while controls change, then are lowered.
void frmTestProperties::actualizar()
{
    kv::common::App &app = main_.app;
    // With no tests loaded, every value and the title are empty.
    const bool loaded = app.chart->testcount() > 0;
    // TestSelCUR is 0-based while test-grid rows are 1-based: test 1 is row 2.
    const int row = app.chart->TestSelCUR() + 1;
    setWindowTitle(loaded ? main_.tests.TextMatrix(row, 1) : QString());
    app.frmMain.cargando = true;
    cargando = true;
    grd->setUpdatesEnabled(false);
    for (int i = 1; i < kTestColumns; ++i) {
        QTableWidgetItem *value = grd->item(i - 1, 1);
        // Value items are created on the first pass and reused on later ones. They carry no
        // editable flag, because edits go through the text box.
        if (value == nullptr) {
            value = new QTableWidgetItem;
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grd->setItem(i - 1, 1, value);
        }
        value->setText(loaded ? main_.tests.TextMatrix(row, i) : QString());
        // The test grid's cell colours: grey and test-coloured cells stay read-only.
        const QTableWidgetItem *shown = loaded ? main_.controls.grd->item(row - 1, i) : nullptr;
        // A missing source cell, or no tests at all, gives default brushes.
        value->setBackground(shown != nullptr ? shown->background() : QBrush());
        value->setForeground(shown != nullptr ? shown->foreground() : QBrush());
    }
    grd->setUpdatesEnabled(true);
    app.frmMain.cargando = false;
    cargando = false;
}

bool frmTestProperties::eventFilter(QObject *watched, QEvent *event)
{
    // Esc from the text box or the grid closes the window. Returning true stops Esc from going
    // anywhere else, and closeEvent still commits the typed text.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmTestProperties::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The names' column grows where the font needs it; the values take the rest.
    const int names = namesWidth();
    // The name column is set on every resize, whatever the size.
    grd->setColumnWidth(0, names);
    const int w = kv::common::toTwips(width()), h = kv::common::toTwips(height());
    // Below 3000 by 2000 twips the grid keeps its last geometry. At 4500 by 6000 twips the grid is
    // 4300 by 5400 twips, and the value column gets 3800 twips less the names and frames.
    if (h >= 2000 && w >= 3000) {
        grd->setGeometry(0, 0, toPixels(w - kGridMargin), toPixels(h - kBottomMargin));
        grd->setColumnWidth(1, toPixels(w - kGridMargin - kRightMargin) - names -
                                   2 * grd->frameWidth());
    }
}

void frmTestProperties::closeEvent(QCloseEvent *event)
{
    // A pending edit is committed before the window goes.
    if (txtGrd->isVisible()) {
        // The synthetic focus-out is sent directly, so the editors' focus-out handling runs
        // synchronously while the text box still exists.
        QFocusEvent leave(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(txtGrd, &leave);
    }
    // The position is saved before the base class closes and the window is deleted.
    kv::common::SaveWindowPos(main_.app, this);
    QWidget::closeEvent(event);
}

} // namespace kv::testgrid
