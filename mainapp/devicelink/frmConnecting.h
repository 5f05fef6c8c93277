// The small topmost window that follows a connection being set up: the
// latest step in its status line, every step in its log, a progress bar.
#pragma once

#include <QWidget>

#include <array>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QStatusBar;

namespace kv::common
{
class App;
}

namespace kv::devicelink
{

class DeviceLink;

class frmConnecting : public QWidget
{
    Q_OBJECT
public:
    // `details`: the log box shows as well.
    frmConnecting(kv::common::App &app, DeviceLink &link, bool details, QWidget *parent = nullptr);
    ~frmConnecting() override;

    // One step of the connection (items 0 to 10).
    void Update(int item, const QString &text);
    // The window and its log turn red.
    void showTimeout();

    QProgressBar *pgr = nullptr;
    QStatusBar *stat = nullptr;
    QLabel *statText = nullptr;
    QPlainTextEdit *txtConnLog = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString line(int item, const QString &text) const;

    kv::common::App &app_;
    DeviceLink &link_;
    std::array<bool, 11> done_{};
};

} // namespace kv::devicelink
