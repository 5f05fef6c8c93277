/*
 * Shows the sequencer's status text, loop counter and step-test picture in a small topmost tool
 * window, and turns any key press in the program into stopping the sequence. The constructor
 * builds the parts and either restores the saved position or marks the window to be placed over
 * the owner's bottom-right corner on its first show. A one-second timer keeps raising the window
 * and blinks the key message. An application-wide event filter turns a key press into close(), and
 * closeEvent stops a running sequence. unload() is the engine's own route and does not stop
 * anything. The closing_ flag lets whichever of the two runs first do the saving and filter
 * removal, and makes the other return at once.
 */
#include "frmSequencerStatus.h"

#include "Sequencer.h"

#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/ToolWindowFocus.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/WindowPos.h"
#include "mainapp/devicelink/DeviceLink.h"
#include "platform/fonts/BundledFonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kv::automation
{

namespace
{

// The step test's target (a fixed square) and its stability marker.
class StepPicture : public QWidget
{
public:
    StepPicture() { setObjectName(QStringLiteral("picStep")); }
    SeqStepPicture picture;

protected:
    // The background is green while stable and black otherwise. The target square is half the
    // smaller side wide and centred. The marker's x and y, each -1..1, are scaled by half the
    // width and height, with y negated so that positive is up. Example at 160x160: half is 40, so
    // the square spans 40..120; x 0.5, y 0 puts the marker at (120, 80), on the square's right
    // edge, with radius 40/3, about 13.3.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor green(0, 0xFF, 0);
        p.fillRect(rect(), picture.stable ? green : QColor(Qt::black));
        const QPointF c = QRectF(rect()).center();
        const double half = std::min(width(), height()) / 4.0;
        p.setPen(QPen(QColor(0xC0, 0xFF, 0xC0), 2));
        p.drawRect(QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half)); // Shape1
        const QPointF at(c.x() + picture.x * width() / 2, c.y() - picture.y * height() / 2);
        // The marker's outline is the opposite of the background so it stays visible on green.
        p.setPen(QPen(picture.stable ? QColor(Qt::black) : green, 2));
        p.setBrush(green);
        p.drawEllipse(at, half / 3, half / 3); // cirStep
    }
};

// The tag property is set only when tag is nonzero.
QLabel *label(const char *name, const QString &text, int tag = 0)
{
    auto *l = new QLabel(text);
    l->setObjectName(QLatin1String(name));
    if (tag)
        l->setProperty("tag", tag);
    return l;
}

} // namespace

frmSequencerStatus::frmSequencerStatus(Sequencer &engine, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      engine_(engine)
{
    setObjectName(QStringLiteral("frmSequencerStatus"));
    kv::common::TakeFocusWhenShown(this);
    setWindowTitle(QStringLiteral("Sequencer Status"));
    // A close frees the window, so the engine must not keep using it after closeEvent or unload.
    setAttribute(Qt::WA_DeleteOnClose);
    lblSequencer = label("lblSequencer", QStringLiteral("-"));
    lblSequencer->setAlignment(Qt::AlignCenter);
    lblSequencer->setAutoFillBackground(true);
    lblSequencer->setStyleSheet(QStringLiteral("background:#000000; color:#00C000;"));
    QFont big(kv::fonts::BundledFamily(QStringLiteral("Arial")), 24, QFont::Bold);
    lblSequencer->setFont(big);
    lblSequencer->setMinimumSize(360, 60);
    lblKeysMessage = label("lblKeysMessage", QStringLiteral("(Press any key to stop the Sequencer)"));
    lblKeysMessage->setFont(QFont(kv::fonts::BundledFamily(QStringLiteral("Arial")), 14));
    lbletloop = label("lbletloop", QStringLiteral("Loop:"));
    lblLoop = label("lblLoop", QStringLiteral("0"));
    lblLoop->setFont(QFont(kv::fonts::BundledFamily(QStringLiteral("Arial")), 18, QFont::Bold));
    lbletloop->hide();
    lblLoop->hide();
    auto *pic = new StepPicture;
    picStep = pic;
    picStep->setFixedSize(160, 160);
    picStep->hide();
    chkDisableSeq = new QCheckBox(QStringLiteral("Do not display this message again"));
    chkDisableSeq->setObjectName(QStringLiteral("chkDisableSeq"));

    auto *loop = new QHBoxLayout;
    loop->addWidget(lbletloop);
    loop->addWidget(lblLoop);
    loop->addStretch();
    auto *v = new QVBoxLayout(this);
    v->addWidget(lblSequencer);
    v->addWidget(picStep, 0, Qt::AlignHCenter);
    v->addWidget(lblKeysMessage, 0, Qt::AlignHCenter);
    v->addLayout(loop);
    v->addWidget(chkDisableSeq);

    kv::common::App &app = engine_.app;
    kv::common::TranslateForm(app, this);
    // Placing is left to the first show, when the layout's size is known. It happens only when no
    // saved position was found and there is an owner.
    placeAtOwnerCorner_ = !kv::common::LoadWindowPos(app, this) && owner;
    // Checked means hide the status, stored as 0, and unchecked stores 1. Changes are ignored
    // while cargando_ is true, which lasts until the end of the constructor.
    connect(chkDisableSeq, &QCheckBox::toggled, this, [this](bool checked) {
        if (cargando_)
            return;
        engine_.app.cfg.show_seq_status = checked ? 0 : 1;
        engine_.storeSetting(QStringLiteral("ShowSequencerStatus"),
                             kv::common::plainInt(engine_.app.cfg.show_seq_status));
    });
    // The timer runs from the start because keysClose_ starts true; setKeysClose(false) stops it.
    tmrBlink = new QTimer(this);
    tmrBlink->setInterval(1000);
    connect(tmrBlink, &QTimer::timeout, this, [this] { tmrBlink_Timer(); });
    tmrBlink->start();
    // Any key pressed in the program while the window is shown.
    qApp->installEventFilter(this);
    cargando_ = false;
}

frmSequencerStatus::~frmSequencerStatus()
{
    qApp->removeEventFilter(this);
}

void frmSequencerStatus::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!placeAtOwnerCorner_)
        return;
    // Cleared first so later shows keep wherever the window was moved.
    placeAtOwnerCorner_ = false;
    // The frame's bottom-right corner on the main window's, on its screen,
    // above its status bar, whose panels show the sequencer's status too.
    const QWidget *owner = parentWidget()->window();
    // Clipped to the screen's available area so a main window that extends past the screen does
    // not push this one off it.
    QRect main = owner->frameGeometry().intersected(owner->screen()->availableGeometry());
    if (const auto *bar = owner->findChild<QStatusBar *>(); bar && bar->isVisible())
        main.setBottom(std::min(main.bottom(), bar->mapToGlobal(QPoint(0, 0)).y() - 1));
    adjustSize();
    const QSize frame = frameGeometry().size();
    // QRect's right and bottom are inclusive, hence the +1. With main.right() 1919 and a frame 400
    // wide, x is 1520 and the frame spans 1520..1919.
    move(main.right() + 1 - frame.width(), main.bottom() + 1 - frame.height());
}

void frmSequencerStatus::setStatus(const QString &text)
{
    lblSequencer->setText(text);
}

void frmSequencerStatus::UpdateLblLoop(int loop_val, bool visible_)
{
    lblLoop->setText(QString::number(loop_val));
    lblLoop->setVisible(visible_);
    lbletloop->setVisible(visible_);
}

// The picture is stored before any repaint. Visibility goes through changeKeepingCorner only when
// it differs, so repeated updates do not resize the window.
void frmSequencerStatus::showStepPicture(const SeqStepPicture &picture)
{
    static_cast<StepPicture *>(picStep)->picture = picture;
    if (picStep->isVisibleTo(this) != picture.visible)
        changeKeepingCorner([this, &picture] { picStep->setVisible(picture.visible); });
    picStep->update();
}

// The corner is read before the change and adjustSize runs after it. A hidden window is only
// resized, since its first show places it.
void frmSequencerStatus::changeKeepingCorner(const std::function<void()> &change)
{
    // Shown in a corner: it grows or shrinks towards the screen's middle.
    const QPoint corner = frameGeometry().bottomRight();
    change();
    adjustSize();
    if (!isVisible())
        return;
    const QSize after = frameGeometry().size();
    move(corner.x() + 1 - after.width(), corner.y() + 1 - after.height());
}

SeqStepPicture frmSequencerStatus::stepPicture() const
{
    return static_cast<const StepPicture *>(picStep)->picture;
}

// Without key closing, the message is hidden and stops blinking.
void frmSequencerStatus::setKeysClose(bool on)
{
    keysClose_ = on;
    changeKeepingCorner([this, on] { lblKeysMessage->setVisible(on); });
    if (on)
        tmrBlink->start();
    else
        tmrBlink->stop();
}

void frmSequencerStatus::tmrBlink_Timer()
{
    // Each tick raises the window and flips the message, so it blinks with a two-second period.
    activateWindow();
    lblKeysMessage->setVisible(lblKeysMessage->isHidden());
}

// Setting closing_ first makes a later closeEvent return without stopping the engine again.
void frmSequencerStatus::unload()
{
    if (closing_)
        return;
    closing_ = true;
    kv::common::SaveWindowPos(engine_.app, this);
    qApp->removeEventFilter(this);
    deleteLater();
    hide();
}

void frmSequencerStatus::closeEvent(QCloseEvent *event)
{
    // Always accepted, so the window always closes and is deleted.
    event->accept();
    if (closing_)
        return;
    // Stopping unloads this window: the stop sees it closing already.
    closing_ = true;
    kv::common::SaveWindowPos(engine_.app, this);
    qApp->removeEventFilter(this);
    // With no sequence running, only the position is saved.
    if (!engine_.seq_running())
        return;
    engine_.StopSequencer();
    // The sequence's stop is not the recording's.
    if (engine_.link.state.run.test_running && engine_.hooks.StatusComment)
        engine_.hooks.StatusComment(
            QStringLiteral("Sequencer stopped; the test is still recording until it is stopped"));
}

bool frmSequencerStatus::eventFilter(QObject *watched, QEvent *event)
{
    // Keys pass through untouched while key closing is off, the window is closing, or it is
    // hidden.
    if (event->type() != QEvent::KeyPress || !keysClose_ || closing_ || !isVisible())
        return false;
    // F5 is the program's start key elsewhere; here it stops the sequence
    // as every key does.
    const int key = static_cast<QKeyEvent *>(event)->key();
    const auto *to = qobject_cast<QWidget *>(watched);
    const bool here = to && (to == this || isAncestorOf(to));
    // Key 0 is Qt's unknown key. F5 aimed at another window keeps its usual meaning there. Any
    // other key, or F5 in this window, closes it and is consumed.
    if (key == 0 || (key == Qt::Key_F5 && !here))
        return false;
    close();
    return true;
}

} // namespace kv::automation
