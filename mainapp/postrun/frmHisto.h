// The histogram of the selected test's ratio: the chart control's 3000
// bins, drawn with the peak it takes the ratio from. It only reads.
#pragma once

#include "HistoPlot.h"

#include <QWidget>

class QLabel;

namespace kv::postrun
{

struct ToolEnv;

class frmHisto : public QWidget
{
public:
    explicit frmHisto(ToolEnv &env, QWidget *parent = nullptr);

    // Redraws the histogram with the last range.
    void actualizar();
    // The current test's histogram, with its own range: the window follows
    // the selection.
    void showCurrentTest();

    QLabel *pic = nullptr;

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void Form_Activate();
    ToolEnv &env_;
    HistoRange range_;
};

} // namespace kv::postrun
