/*
 * Implements the in-place cell editor shared by the main test grid and the properties window.
 * inicializar binds the host's table, text box, norm list and two buttons, and a GRID helper
 * drives the text box and calls back EditarCelda, ValidarCelda and OcultarCajas. EditarCelda makes
 * the clicked test current and stores the property column in columna. AbrirEditor then opens the
 * list for the norm column, or the text box elsewhere with the comments or recalculate button
 * beside it, and opens nothing on read-only cells. Each committed value goes through
 * AplicarCambio, which applies the column's rule, marks the row, hides the editor, autosaves when
 * configured and asks for a refresh.
 */
#include "grdProp.h"

#include "GridColumns.h"
#include "MainTestGrid.h"
#include "PropertyRules.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Comments.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Twips.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace kv::testgrid
{

namespace
{

// picCalcular_Click writes the ratio cell at kRatioCol and sets the kStateCol cell to "*".
constexpr int kNameCol = 1, kRatioCol = 13, kNormCol = 20, kStateCol = 43;
constexpr int kListMinWidth = 1200; // twips

} // namespace

grdProp::grdProp(MainTestGrid &main) : main_(main) {}

void grdProp::inicializar(QWidget *form, bool &cargando, QTableWidget *grd, QLineEdit *txtGrd,
                          QComboBox *cmbCorrection, QPushButton *cmdComments,
                          QPushButton *picCalcular)
{
    // None of these pointers is owned here; the host window creates and owns the controls.
    form_ = form;
    // The flag lives in the host. The handlers here return early while it is set, and AbrirEditor
    // also raises it itself.
    cargando_ = &cargando;
    grd_ = grd;
    txtGrd_ = txtGrd;
    cmbCorrection_ = cmbCorrection;
    cmdComments_ = cmdComments;
    picCalcular_ = picCalcular;
    // Hiding the focused text box must not step the grid's current cell on.
    grd_->setTabKeyNavigation(false);
    // Seen after the cell editor's own handling of the text box.
    txtGrd_->installEventFilter(this);
    // testGrid() reads grd_'s column count, so grd_ must already be assigned and the host's
    // columns already final at this point.
    grid_.inicializar(form, cargando, grd, txtGrd, *this, main_.app.store, testGrid() ? 0 : 1);
    // One cell at a time: Enter commits and closes, the keys move nothing.
    grid_.setKeyNavigation(false);
    // The list and both buttons move into the grid's viewport and stay hidden until AbrirEditor
    // shows one over a cell.
    for (QWidget *w : {static_cast<QWidget *>(cmbCorrection_), static_cast<QWidget *>(cmdComments_),
                       static_cast<QWidget *>(picCalcular_)}) {
        w->setParent(grd_->viewport());
        w->hide();
    }
    // The buttons leave the focus in the text box.
    cmdComments_->setFocusPolicy(Qt::NoFocus);
    picCalcular_->setFocusPolicy(Qt::NoFocus);
    // QComboBox::activated fires on a user's choice, not on setCurrentIndex, so AbrirEditor can
    // preset the list without applying anything.
    connect(cmbCorrection_, &QComboBox::activated, this, &grdProp::cmbCorrection_Click);
    connect(cmdComments_, &QPushButton::clicked, this, &grdProp::cmdComments_Click);
    connect(picCalcular_, &QPushButton::clicked, this, &grdProp::picCalcular_Click);
    // Only in the properties window does a change of current cell hide the buttons.
    connect(grd_, &QTableWidget::currentCellChanged, this, [this] {
        if (!testGrid()) {
            cmdComments_->hide();
            picCalcular_->hide();
        }
    });
}

bool grdProp::testGrid() const
{
    return grd_->columnCount() > 2;
}

int grdProp::propertyAt(int row, int col) const
{
    // In the properties window, row 12 maps to column 13. In the test grid, the cell's column is
    // the property itself.
    return testGrid() ? col : row + 1;
}

void grdProp::EditarCelda(kv::grid::GRID &, int row, int col, const QString &)
{
    kv::chart::KVView38 &chart = *main_.app.chart;
    if (row < 0 || grd_->rowCount() == 0 || (testGrid() && col == 0))
        return; // column 0 shows or hides the test on a click of its own
    // The chart's testsel is switched to the current test only for the duration of this call and
    // is restored at the end.
    const std::int16_t remembered = chart.testsel();
    if (testGrid() && row != chart.TestSelCUR())
        main_.SelectTest(row);
    // Aims the chart at the current test so the calls that follow read and write that test.
    chart.setTestsel(chart.TestSelCUR());
    columna = propertyAt(row, col);
    // A hidden test's row gave the selection to the next visible test: no
    // editor over a row whose values would go to another test.
    if (testGrid() && row != chart.TestSelCUR())
        OcultarCajasGrid();
    else
        AbrirEditor();
    if (chart.testsel() != remembered)
        chart.setTestsel(remembered);
}

void grdProp::AbrirEditor()
{
    if (*cargando_)
        return;
    const int row = grd_->currentRow();
    if (grd_->rowCount() == 0 || row < 0 || row >= grd_->rowCount())
        return;
    // TestSelCUR is 0-based and test rows are 1-based.
    const int testRow = main_.app.chart->TestSelCUR() + 1;
    // Columns 3, 10 and 43 are among the cells that open nothing here.
    if (ReadOnlyCell(main_.tests, testRow, columna)) {
        OcultarCajasGrid();
        return;
    }
    cmdComments_->hide();
    picCalcular_->hide();
    // If no entry shares the cell's first three characters, the list keeps its previous index. For
    // example, "DIN 70020" selects the "DIN 70020" entry.
    if (columna == kNormCol) {
        const int previous = cmbCorrection_->currentIndex();
        grid_.EditarCombo(cmbCorrection_);
        const QString cell = main_.tests.TextMatrix(testRow, columna);
        int entry = previous;
        for (int i = 0; i < cmbCorrection_->count(); ++i)
            if (cmbCorrection_->itemText(i).left(3) == cell.left(3)) {
                entry = i;
                break;
            }
        *cargando_ = true;
        cmbCorrection_->setCurrentIndex(entry);
        *cargando_ = false;
        const int minWidth = kv::common::toPixels(kListMinWidth);
        if (cmbCorrection_->width() < minWidth)
            cmbCorrection_->resize(minWidth, cmbCorrection_->height());
        return;
    }
    grid_.EditarCelda();
    // The comments button appears only on the comment column, and only when a frmComment hook is
    // set.
    placeButton(cmdComments_, columna == kCommentCol && main_.hooks.frmComment);
    placeButton(picCalcular_, columna == kRatioCol);
}

void grdProp::placeButton(QPushButton *button, bool shown)
{
    if (!shown) {
        button->hide();
        return;
    }
    const QRect box = txtGrd_->geometry();
    // The button is a square as tall as the text box, placed just right of it. For a box at x 100
    // with width 80 and height 20, the button is 20 by 20 at x 180.
    button->setGeometry(box.right() + 1, box.top(), box.height(), box.height());
    button->show();
    button->raise();
}

void grdProp::OcultarCajasGrid()
{
    // GRID hides its text box and calls back OcultarCajas.
    grid_.OcultarCajas();
}

void grdProp::OcultarCajas(kv::grid::GRID &)
{
    cmbCorrection_->hide();
    if (main_.app.chart == nullptr)
        return; // the main window is going away
    // Gives the window back the key preview that a FocusIn in the test grid switched off.
    if (main_.hooks.setKeyPreview)
        main_.hooks.setKeyPreview(true);
    columna = 0;
}

void grdProp::ValidarCelda(kv::grid::GRID &grid, int col, QString &valor, bool &)
{
    if (main_.app.chart == nullptr)
        return; // the main window is going away
    // The grid's edit row, not its current row, decides the property.
    const int property = propertyAt(grid.editRow(), col);
    AplicarCambio(property, valor);
    // valor is replaced with the stored cell text, so the editor shows the rule's result: "990"
    // becomes "990.0", and "run b" becomes "RUN B".
    valor = main_.tests.TextMatrix(main_.app.chart->TestSelCUR() + 1, property);
}

void grdProp::AplicarCambio(int column, const QString &text)
{
    kv::chart::KVView38 &chart = *main_.app.chart;
    const int test = chart.TestSelCUR();
    chart.setTestsel(std::int16_t(test));
    const int row = test + 1;
    // ApplyProperty returns whether a recalculation is needed, and it can run the ratio
    // recalculation through the lambda.
    const bool recalculate =
        ApplyProperty(main_.app, main_.tests, row, column, text, [this] { picCalcular_Click(); });
    MarcarModificado(main_.tests, row);
    OcultarCajasGrid();
    // With autosave at 0 nothing is saved. A rename in row 2 saves test 1.
    if (main_.app.cfg.autosave != 0 && main_.hooks.SaveTestFile)
        main_.hooks.SaveTestFile(test);
    if (main_.hooks.ActualizaTodo)
        main_.hooks.ActualizaTodo(recalculate);
}

void grdProp::cmbCorrection_Click()
{
    if (*cargando_)
        return;
    const int row = main_.app.chart->TestSelCUR() + 1;
    // Column 19 of the test's row is emptied before the new norm is written.
    main_.tests.setTextMatrix(row, 19, QString());
    AplicarCambio(kNormCol, cmbCorrection_->currentText());
}

void grdProp::cmdComments_Click()
{
    kv::chart::KVView38 &chart = *main_.app.chart;
    // The comment is the test's whose row the editor was opened on.
    const std::uint64_t test = kv::analysis::SerialOfTest(chart, chart.TestSelCUR());
    QString text = txtGrd_->text();
    const QString before = text;
    if (main_.hooks.frmComment && main_.hooks.frmComment(text))
        text = kv::common::TextToComments(text);
    OcultarCajasGrid();
    if (text != before && kv::analysis::MakeCurrentTestOfSerial(chart, test))
        AplicarCambio(kCommentCol, text);
}

void grdProp::picCalcular_Click()
{
    kv::chart::KVView38 &chart = *main_.app.chart;
    const int test = chart.TestSelCUR();
    chart.setTestsel(std::int16_t(test));
    // The chart's Histo value goes in with two decimals, and the state column gets "*".
    main_.tests.setTextMatrix(test + 1, kRatioCol, kv::common::FormatNum(chart.Histo(), 2));
    main_.tests.setTextMatrix(test + 1, kStateCol, QStringLiteral("*"));
    // The refresh runs without recalculation, and only then is the test saved.
    if (main_.hooks.ActualizaTodo)
        main_.hooks.ActualizaTodo(false);
    if (main_.app.cfg.autosave != 0 && main_.hooks.SaveTestFile)
        main_.hooks.SaveTestFile(test);
}

bool grdProp::eventFilter(QObject *watched, QEvent *event)
{
    // Only the text box is filtered. Returning false lets every other event reach its target.
    if (watched != txtGrd_)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // In numeric columns a typed comma becomes a point, so "1,25" is entered as "1.25". Names
        // and comments keep their commas.
        if (key->text() == QLatin1String(",") && columna != kNameCol && columna != kCommentCol) {
            txtGrd_->insert(QStringLiteral("."));
            return true;
        }
        // Enter commits; Tab leaves the box, which commits too.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Returning true keeps Enter and Tab from moving the grid's current cell.
            grid_.commit();
            OcultarCajasGrid();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && testGrid() && main_.hooks.setKeyPreview) {
        main_.hooks.setKeyPreview(false);
    } else if (event->type() == QEvent::FocusOut && txtGrd_->isVisible() &&
               !cmdComments_->underMouse() && !picCalcular_->underMouse()) {
        OcultarCajasGrid();
    }
    return false;
}

} // namespace kv::testgrid
