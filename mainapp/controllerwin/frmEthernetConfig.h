// The controller's own network settings (DHCP, TCP port, IP and MAC
// address): asked with the enquiry frames, shown as the controller answers,
// and changed one setting at a time. A changed value is checked and sent
// only after the operator confirms it, since the controller applies it at
// once; the controller's acknowledgement is awaited and a missing answer
// is reported.
#pragma once

#include "ControllerWinEnv.h"

#include <QDialog>
#include <QMap>

#include <cstdint>
#include <string_view>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kv::controllerwin
{

class frmEthernetConfig : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kAnswerMs = 2000;

    explicit frmEthernetConfig(ControllerWinEnv env, QWidget *parent = nullptr);
    ~frmEthernetConfig() override;

    // One setting answered by the controller.
    void actualizar(std::int16_t ext_key, const QString &ext_data);
    void cmdChannels_Click();
    void chkDHCP_Click();
    // The focus left the box of setting `id`.
    void leaveBox(int id);
    // The answer wait ran out.
    void tmrAnswer_Timer();

    QLineEdit *txtIP = nullptr, *txtPort = nullptr, *txtMAC = nullptr;
    QCheckBox *chkDHCP = nullptr;
    QPushButton *cmdChannels = nullptr, *cmdAceptar = nullptr;
    QLabel *lblStatus = nullptr;
    QTimer *tmrAnswer = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *boxOf(int id) const;
    void send(int id, const QString &text);
    void awaitAnswer(int id);
    void answered(std::uint8_t id, std::string_view value);
    void acknowledged(std::uint8_t id);
    void showKnown(int id);
    void leave();

    ControllerWinEnv env_;
    // The values the controller last answered or took, by id.
    QMap<int, QString> known_;
    // Sent values waiting for the controller's acknowledgement, by id.
    QMap<int, QString> sent_;
    // Ids waiting for an answer.
    QList<int> waiting_;
    bool left_ = false;
};

} // namespace kv::controllerwin
