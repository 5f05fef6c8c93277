// The sequencer window: the five-phase profile, the script and the CSV
// playback, one per tab; the tab shown when "run" is given decides the
// mode. The engine moves its progress dots, highlights the script line and
// shows the loop and channel labels while it is open.
#pragma once

#include <QWidget>

#include <array>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolBar;

namespace kv::automation
{

class PlaybackPicture;
class Sequencer;
struct SeqProfile;

class frmSequencer : public QWidget
{
public:
    frmSequencer(Sequencer &engine, QWidget *owner);
    ~frmSequencer() override;

    // Called by the engine.
    void ActualizaLinea(int fase, double tiempo, float max_t);
    void ActualizaBotones(bool estado_run);
    // The buttons the sequence's state allows: Run resumes a halted one.
    void ShowSequenceState();
    // A running sequence's script line or playback position.
    void ShowWhereItStands();
    void actualizar(int curr_order);
    void ClearHighlight();
    void UpdateLblLoop(int loop_val, bool visible_);
    void ShowChannel(int code, float value);
    void HideChannel();
    void ShowRamps();
    void ShowScript();
    // The loaded playback: its drawing, total time and frequency.
    void ShowPlayback();
    // The playback's elapsed time and the cursor over the drawing.
    void ShowPlaybackTime(double seconds);
    void HidePlaybackCursor();
    void Pause();
    void query_unload();

    // Commands.
    void Run();
    void Stop();
    void StoreProfileFields();
    // Why the profile cannot take `box`'s text where it sends it (empty
    // when it can): a value its parameters do not hold as written, or a
    // speed or ramp time that gives a ramp rate its key does not hold.
    QString ProfileRefusal(const QLineEdit *box) const;
    // A refused text is told, and the value the field held before the
    // entry comes back.
    void ProfileField_Validate(QLineEdit *box);
    // The first field holding a refused text is told as on leaving it:
    // true when there was one.
    bool ProfileRefused();
    // The profile's value of a speed, throttle or ramp time field.
    float &ProfileValue(const QLineEdit *box);
    void EditScript();
    void AskEditor();
    void OpenScript();
    void OpenCSV();
    void ToggleHelp();

    QString editor_path;
    bool cargando = false;
    bool file_modified = false;

    QToolBar *tool;
    QAction *tbRun, *tbPause, *tbStop, *tbRecord, *tbP, *tbMonitor;
    QPushButton *cmdRun, *cmdPause, *cmdStop;
    QFrame *fraHelp;
    QPlainTextEdit *txtHelp;
    QPushButton *cmdCloseHelp;
    QTabWidget *tabs;
    // Profile.
    QWidget *pic;
    QLineEdit *txtStart, *txtMax, *txtEnd, *txtThrottle_full, *txtThrottle_off, *txtOPR_time,
        *txtCLR_time;
    std::array<QLineEdit *, 5> txtTime;
    QCheckBox *chkStop;
    std::array<QLabel *, 2> lblRamp;
    // Script.
    QLineEdit *txtFile;
    QPushButton *cmdOpen, *cmdEdit, *cmdHelp;
    QTableWidget *grd;
    QLabel *lbletloop, *lblLoop, *lblch, *lblChannel;
    // Playback.
    QLineEdit *txtFileCSV, *txtOriginalFreq;
    QPushButton *cmdOpenCSV;
    PlaybackPicture *picSimulation;
    QLabel *lblSimulationTime, *lblTotalSim;
    std::array<QRadioButton *, 2> optSepparator;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Run resumes, Stop ends; Pause is off.
    void showPaused();
    QWidget *profileTab();
    QWidget *scriptTab();
    QWidget *playbackTab();
    void buildToolbar();
    void fill();
    // The profile fields whose entries are checked: speeds, throttles and
    // the two ramp times.
    std::array<QLineEdit *, 7> checkedFields() const;
    QString RampRefusal(const QLineEdit *box) const;
    float &ProfileValue(const QLineEdit *box, SeqProfile &p) const;
    // The open dialog for a file of `kind`, in the folder of `current` or
    // the operator's folder for that kind.
    QString openDialog(const QString &kind, const QString &current, const QString &filter);
    // F5, F8 and Esc; false for other keys.
    bool handleKey(int key);

    Sequencer &engine_;
    int highlighted_ = 0;
};

// The text editor for scripts: the setting `notepad`, unless it is empty or
// the original default, then $VISUAL, $EDITOR, xdg-open.
QString SequencerEditor(const QString &notepad);
// Starts the editor on `file` without a shell; false when it cannot start.
bool StartSequencerEditor(const QString &editor, const QString &file);

} // namespace kv::automation
