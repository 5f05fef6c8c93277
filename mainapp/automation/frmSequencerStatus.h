// The small topmost window that shows the sequencer's status text and loop
// counter while a sequence runs; any key in the program closes it and so
// stops the sequence. The step test shows its stability picture in it.
#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QTimer;

namespace kv::automation
{

class Sequencer;

// The step test's picture: the marker's offset from the target, -1..1 on
// each axis (0, 0 is the centre); green behind it while stable.
struct SeqStepPicture {
    bool visible = false;
    double x = 0, y = 0;
    bool stable = false;
};

class frmSequencerStatus : public QWidget
{
public:
    frmSequencerStatus(Sequencer &engine, QWidget *owner);
    ~frmSequencerStatus() override;

    void setStatus(const QString &text);
    void UpdateLblLoop(int loop_val, bool visible_);
    void showStepPicture(const SeqStepPicture &picture);
    SeqStepPicture stepPicture() const;
    // Keys close the window (the step test turns that off).
    void setKeysClose(bool on);
    // Closes without asking (the engine's stop).
    void unload();
    void tmrBlink_Timer();

    QLabel *lblSequencer, *lblKeysMessage, *lbletloop, *lblLoop;
    QWidget *picStep;
    QCheckBox *chkDisableSeq;
    QTimer *tmrBlink;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Makes a part appear or go and fits the window to it, its bottom-right
    // corner kept.
    void changeKeepingCorner(const std::function<void()> &change);

    Sequencer &engine_;
    bool cargando_ = true;
    bool keysClose_ = true;
    bool closing_ = false;
    bool placeAtOwnerCorner_ = false;
};

} // namespace kv::automation
