/*
 * Builds a framed panel of eight cells in two columns: seven checkable relay buttons, the Start
 * box in bit 6's cell, a fixed-height note line and a close button placed by twips. User actions
 * leave only through the std::function members, each called only when set. The Start box is
 * momentary: a left press turns it bright red, calls StartPressed and starts a 100 ms timer that
 * calls StartRepeat; release, focus loss, mouse ungrab or hiding the panel stop it and call
 * StartReleased once. The timer being active is the pressed state. ShowMask and LimpiarRelays
 * change button state without emitting clicks back.
 */
#include "RelayPanel.h"

#include "Twips.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kv::mainwindow
{

namespace
{

// chkRelay[6] is never assigned, so every loop over the eight bits skips this index.
constexpr int kStartBit = 6;
constexpr int kRepeatMs = 100;
// Bits in the panel's order, two columns.
constexpr int kOrder[] = {7, 6, 5, 4, 3, 2, 1, 0};
// A button's property: a switch of its relay waits.
constexpr const char *kWaits = "waits";

} // namespace

RelayPanel::RelayPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("fraRelay"));
    setFrameShape(QFrame::Box);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 2, 4, 4);
    auto *title = new QLabel(QStringLiteral("Relays Control"), this);
    title->setObjectName(QStringLiteral("lblRelayTitle"));
    title->setProperty("tag", QStringLiteral("471"));
    outer->addWidget(title);
    outer->setSpacing(2);
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(3);
    outer->addLayout(grid, 1);
    int cell = 0;
    for (const int bit : kOrder) {
        QWidget *w = nullptr;
        // The Start box is a frame, not a button, so its press and release come only through the
        // event filter.
        if (bit == kStartBit) {
            picStart = new QFrame(this);
            picStart->setObjectName(QStringLiteral("picStart"));
            picStart->setAutoFillBackground(true);
            picStart->setFocusPolicy(Qt::ClickFocus);
            lblStart = new QLabel(QStringLiteral("Start"), picStart);
            lblStart->setObjectName(QStringLiteral("lblStart"));
            lblStart->setAlignment(Qt::AlignCenter);
            auto *l = new QVBoxLayout(picStart);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(lblStart);
            // The label covers the frame and receives the clicks itself, so both are filtered.
            picStart->installEventFilter(this);
            lblStart->installEventFilter(this);
            setStartColour(false);
            w = picStart;
        } else {
            auto *b = new QPushButton(this);
            b->setObjectName(QStringLiteral("chkRelay_") + QString::number(bit));
            b->setCheckable(true);
            // With the context menu blocked, a right press is left to the event filter, which
            // turns it into RenameAsked.
            b->setContextMenuPolicy(Qt::PreventContextMenu);
            b->installEventFilter(this);
            // `clicked` comes only from the user, not from `setChecked`, so ShowMask updates do
            // not report back as relay clicks.
            connect(b, &QPushButton::clicked, this, [this, bit](bool down) {
                if (RelayClicked)
                    RelayClicked(bit, down);
            });
            chkRelay[bit] = b;
            w = b;
        }
        // Equal shares whatever each button's border asks: the buttons
        // never move as a relay starts or stops waiting.
        w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        grid->addWidget(w, cell / 2, cell % 2);
        grid->setRowStretch(cell / 2, 1);
        grid->setColumnStretch(cell % 2, 1);
        ++cell;
    }
    // The note sits in a line of its own that is always there: the buttons
    // never move under the pointer as it shows.
    auto *noteLine = new QWidget(this);
    noteLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    lblRelayWaiting = new QLabel(QStringLiteral("Waits for the table transfer to end"), noteLine);
    lblRelayWaiting->setObjectName(QStringLiteral("lblRelayWaiting"));
    lblRelayWaiting->setWordWrap(true);
    // Two line heights leave room for the wrapped note without resizing the panel.
    noteLine->setFixedHeight(2 * lblRelayWaiting->fontMetrics().lineSpacing());
    auto *noteLayout = new QVBoxLayout(noteLine);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->addWidget(lblRelayWaiting);
    lblRelayWaiting->hide();
    outer->addWidget(noteLine);
    cmdPIDConfigClose = new QPushButton(QStringLiteral("X"), this);
    cmdPIDConfigClose->setObjectName(QStringLiteral("cmdPIDConfigClose"));
    // The button is outside the layouts, so its position is absolute; only placeClose moves it,
    // and only sideways.
    cmdPIDConfigClose->setGeometry(0, 2, 18, 16);
    connect(cmdPIDConfigClose, &QPushButton::clicked, this, [this] {
        if (CloseClicked)
            CloseClicked();
    });
    picStartTimer = new QTimer(this);
    picStartTimer->setObjectName(QStringLiteral("picStartTimer"));
    picStartTimer->setInterval(kRepeatMs);
    connect(picStartTimer, &QTimer::timeout, this, [this] {
        if (StartRepeat)
            StartRepeat();
    });
    hide();
}

void RelayPanel::placeClose(int leftTwips)
{
    // Only x changes; y stays at the 2 pixels set at construction.
    cmdPIDConfigClose->move(toPixels(leftTwips), cmdPIDConfigClose->y());
    // Raised so the layout's widgets, added earlier, do not cover it.
    cmdPIDConfigClose->raise();
}

void RelayPanel::setCaptions(const std::array<QString, 8> &captions)
{
    // captions[6] labels the Start box; the other seven go on the relay buttons.
    for (int n = 0; n < 8; ++n) {
        if (n == kStartBit)
            lblStart->setText(captions[n]);
        else
            chkRelay[n]->setText(captions[n]);
    }
}

void RelayPanel::setStartColour(bool on)
{
    QPalette p = picStart->palette();
    // Bright red while on or pressed, dark red otherwise; the label gets the same palette so its
    // background matches.
    p.setColor(QPalette::Window, on ? QColor(255, 0, 0) : QColor(128, 0, 0));
    p.setColor(QPalette::WindowText, Qt::white);
    picStart->setPalette(p);
    lblStart->setPalette(p);
}

void RelayPanel::ShowMask(int mask, int waiting)
{
    for (int n = 0; n < 8; ++n) {
        const bool on = (mask >> n) & 1;
        if (n == kStartBit) {
            setStartColour(on);
            continue;
        }
        // Only a changed state is set, and `setChecked` emits no `clicked`, so no RelayClicked
        // follows.
        if (chkRelay[n]->isChecked() != on)
            chkRelay[n]->setChecked(on);
        // A bit waits when the two masks differ in it, e.g. mask 0b0001 and waiting 0b0011 mark
        // only bit 1.
        const bool waits = ((mask ^ waiting) >> n) & 1;
        // The property records the drawn state, so the style sheet is only replaced when it
        // changes.
        if (chkRelay[n]->property(kWaits).toBool() == waits)
            continue;
        chkRelay[n]->setProperty(kWaits, waits);
        chkRelay[n]->setStyleSheet(
            waits ? QStringLiteral("QPushButton { border: 2px dashed rgb(192, 128, 0); }"
                                   "QPushButton:checked { background-color: palette(mid); }")
                  : QString());
    }
    // The note shows whenever the two values differ in any bit.
    lblRelayWaiting->setVisible(mask != waiting);
}

void RelayPanel::LimpiarRelays()
{
    // Unchecking this way reports nothing through RelayClicked.
    for (int n = 0; n < 8; ++n)
        if (n != kStartBit)
            chkRelay[n]->setChecked(false);
}

void RelayPanel::release()
{
    // A release, focus loss, ungrab or hide with no press in progress does nothing, so
    // StartReleased fires once per press.
    if (!picStartTimer->isActive())
        return;
    setStartColour(false);
    picStartTimer->stop();
    if (StartReleased)
        StartReleased();
}

int RelayPanel::indexOf(const QObject *watched) const
{
    if (watched == picStart || watched == lblStart)
        return kStartBit;
    const auto it = std::find(chkRelay.begin(), chkRelay.end(), watched);
    // Because the array is indexed by bit, the position found is the relay's bit; -1 means a
    // watched object that is no relay control.
    return it == chkRelay.end() ? -1 : static_cast<int>(it - chkRelay.begin());
}

bool RelayPanel::eventFilter(QObject *watched, QEvent *event)
{
    const int index = indexOf(watched);
    if (index < 0)
        return QFrame::eventFilter(watched, event);
    // A right press on any relay control, Start included, is consumed: the button does not toggle
    // and Start is not pressed.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        if (RenameAsked)
            RenameAsked(index, static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    // Other events on relay buttons pass on, so they toggle and emit `clicked` as usual.
    if (index != kStartBit)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Taking focus makes a later focus loss end the press through FocusOut.
        picStart->setFocus(Qt::MouseFocusReason);
        setStartColour(true);
        if (StartPressed)
            StartPressed();
        picStartTimer->start();
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::FocusOut:
    case QEvent::UngrabMouse:
        // The momentary output never outlives the press.
        release();
        // FocusOut releases but is not consumed, so the frame still handles the focus change.
        return event->type() != QEvent::FocusOut;
    default:
        return QFrame::eventFilter(watched, event);
    }
}

void RelayPanel::hideEvent(QHideEvent *event)
{
    // A panel hidden mid-press ends the momentary output before it disappears.
    release();
    QFrame::hideEvent(event);
}

} // namespace kv::mainwindow
