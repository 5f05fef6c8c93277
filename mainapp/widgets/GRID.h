// The in-place cell editor of the program's editable tables: places the
// host's text box (or one of its lists) over the current cell of a
// QTableWidget, moves it with Tab, Enter and the arrow keys, hands every
// changed text to the host for checking before it reaches the cell, and
// keeps the column widths per window in the settings store.
//
// Rows are the table's rows (the header row is the table's own header);
// the first `fixedCols` columns are never edited. A cell is editable when
// its row and column are shown and its text colour is the default (hosts
// mark read-only cells with another colour, grey as a rule).
#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace kv::common
{
class SettingsStore;
}

namespace kv::grid
{

class GRID;

// What the host answers.
class GridEvents
{
public:
    virtual ~GridEvents() = default;
    // A cell was clicked, became current, or was reached with the keyboard:
    // the host calls EditarCelda, EditarCombo or nothing.
    virtual void EditarCelda(GRID &grid, int row, int col, const QString &valor) = 0;
    // A changed text is about to be written into the cell where its edit
    // started; the host may rewrite `valor` or set `cancel`.
    virtual void ValidarCelda(GRID &grid, int col, QString &valor, bool &cancel) = 0;
    // The editor was hidden; the host hides its lists.
    virtual void OcultarCajas(GRID &) {}
};

class GRID : public QObject
{
    Q_OBJECT

public:
    explicit GRID(QObject *parent = nullptr);

    // Binds the host window (its objectName is the settings section of the
    // widths), its loading flag, its grid and text box. While `cargando` is
    // set the editor ignores the grid's cell changes and scrolling.
    void inicializar(QWidget *host, bool &cargando, QTableWidget *grd, QLineEdit *txtGrd,
                     GridEvents &events, kv::common::SettingsStore &store, int fixedCols = 0);

    // Off: the keys do not move the editor. Esc discards, leaving the text
    // box commits, the other keys are the host's and the rows stay while a
    // cell is typed; a change of the current cell only hides the editor.
    void setKeyNavigation(bool on) { navigation_ = on; }
    // Writes a changed text into the cell of its edit, through the host's
    // check; false when the host refused it.
    bool commit();

    // Opens the text box over the current cell, its text selected.
    void EditarCelda();
    // Places `cmb` over the current cell and selects its entry equal to the
    // cell's text (case-sensitive), or none.
    void EditarCombo(QComboBox *cmb);
    // Hides the editor.
    void OcultarCajas();
    // Column widths from the store (the current width when none is stored).
    void CargarColWidths();
    // Stores every column's width (also done whenever the host hides).
    void SaveColWidths();

    QTableWidget *grid() const { return grd_; }
    bool editable(int row, int col) const;
    bool activo() const { return activo_; }
    // Cell of the open (or last) edit, where a validated text goes.
    int editRow() const { return editRow_; }
    int editCol() const { return editCol_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SiguienteCelda();
    void moveTo(int row, int col);
    void raiseEditarCelda();
    void onCurrentCellChanged();
    void onClick(int row, int col);
    bool onEditorKey(int key);
    QString widthKey(int col) const;
    QString cellText(int row, int col) const;

    QWidget *host_ = nullptr;
    bool *cargando_ = nullptr;
    QTableWidget *grd_ = nullptr;
    QLineEdit *txtGrd_ = nullptr;
    GridEvents *events_ = nullptr;
    kv::common::SettingsStore *store_ = nullptr;
    int fixedCols_ = 0;
    bool cambio_ = false;
    bool activo_ = false;
    bool hiding_ = false;
    bool navigation_ = true;
    int editRow_ = -1, editCol_ = -1;
};

} // namespace kv::grid
