/*
 * Searches for the controller's port. StartDetection records the link to put back, lays out one
 * label per candidate (network addresses, then COM ports) and calls probe(), which opens the
 * candidate at index_ and sends "S". Timer1_Timer ticks every 100 ms until that candidate answers
 * or its ticks run out, then calls success() or probes the next one. success() keeps the answering
 * link and accepts 3 s later; running past the last candidate calls restoreLink(). settled_ tells
 * done() and a new search whether the link is already kept or put back.
 */
#include "frmAutoComms.h"

#include "DeviceLink.h"
#include "SerialHelpers.h"

#include "mainapp/common/App.h"
#include "mainapp/common/TextContrast.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/WindowPlacement.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"
#include "chartcontrol/view/PainterCanvas.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace kv::devicelink
{

namespace
{

// Layout figures are in twips; dividing by kTwips gives pixels, so kWidth 5700 gives a dialog 380
// pixels wide.
constexpr int kTwips = 15;
constexpr int kWidth = 5700;
// The timer tick while probing: 20 ticks give a COM port 2 s, and the 30 ticks of a network
// address give it 3 s.
constexpr int kProbeMs = 100;
constexpr int kCloseMs = 3000;
constexpr int kGrey = 0x808080, kRed = 0x0000FF, kNearBlack = 0x000002, kGreen = 0x00C000;
const QString kSection = QStringLiteral("auto");
const QString kKey = QStringLiteral("not_network");

void paint(QLabel *label, int colour, bool bold)
{
    QPalette p = label->palette();
    // The wanted colour passes through LegibleOn against the label's background, so the text stays
    // readable.
    p.setColor(QPalette::WindowText,
               kv::common::LegibleOn(kv::chart::toQColor(colour), p.color(QPalette::Window)));
    label->setPalette(p);
    QFont f = label->font();
    f.setBold(bold);
    label->setFont(f);
}

} // namespace

frmAutoComms::frmAutoComms(kv::common::App &app, DeviceLink &link, AutoCommsHooks hooks,
                           QWidget *parent)
    : QDialog(parent), app_(app), link_(link), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("frmAutoComms"));
    setProperty("tag", QStringLiteral("372"));
    setWindowTitle(QStringLiteral("Automatic COM Port Detection"));
    lblstatus = new QLabel(QStringLiteral("..."), this);
    lblstatus->setObjectName(QStringLiteral("lblstatus"));
    lblstatus->setGeometry(120 / kTwips, 60 / kTwips, (kWidth - 240) / kTwips, 300 / kTwips);
    chkNoNetwork = new QCheckBox(QStringLiteral("Do not include Network Addresses"), this);
    chkNoNetwork->setObjectName(QStringLiteral("chkNoNetwork"));
    chkNoNetwork->setProperty("tag", QStringLiteral("492"));
    cmdAgain = new QPushButton(QStringLiteral("Again"), this);
    cmdAgain->setObjectName(QStringLiteral("cmdAgain"));
    cmdAgain->setProperty("tag", QStringLiteral("373"));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setProperty("tag", QStringLiteral("79"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    lblCOM.push_back(nullptr);
    // Label 1 exists, hidden, before TranslateForm is applied; the search places it and shows it.
    placeCandidate(1, QStringLiteral("COM1"), {});
    lblCOM[1]->hide();
    kv::common::TranslateForm(app_, this);

    // loading_ keeps the toggle handler from writing the setting back and restarting the search
    // while the stored value is applied.
    loading_ = true;
    chkNoNetwork->setChecked(app_.store.read(kv::common::kAppSettings, kSection, kKey,
                                             QStringLiteral("0")) == QLatin1String("1"));
    loading_ = false;
    connect(Timer1, &QTimer::timeout, this, &frmAutoComms::Timer1_Timer);
    connect(cmdAgain, &QPushButton::clicked, this, &frmAutoComms::StartDetection);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(chkNoNetwork, &QCheckBox::toggled, this, [this](bool on) {
        if (loading_)
            return;
        app_.store.write(kv::common::kAppSettings, kSection, kKey,
                         on ? QStringLiteral("1") : QStringLiteral("0"));
        StartDetection();
    });
    link_.state.windows.frmAutoComms_open = true;
    settled_ = true; // the link as it is now is the one to keep
    StartDetection();
    kv::common::PlaceOnFirstShow(this, kv::common::CentreOver::Screen);
}

frmAutoComms::~frmAutoComms()
{
    link_.state.windows.frmAutoComms_open = false;
}

void frmAutoComms::placeCandidate(int i, const QString &caption, const QString &tag)
{
    while (int(lblCOM.size()) <= i) {
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("lblCOM_") + QString::number(lblCOM.size()));
        lblCOM.push_back(l);
    }
    QLabel *l = lblCOM[i];
    l->setGeometry(240 / kTwips, (i * 300 + 400) / kTwips, (kWidth - 480) / kTwips, 285 / kTwips);
    l->setText(caption);
    l->setProperty("tag", tag);
    paint(l, kGrey, false);
    l->show();
}

bool frmAutoComms::networkTag(const QString &tag) const
{
    return tag.contains(QLatin1String("localhost")) || tag.contains(QLatin1Char('.'));
}

QString frmAutoComms::networkPrefix() const
{
    return app_.chart->Socket(0) == 1 ? QStringLiteral("UDP: ") : QStringLiteral("TCP: ");
}

void frmAutoComms::StartDetection()
{
    // Recorded only from a settled link, so pressing Again mid-search keeps the link from before
    // the first search, not the candidate being probed.
    if (settled_)
        before_ = {app_.chart->RemoteHost(), link_.state.link.port_open, app_.cfg.main_comm};
    settled_ = false;
    done_ = false;
    Timer1->stop();
    {
        // cargando is raised around the port enumeration hook, then restored to whatever it was.
        const bool was = app_.frmMain.cargando;
        app_.frmMain.cargando = true;
        kv::common::runHook(hooks_.MainEnumComs);
        app_.frmMain.cargando = was;
    }
    Timer1->setInterval(kProbeMs);
    lblstatus->setText(app_.lang_text(380));
    paint(lblstatus, 0, false);
    link_.state.link.link_state = 0;
    for (std::size_t i = 1; i < lblCOM.size(); ++i)
        lblCOM[i]->hide();
    int n = 0;
    kv::chart::KVView38 &chart = *app_.chart;
    // Network candidates appear only when they are not excluded and the chart's socket 0 is above
    // 0. The broadcast addresses come '|'-separated, with empty parts skipped.
    if (!chkNoNetwork->isChecked() && chart.Socket(0) > 0) {
        // This machine first: it answers at once when a controller runs here.
        const QStringList addresses =
            QStringList{localController()} +
            chart.EnumIPs(kv::chart::IP_INF_BROADCAST).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        for (const QString &a : addresses)
            placeCandidate(++n, networkPrefix() + a, a);
    }
    QStringList ports;
    EnumerarPuertos(ports, {});
    for (const QString &p : ports)
        placeCandidate(++n, p, QString::number(NumeroPuerto(p)));
    count_ = n;
    // Everything below the candidates follows their count: with 3 candidates, bottom is 4 × 300 +
    // 500 = 1700 twips, about 113 pixels.
    const int bottom = (n + 1) * 300 + 500;
    chkNoNetwork->setGeometry(240 / kTwips, bottom / kTwips, (kWidth - 480) / kTwips, 300 / kTwips);
    cmdAgain->setGeometry(240 / kTwips, (bottom + 420) / kTwips, 1500 / kTwips, 400 / kTwips);
    cmdClose->setGeometry((kWidth - 1740) / kTwips, (bottom + 420) / kTwips, 1500 / kTwips,
                          400 / kTwips);
    setFixedSize(kWidth / kTwips, (bottom + 1000) / kTwips);
    index_ = 1;
    probe();
}

void frmAutoComms::showCandidate(const QString &suffix, int colour, bool bold)
{
    current_->setText(description_ + QStringLiteral("   ") + suffix);
    paint(current_, colour, bold);
}

void frmAutoComms::probe()
{
    ticks_ = kTicksPerCandidate;
    kv::chart::KVView38 &chart = *app_.chart;
    // Past the last candidate nothing answered, so the failure is shown and the link restored.
    if (index_ > count_) {
        lblstatus->setText(app_.lang_text(374));
        paint(lblstatus, kRed, false);
        Timer1->stop();
        restoreLink();
        return;
    }
    current_ = lblCOM[index_];
    const QString tag = current_->property("tag").toString();
    bool opened = false;
    if (networkTag(tag)) {
        description_ = networkPrefix() + tag;
        showCandidate(app_.lang_text(375), kGrey);
        // The remote host is emptied so that Timer1_Timer can take a non-empty one as the
        // discovery's answer.
        chart.setRemoteHost(QString());
        opened = chart.Broadcast(tag) != 0;
        ticks_ += kNetworkExtraTicks;
    } else {
        description_ = QStringLiteral("COM") + tag;
        showCandidate(app_.lang_text(375), kGrey);
        // Without the AbrirPuerto hook, a COM port counts as not opened.
        opened = hooks_.AbrirPuerto && hooks_.AbrirPuerto(tag.toInt(), true);
    }
    // Reset before each probe, so only an answer to this candidate can set it to 0 or more.
    app_.cfg.firmware_ver = -1;
    if (opened) {
        showCandidate(app_.lang_text(376), kGrey);
        const auto by = link_.sentBy(Sender::Handshake);
        link_.SendLetters(QStringLiteral("S"));
    } else {
        showCandidate(app_.lang_text(377), kRed);
        // With no label to watch, the next tick moves straight on.
        current_ = nullptr;
    }
    Timer1->start(kProbeMs);
}

void frmAutoComms::Timer1_Timer()
{
    // The tick kCloseMs after success() closes the dialog as accepted.
    if (done_) {
        Timer1->stop();
        accept();
        return;
    }
    // A COM port counts only once the controller identified itself, a
    // network address only once its discovery was answered.
    bool answered = false;
    if (current_ != nullptr) {
        answered = networkTag(current_->property("tag").toString())
                       ? !app_.chart->RemoteHost().isEmpty()
                       : app_.cfg.firmware_ver >= 0;
    }
    // With 20 ticks, an unanswered COM port is given up on the 20th tick, 2 s after its probe.
    --ticks_;
    if (ticks_ > 0 && !answered)
        return;
    ++index_;
    // A candidate that failed to open is passed over without a "no answer" mark.
    if (current_ == nullptr) {
        probe();
    } else if (answered) {
        success();
    } else {
        showCandidate(app_.lang_text(379), kNearBlack);
        probe();
    }
}

void frmAutoComms::success()
{
    if (hooks_.ActualizaImgConexion)
        hooks_.ActualizaImgConexion(true);
    QString tag = current_->property("tag").toString();
    const bool network = networkTag(tag);
    if (network) {
        // Every network candidate that answered becomes the link, also "localhost".
        if (tag.contains(QLatin1Char('.')))
            tag = app_.chart->RemoteHost();
        current_->setProperty("tag", tag);
        if (hooks_.AbrirPuerto)
            hooks_.AbrirPuerto(0, true);
        description_ = networkPrefix() + tag;
    }
    showCandidate(app_.lang_text(172), kGreen, true);
    lblstatus->setText(app_.lang_text(378) + QLatin1Char(' ') + tag);
    paint(lblstatus, kGreen, true);
    Timer1->start(kCloseMs);
    // done_ makes the next tick accept, and settled_ keeps done() from restoring the old link.
    done_ = true;
    settled_ = true;
    // The kept port is 0 for a network link, else the COM number from the tag.
    app_.cfg.main_comm = network ? 0 : static_cast<std::int16_t>(tag.toInt());
}

QString frmAutoComms::localController() const
{
    const QString address = hooks_.LocalController ? hooks_.LocalController() : QString();
    return address.isEmpty() ? QStringLiteral("127.0.0.1") : address;
}

void frmAutoComms::restoreLink()
{
    kv::chart::KVView38 &chart = *app_.chart;
    // The probed port is closed and the host put back. The old COM port is reopened only if it was
    // open; otherwise the COM checks are cleared.
    chart.PortClose();
    link_.state.link.port_open = false;
    chart.setRemoteHost(before_.remoteHost);
    if (before_.open && hooks_.AbrirPuerto)
        hooks_.AbrirPuerto(before_.port, true);
    else
        kv::common::runHook(hooks_.ClearComChecks);
    app_.cfg.main_comm = before_.port;
    settled_ = true;
}

void frmAutoComms::done(int result)
{
    // Stopped first so that no tick fires while the dialog closes.
    Timer1->stop();
    // A search closed before anything answered found nothing either.
    if (!settled_)
        restoreLink();
    QDialog::done(result);
}

void frmAutoComms::keyPressEvent(QKeyEvent *event)
{
    // Escape goes through reject() and so through done(), which restores an unsettled link.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kv::devicelink
