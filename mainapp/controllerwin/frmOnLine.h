// The on-line channels: for every available, measured channel whether the
// controller sends it, its last raw and scaled value, refreshed every
// 100 ms; a click on the state cell switches the channel on or off in the
// controller. The controller streams while the window is open.
#pragma once

#include "ControllerWinEnv.h"

#include <QWidget>

class QPushButton;
class QTableWidget;
class QTimer;

namespace kv::controllerwin
{

class frmOnLine : public QWidget
{
    Q_OBJECT
public:
    explicit frmOnLine(ControllerWinEnv env, QWidget *parent = nullptr);
    ~frmOnLine() override;

    // Rebuilds the table from the live channel table.
    void CargarCanales();
    void Timer1_Timer();
    void grd_Click(int row, int col);
    void cmdChannels_Click();
    // True while row's state cell shows the mark.
    bool marked(int row) const;

    QTableWidget *grd = nullptr;
    QTimer *Timer1 = nullptr;
    QPushButton *cmdChannels = nullptr, *cmdAceptar = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int codeOf(int row) const;
    void setMark(int row, bool on);
    void leave();

    ControllerWinEnv env_;
    bool loading_ = false;
    bool left_ = false;
};

} // namespace kv::controllerwin
