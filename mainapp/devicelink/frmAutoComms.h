// Finds the port on which the controller answers: this machine and the
// network addresses first, then every present COM port, each opened in turn
// and given 2 s to identify itself (a COM port) or to answer the discovery
// (a network address). The first that answers becomes the controller link;
// when none answers, the link is left as it was.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace kv::common
{
class App;
}

namespace kv::devicelink
{

class DeviceLink;

struct AutoCommsHooks {
    std::function<void()> MainEnumComs;
    std::function<bool(int port, bool noMessage)> AbrirPuerto;
    std::function<void()> ClearComChecks;
    std::function<void(bool)> ActualizaImgConexion;
    // Where a controller on this machine answers discovery; "127.0.0.1"
    // (the controllers' own port) when empty or unset.
    std::function<QString()> LocalController;
};

class frmAutoComms : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kTicksPerCandidate = 20;
    // The network probe's extra second of waiting for the discovery reply.
    static constexpr int kNetworkExtraTicks = 10;

    frmAutoComms(kv::common::App &app, DeviceLink &link, AutoCommsHooks hooks,
                 QWidget *parent = nullptr);
    ~frmAutoComms() override;

    void StartDetection();
    void Timer1_Timer();

    QLabel *lblstatus = nullptr;
    std::vector<QLabel *> lblCOM; // element 0 unused
    QCheckBox *chkNoNetwork = nullptr;
    QPushButton *cmdAgain = nullptr, *cmdClose = nullptr;
    QTimer *Timer1 = nullptr;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The link before the search, put back when nothing answers.
    struct LinkBefore {
        QString remoteHost;
        bool open = false;
        std::int16_t port = 0;
    };
    void restoreLink();
    QString localController() const;

    void placeCandidate(int i, const QString &caption, const QString &tag);
    void probe();
    void success();
    void showCandidate(const QString &suffix, int colour, bool bold = false);
    bool networkTag(const QString &tag) const;
    QString networkPrefix() const;

    kv::common::App &app_;
    DeviceLink &link_;
    AutoCommsHooks hooks_;
    int count_ = 0;
    int index_ = 1;
    QLabel *current_ = nullptr;
    QString description_;
    bool done_ = false;
    int ticks_ = 0;
    bool loading_ = false;
    LinkBefore before_;
    bool settled_ = false; // found, or the link put back
};

} // namespace kv::devicelink
