// The warning window: lists the channels at warning or alarm level, marks
// those at alarm level, sounds, and lets the operator clear the warnings.
#pragma once

#include "AlarmSound.h"
#include "GaugesEnv.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace kv::gaugewin
{

class frmAlarmWarning : public QDialog
{
public:
    explicit frmAlarmWarning(GaugesEnv &env, QWidget *parent = nullptr);
    ~frmAlarmWarning() override;

    // Rebuilds the list, sounds when asked to, shows the window.
    void actualizar();

    QLabel *Label1;
    QTableWidget *grd;
    QPushButton *cmdClear, *cmdAceptar, *cmdAudio;
    QCheckBox *chkAudio;
    QLabel *Picture1;
    AlarmSound sound;
    QString audiofile;

    static constexpr unsigned kAlarmColour = 0x0000FF; // red, BGR
    static constexpr unsigned kWarnColour = 0x60B0FF;  // orange, BGR

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void clearClicked();
    void changeAudio();
    void audioClicked();
    QString channelName(int code) const;

    GaugesEnv &env_;
    bool loading_ = false;
    bool placed_ = false; // a stored placement, or centred once
};

// The sound file played when none was chosen.
QString DefaultAudioFile();

} // namespace kv::gaugewin
