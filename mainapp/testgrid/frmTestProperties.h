// The floating properties window: the current test's columns of the test
// grid as the rows of a one-column grid, edited in place.
#pragma once

#include "grdProp.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv::testgrid
{

class MainTestGrid;

class frmTestProperties : public QWidget
{
    Q_OBJECT
public:
    frmTestProperties(MainTestGrid &main, QWidget *parent);
    ~frmTestProperties() override;

    // Titles of the rows from the test grid, then the values.
    void Form_Load();
    // The current test's row into the window.
    void actualizar();

    bool cargando = false;
    QTableWidget *grd = nullptr;
    QLineEdit *txtGrd = nullptr;
    QComboBox *cmbCorrection = nullptr;
    QPushButton *cmdComments = nullptr, *picCalcular = nullptr;
    grdProp editor;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The names' column as wide as its longest title needs.
    int namesWidth() const;
    // The window's size for every shown row and its texts.
    QSize contentSize() const;

    MainTestGrid &main_;
    bool placed_ = false;
};

} // namespace kv::testgrid
