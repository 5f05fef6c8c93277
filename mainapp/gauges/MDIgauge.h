// The gauges frame window: holds the gauge panel and, in mode "gauges", the
// test set-up panel docked along its bottom edge. Its placement is kept per
// mode; closing it runs the panel's closing steps and releases it.
#pragma once

#include "GaugesEnv.h"

#include <QPointer>
#include <QWidget>

namespace kv::gaugewin
{

class frmGauge;

class MDIgauge : public QWidget
{
public:
    // An empty mode becomes "gauges".
    MDIgauge(GaugesEnv &env, const QString &mode, QWidget *parent = nullptr);
    ~MDIgauge() override;

    // The resize rule: the test set-up panel along the bottom, the gauge
    // panel filling the space above it.
    void Form_Resize();
    // The room the gauge panel and the set-up panel below it take.
    QSize neededSize() const;
    // Closed and waiting to be released.
    bool isClosing() const { return closing_; }

    QString mode;
    frmGauge *gaugePanel = nullptr;
    // The test set-up panel while the program has one.
    QPointer<QWidget> frmTestData;

    static constexpr int kDesignWidth = 13590, kDesignHeight = 2355;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    GaugesEnv &env_;
    bool loading_ = false;
    bool closing_ = false;
};

} // namespace kv::gaugewin
