/*
 * Dialog that reads and changes the controller's network settings. On opening it installs the
 * link's NetworkAnswer and NetworkAck hooks and asks for port, IP and MAC. Every request or send
 * puts its id in waiting_ and restarts one single-shot timer. Answers reach the boxes and known_
 * through answered. An edited box, or the DHCP box, goes through send, which validates, asks the
 * operator and sends, keeping the value in sent_ until acknowledged moves it to known_. A timeout
 * drops whatever is still pending and warns. leave() undoes the hooks and flags once, from close
 * or from the destructor.
 */
#include "frmEthernetConfig.h"

#include "EthernetSettings.h"
#include "WinControls.h"

#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/Twips.h"
#include "mainapp/common/WindowPlacement.h"
#include "mainapp/common/WindowPos.h"
#include "mainapp/devicelink/DeviceLink.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace kv::controllerwin
{

namespace
{

// Setting ids are plain ints here, used as map keys and switch labels; they are cast back to
// CONFIG_ID when asked for or sent.
constexpr int kDhcp = int(NetSetting::Dhcp), kPort = int(NetSetting::Port),
              kIp = int(NetSetting::Ip), kMac = int(NetSetting::Mac);

// Any id other than DHCP, port or IP is named MAC.
QString settingName(int id)
{
    switch (id) {
    case kDhcp:
        return QStringLiteral("DHCP");
    case kPort:
        return QStringLiteral("Port");
    case kIp:
        return QStringLiteral("IP");
    default:
        return QStringLiteral("MAC");
    }
}

} // namespace

frmEthernetConfig::frmEthernetConfig(ControllerWinEnv env, QWidget *parent)
    : QDialog(parent), env_(std::move(env))
{
    setObjectName(QStringLiteral("frmEthernetConfig"));
    setWindowTitle(QStringLiteral("KVx Ethernet Configuration"));
    // Deleted after closing; closeEvent has already run leave(), so the destructor's call returns
    // at once.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kv::common::toPixels(5400), kv::common::toPixels(3690));
    setBackColour(this, QColor(0xF0, 0xF0, 0xFF));
    auto *g = new QGridLayout(this);
    g->setContentsMargins(6, 4, 6, 4);
    g->setVerticalSpacing(2);
    auto *text = makeLabel(
        this, "lblInfo",
        QStringLiteral("This Window is useful to change the KV1/KV3/KV5 Ethernet Configuration "
                       "(when available). It is recommended to change it from the Serial Port "
                       "instead that through the Ethernet Link, because once the data is "
                       "transmitted it will be applied, and if there is something wrong the "
                       "connection will be lost."));
    text->setWordWrap(true);
    // Height for the full text at the window width less the 6 + 6 pixel side margins.
    text->setMinimumHeight(text->heightForWidth(width() - 12));
    g->addWidget(text, 0, 0, 1, 3);
    txtIP = makeEdit(this, "txtIP");
    txtPort = makeEdit(this, "txtPort");
    txtMAC = makeEdit(this, "txtMAC");
    int row = 1;
    for (const auto &[caption, box] :
         {std::pair{"IP", txtIP}, std::pair{"Port", txtPort}, std::pair{"MAC", txtMAC}}) {
        g->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        g->addWidget(box, row++, 1, 1, 2);
    }
    chkDHCP = new QCheckBox(QStringLiteral("Use DHCP to get IP address"), this);
    chkDHCP->setObjectName(QStringLiteral("chkDHCP"));
    chkDHCP->setEnabled(false);
    g->addWidget(chkDHCP, row++, 0, 1, 3);
    lblStatus = makeLabel(this, "lblStatus", QString());
    lblStatus->setWordWrap(true);
    g->addWidget(lblStatus, row++, 0, 1, 3);
    cmdChannels = makeButton(this, "cmdChannels", QStringLiteral("Update Data"), 503);
    cmdAceptar = makeButton(this, "cmdAceptar", QStringLiteral("&OK"));
    g->addWidget(cmdChannels, row, 0);
    g->addWidget(cmdAceptar, row, 2);

    connect(cmdChannels, &QPushButton::clicked, this, &frmEthernetConfig::cmdChannels_Click);
    connect(cmdAceptar, &QPushButton::clicked, this, &QWidget::close);
    connect(chkDHCP, &QCheckBox::clicked, this, &frmEthernetConfig::chkDHCP_Click);
    // editingFinished also fires when a box loses focus; the left_ check stops a box that loses
    // focus during closing from sending.
    for (int id : {kPort, kIp, kMac})
        connect(boxOf(id), &QLineEdit::editingFinished, this, [this, id] {
            if (!left_)
                leaveBox(id);
        });
    tmrAnswer = new QTimer(this);
    tmrAnswer->setObjectName(QStringLiteral("tmrAnswer"));
    // Each awaitAnswer restarts the timer, so the kAnswerMs wait counts from the latest request
    // rather than the first.
    tmrAnswer->setSingleShot(true);
    tmrAnswer->setInterval(kAnswerMs);
    connect(tmrAnswer, &QTimer::timeout, this, &frmEthernetConfig::tmrAnswer_Timer);

    // The controller's answers come to this window while it is open.
    kv::devicelink::DeviceLinkHooks &h = env_.link.hooks;
    // The hooks capture this, so leave() must clear them before the window goes.
    h.NetworkAnswer = [this](std::uint8_t id, std::string_view value) { answered(id, value); };
    h.NetworkAck = [this](std::uint8_t id) { acknowledged(id); };
    if (!kv::common::LoadWindowPos(env_.app, this))
        kv::common::PlaceOnFirstShow(this);
    env_.link.state.windows.frmEthernetConfig_open = true;
    // Asks for the settings at once, after the open flag is set.
    cmdChannels_Click();
}

frmEthernetConfig::~frmEthernetConfig()
{
    leave();
}

// Null for DHCP, which has a check box instead, and for unknown ids.
QLineEdit *frmEthernetConfig::boxOf(int id) const
{
    switch (id) {
    case kPort:
        return txtPort;
    case kIp:
        return txtIP;
    case kMac:
        return txtMAC;
    default:
        return nullptr;
    }
}

void frmEthernetConfig::actualizar(std::int16_t ext_key, const QString &ext_data)
{
    // Ids with neither a box nor the check box return before known_, so they are never recorded.
    if (ext_key == kDhcp)
        chkDHCP->setChecked(ext_data.toInt() != 0);
    else if (QLineEdit *box = boxOf(ext_key))
        box->setText(ext_data);
    else
        return;
    known_[ext_key] = ext_data;
}

// Boxes and known values are cleared first, so an old value is neither shown nor used to skip a
// send. Without a chart nothing goes out, yet the ids still wait and the timer later reports them
// as unanswered.
void frmEthernetConfig::cmdChannels_Click()
{
    for (int id : {kPort, kIp, kMac}) {
        boxOf(id)->clear();
        known_.remove(id);
    }
    kv::chart::KVView38 *chart = env_.app.chart;
    for (int id : {kPort, kIp, kMac}) {
        if (chart)
            chart->EnquiryConfigData(static_cast<kv::chart::CONFIG_ID>(id));
        awaitAnswer(id);
    }
}

void frmEthernetConfig::awaitAnswer(int id)
{
    // waiting_ holds each id once, so asking twice needs only one answer.
    if (!waiting_.contains(id))
        waiting_ << id;
    env_.link.state.link.network_answer_waiting = true;
    lblStatus->setText(QStringLiteral("Waiting for the controller..."));
    tmrAnswer->start();
}

void frmEthernetConfig::answered(std::uint8_t id, std::string_view value)
{
    const QString text = NetAnswerText(id, value);
    // An answer that gives no text, or that no request waits for, is dropped. The link flag goes
    // false only with the last answer: with port, IP and MAC waiting, an IP answer leaves port and
    // MAC waiting and the flag true.
    if (text.isEmpty() || !waiting_.removeOne(id))
        return;
    actualizar(id, text);
    env_.link.state.link.network_answer_waiting = !waiting_.isEmpty();
    if (waiting_.isEmpty()) {
        tmrAnswer->stop();
        lblStatus->setText(QStringLiteral("Settings read from the controller."));
    }
}

void frmEthernetConfig::acknowledged(std::uint8_t id)
{
    // An acknowledgement counts only for an id with a sent value still waiting. That value becomes
    // known, so sending it again is skipped.
    if (!sent_.contains(id) || !waiting_.removeOne(id))
        return;
    known_[id] = sent_.take(id);
    env_.link.state.link.network_answer_waiting = !waiting_.isEmpty();
    if (waiting_.isEmpty())
        tmrAnswer->stop();
    lblStatus->setText(QStringLiteral("The controller took the new %1.").arg(settingName(id)));
}

void frmEthernetConfig::tmrAnswer_Timer()
{
    if (waiting_.isEmpty())
        return;
    QStringList names;
    for (int id : std::as_const(waiting_)) {
        names << settingName(id);
        // An unacknowledged sent value is dropped rather than taken as known, and a late
        // acknowledgement for it is then ignored.
        sent_.remove(id);
    }
    waiting_.clear();
    env_.link.state.link.network_answer_waiting = false;
    const QString message =
        QStringLiteral("The controller did not answer for: %1.").arg(names.join(QStringLiteral(", ")));
    lblStatus->setText(message);
    env_.dialogs.warning(message, windowTitle(), this);
}

void frmEthernetConfig::showKnown(int id)
{
    if (id == kDhcp) {
        // With no known DHCP value the empty text reads as 0, so the box is unchecked.
        chkDHCP->setChecked(known_.value(id).toInt() != 0);
        return;
    }
    if (known_.contains(id))
        boxOf(id)->setText(known_.value(id));
}

void frmEthernetConfig::send(int id, const QString &text)
{
    // Only a changed value goes out.
    if (known_.contains(id) && known_.value(id) == text)
        return;
    const std::optional<QString> value = NetValidated(id, text);
    if (!value) {
        env_.dialogs.warning(
            QStringLiteral("\"%1\" is not a valid %2 setting; nothing was sent.").arg(text, settingName(id)),
            windowTitle(), this);
        return;
    }
    // The validated value is compared again, both with the known value and with one already sent
    // and still waiting, so the same value does not go out twice while it waits.
    if ((known_.contains(id) && known_.value(id) == *value) || sent_.value(id) == *value)
        return;
    if (!env_.dialogs.question(QStringLiteral("Send %1 = %2 to the controller? It applies it at "
                                              "once; a wrong value can cut the connection.")
                                   .arg(settingName(id), *value),
                               windowTitle(), this)) {
        // Declined: the box goes back to the last known value.
        showKnown(id);
        return;
    }
    kv::chart::KVView38 *chart = env_.app.chart;
    // A result of 0 or less counts as not sent.
    if (!chart || chart->SendEthernetConfig(static_cast<kv::chart::CONFIG_ID>(id), *value) <= 0) {
        const QString message =
            QStringLiteral("The %1 setting could not be sent: the link is not open.").arg(settingName(id));
        lblStatus->setText(message);
        env_.dialogs.warning(message, windowTitle(), this);
        return;
    }
    // Recorded before waiting so that acknowledged can match it.
    sent_[id] = *value;
    awaitAnswer(id);
}

void frmEthernetConfig::leaveBox(int id)
{
    if (QLineEdit *box = boxOf(id))
        send(id, box->text());
}

void frmEthernetConfig::chkDHCP_Click()
{
    send(kDhcp, chkDHCP->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmEthernetConfig::keyPressEvent(QKeyEvent *event)
{
    // Escape goes through close(), so that closeEvent, and with it leave(), runs.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmEthernetConfig::closeEvent(QCloseEvent *event)
{
    leave();
    QDialog::closeEvent(event);
}

void frmEthernetConfig::leave()
{
    // Runs once, from closeEvent or the destructor, whichever comes first. It also stops the
    // timer, so no warning follows the close.
    if (left_)
        return;
    left_ = true;
    tmrAnswer->stop();
    kv::common::SaveWindowPos(env_.app, this);
    env_.link.state.windows.frmEthernetConfig_open = false;
    env_.link.state.link.network_answer_waiting = false;
    env_.link.hooks.NetworkAnswer = nullptr;
    env_.link.hooks.NetworkAck = nullptr;
}

} // namespace kv::controllerwin
