// The relay panel of the main window: seven latching buttons, the momentary
// Start box, and the "X" that hides the panel. It only shows and reports;
// the relay rules live in the device link's Relays.
#pragma once

#include <QFrame>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace kv::mainwindow
{

class RelayPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kWidthTwips = 2400;
    static constexpr int kHeightTwips = 2100;

    explicit RelayPanel(QWidget *parent = nullptr);

    std::function<void(int bit, bool on)> RelayClicked;
    std::function<void()> StartPressed, StartReleased, StartRepeat, CloseClicked;
    // The right mouse button went down on a relay's button (6: the Start
    // box or its label), at a global position.
    std::function<void(int index, const QPoint &at)> RenameAsked;

    // The mask in force and the one waiting for a table transfer's end: the
    // buttons show the mask in force, each one whose switch waits marked
    // (its "waits" property), and a line says what they wait for.
    void ShowMask(int mask, int waiting);
    // Unchecks the latching buttons; the Start box stays as it is.
    void LimpiarRelays();
    void setCaptions(const std::array<QString, 8> &captions);
    // The "X" button's left edge within the panel, twips.
    void placeClose(int leftTwips);

    std::array<QPushButton *, 8> chkRelay{}; // element 6 is the Start box
    QFrame *picStart = nullptr;
    QLabel *lblStart = nullptr;
    QLabel *lblRelayWaiting = nullptr;
    QPushButton *cmdPIDConfigClose = nullptr;
    QTimer *picStartTimer = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The relay a button or the Start box shows, -1 for anything else.
    int indexOf(const QObject *watched) const;
    void setStartColour(bool on);
    void release();
};

} // namespace kv::mainwindow
