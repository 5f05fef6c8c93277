/*
 * Shows a small always-on-top tool window that follows the steps of a connection being set up. The
 * constructor builds a progress bar, a status line and a read-only log, and shows the log only
 * when `details` is set. Each accepted `Update` call writes the step's text, built by `line`, to
 * the status line and appends it to the log. While the window exists it keeps `frmConnecting_open`
 * set in the link's shared state. Item 8 turns the window red and closes it after a second, and
 * Escape closes it at once.
 */
#include "frmConnecting.h"

#include "DeviceLink.h"

#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/WindowPlacement.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kv::devicelink
{

namespace
{

constexpr int kTwipsPerPixel = 15;
// Integer division gives 4800 / 15 = 320 pixels wide, 1110 / 15 = 74 high without the log and 5340
// / 15 = 356 high with it.
constexpr int kWidth = 4800 / kTwipsPerPixel;
constexpr int kShortHeight = 1110 / kTwipsPerPixel;
constexpr int kTallHeight = 5340 / kTwipsPerPixel;
// With the bar's range of 0 to 1000, ten accepted steps of 100 fill it.
constexpr int kStep = 100;
constexpr int kCloseAfterMs = 1000;

} // namespace

frmConnecting::frmConnecting(kv::common::App &app, DeviceLink &link, bool details, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), app_(app), link_(link)
{
    setObjectName(QStringLiteral("frmConnecting"));
    setProperty("tag", QStringLiteral("469"));
    setWindowTitle(QStringLiteral("Connecting"));
    // Every close, whether from Escape or the timer after item 8, deletes the window, so the
    // destructor runs and clears the open flag.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    pgr = new QProgressBar(this);
    pgr->setObjectName(QStringLiteral("pgr"));
    pgr->setRange(0, 1000);
    pgr->setValue(0);
    pgr->setTextVisible(false);
    stat = new QStatusBar(this);
    stat->setObjectName(QStringLiteral("stat"));
    stat->setSizeGripEnabled(false);
    statText = new QLabel(stat);
    stat->addWidget(statText, 1);
    txtConnLog = new QPlainTextEdit(this);
    txtConnLog->setObjectName(QStringLiteral("txtConnLog"));
    txtConnLog->setReadOnly(true);
    txtConnLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(pgr);
    layout->addWidget(stat);
    layout->addWidget(txtConnLog, 1);
    txtConnLog->setVisible(details);
    kv::common::TranslateForm(app_, this);
    kv::common::SetDesignSize(this, {kWidth, details ? kTallHeight : kShortHeight}, true);
    kv::common::PlaceOnFirstShow(this);
    // Cleared again only in the destructor, so the flag tracks the widget's lifetime.
    link_.state.windows.frmConnecting_open = true;
    // Shows the current link status at once. Item 9 with empty text is not marked done, so later
    // status calls still get through.
    Update(9, {});
}

frmConnecting::~frmConnecting()
{
    link_.state.windows.frmConnecting_open = false;
}

QString frmConnecting::line(int item, const QString &text) const
{
    const kv::common::SettingsState &cfg = app_.cfg;
    const ControllerIdentity &id = link_.state.identity;
    switch (item) {
    case 0:
        return QStringLiteral("Device=KV") + QString::number(cfg.device_model);
    case 1:
        return QStringLiteral("FW type");
    case 2:
        return QStringLiteral("PID type=") + id.pid_i_label;
    case 3:
        return QStringLiteral("F0=");
    case 4:
        return QStringLiteral("XTAL Freq=") + kv::common::plainDouble(cfg.device_clock);
    case 5:
        return QStringLiteral("CHANNELS=") + id.device_channels;
    case 6:
        return QStringLiteral("FW VERSION=") + id.fw_version_text;
    case 7:
        return QStringLiteral("CONFIG=") + text;
    case 9:
        // Only link states 0, 1, 3 and 4 have a text. Any other state returns an empty string,
        // which still goes to the status line and the log as an empty line.
        switch (link_.state.link.link_state) {
        case 0:
            return QStringLiteral("STATUS = Disconnected");
        case 1:
            return QStringLiteral("STATUS = Connecting");
        case 3:
            return QStringLiteral("STATUS = Connected / Stop");
        case 4:
            return QStringLiteral("STATUS = Connected / Run");
        default:
            return {};
        }
    default:
        // Items with no case of their own, such as 10, show the caller's text unchanged.
        return text;
    }
}

void frmConnecting::Update(int item, const QString &text)
{
    // Indexes outside the 11 entries of `done_`, and items already done, are dropped and do not
    // move the bar.
    if (item < 0 || item >= int(done_.size()) || done_[item])
        return;
    // Items 7, 9 and 10 may come many times until one arrives with text exactly "OK". For example,
    // Update(7, "retry") twice logs two lines, Update(7, "OK") logs a third, and every later item
    // 7 is ignored. All other items are done after their first call.
    const bool repeatable = item == 7 || item == 9 || item == 10;
    if (!repeatable || text == QLatin1String("OK"))
        done_[item] = true;
    if (pgr->value() < pgr->maximum())
        pgr->setValue(pgr->value() + kStep);
    // Item 8 writes nothing to the log and ends the window one second later.
    if (item == 8) {
        statText->setText(QStringLiteral("CONFIG: MAX TRIES EXCEEDED"));
        pgr->hide();
        showTimeout();
        QTimer::singleShot(kCloseAfterMs, this, &QWidget::close);
        return;
    }
    const QString l = line(item, text);
    statText->setText(l);
    // Moving to the end first keeps the new line appended even after the user has clicked
    // elsewhere in the log.
    txtConnLog->moveCursor(QTextCursor::End);
    txtConnLog->insertPlainText(l + QStringLiteral("\r\n"));
}

void frmConnecting::showTimeout()
{
    // The Window role colours the form and the Base role colours the log's text area. Autofill is
    // needed so that the form itself paints its Window colour.
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(txtConnLog)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, Qt::red);
        p.setColor(QPalette::Base, Qt::red);
        w->setAutoFillBackground(true);
        w->setPalette(p);
    }
}

void frmConnecting::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kv::devicelink
