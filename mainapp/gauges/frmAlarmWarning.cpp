/*
 * Warning window that lists the channels in the shared alarm table that are at warning or alarm
 * level, colours each value cell red or orange, and plays a wave file. actualizar is the entry
 * point: it rebuilds the grid, plays the sound when audio is on and either the window was hidden
 * or an alarm-level entry is listed, then shows the window. When no stored placement was found, it
 * centres the window the first time. The audio file and the on/off switch are read from the alarms
 * section of the settings at construction and written back whenever the operator changes them.
 * Clear closes the window, clears the warnings and reports through WarningPanelVisible.
 */
#include "frmAlarmWarning.h"

#include "BoxColours.h"

#include "chartcontrol/ChartTypes.h"
#include "chartcontrol/KVView38.h"
#include "mainapp/channels/ChannelKey.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/WindowPos.h"
#include "platform/Paths.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>

namespace kv::gaugewin
{

using kv::common::kAppSettings;

QString DefaultAudioFile()
{
    // chord.wav is looked up among the data files first; if it is not found, the path beside the
    // executable is returned without checking that the file exists.
    const std::string found = kv::platform::findDataFile("chord.wav");
    return !found.empty() ? QString::fromStdString(found)
                          : QString::fromStdString(kv::platform::executableDir()) +
                                QStringLiteral("/chord.wav");
}

frmAlarmWarning::frmAlarmWarning(GaugesEnv &env, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      env_(env)
{
    setObjectName(QStringLiteral("frmAlarmWarning"));
    setWindowTitle(QStringLiteral("Warning Alert"));
    kv::common::setTag(this, QStringLiteral("464"));
    Label1 = new QLabel(QStringLiteral("Next Channels have values out of their allowed range:"));
    Label1->setObjectName(QStringLiteral("Label1"));
    kv::common::setTag(Label1, QStringLiteral("488"));
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setPointSize(12);
    Label1->setFont(bold);
    Picture1 = new QLabel;
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32));
    grd = new QTableWidget(0, 3);
    grd->setObjectName(QStringLiteral("grd"));
    grd->verticalHeader()->hide();
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd->setColumnWidth(1, 200); // 3000 twips
    cmdClear = new QPushButton(QStringLiteral("Clear"));
    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    cmdClear->setStyleSheet(QStringLiteral("background-color: #ff8080"));
    cmdAceptar = new QPushButton(QStringLiteral("Ok"));
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    kv::common::setTag(cmdAceptar, QStringLiteral("79"));
    cmdAceptar->setStyleSheet(QStringLiteral("background-color: #80ff80"));
    // Pressing Enter in the dialog presses Ok, which only closes the window; the warnings stay
    // until Clear is pressed.
    cmdAceptar->setDefault(true);
    chkAudio = new QCheckBox(QStringLiteral("Audio ON"));
    chkAudio->setObjectName(QStringLiteral("chkAudio"));
    kv::common::setTag(chkAudio, QStringLiteral("489"));
    cmdAudio = new QPushButton(QStringLiteral("Change"));
    cmdAudio->setObjectName(QStringLiteral("cmdAudio"));
    kv::common::setTag(cmdAudio, QStringLiteral("491"));

    auto *g = new QGridLayout(this);
    g->addWidget(Picture1, 0, 0);
    g->addWidget(Label1, 0, 1, 1, 3);
    g->addWidget(grd, 1, 0, 1, 4);
    g->addWidget(chkAudio, 2, 0, 1, 2);
    g->addWidget(cmdAudio, 2, 2);
    g->addWidget(cmdClear, 3, 2);
    g->addWidget(cmdAceptar, 3, 3);
    resize(420, 300);

    connect(cmdClear, &QPushButton::clicked, this, [this] { clearClicked(); });
    connect(cmdAceptar, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdAudio, &QPushButton::clicked, this, [this] { changeAudio(); });
    connect(chkAudio, &QCheckBox::clicked, this, [this] { audioClicked(); });

    kv::common::TranslateForm(env_.app, this);
    // placed_ is true when a stored position was applied; actualizar centres the window only while
    // it is false.
    placed_ = kv::common::LoadWindowPos(env_.app, this);
    loading_ = true;
    audiofile = env_.app.store.read(kAppSettings, kAlarmsSection, QStringLiteral("audiofile"),
                                    DefaultAudioFile());
    // audio_on defaults to "1", so sound stays on unless the stored text reads as zero.
    chkAudio->setChecked(kv::common::readInteger(env_.app.store.read(kAppSettings, kAlarmsSection,
                                                                     QStringLiteral("audio_on"),
                                                                     QStringLiteral("1"))) != 0);
    loading_ = false;
}

frmAlarmWarning::~frmAlarmWarning() = default;

QString frmAlarmWarning::channelName(int code) const
{
    // Without a chart the name cell stays empty and only the key label identifies the channel.
    if (!env_.app.chart)
        return {};
    // FindGch returns a negative row for a code with no channel, which also gives an empty name.
    const std::int16_t row = env_.app.chart->FindGch(std::int16_t(code));
    return row >= 0 ? env_.app.chart->gch(row, kv::chart::chname).toString() : QString();
}

void frmAlarmWarning::actualizar()
{
    // Updates are suspended while the rows are rebuilt, so the grid repaints once rather than once
    // per row.
    grd->setUpdatesEnabled(false);
    grd->setRowCount(0);
    using kv::channels::langText;
    grd->setHorizontalHeaderLabels({langText(env_.app, 185, QStringLiteral("Channel")),
                                    langText(env_.app, 14, QStringLiteral("Name")),
                                    langText(env_.app, 212, QStringLiteral("Value"))});
    bool alarmListed = false;
    for (const AlarmEntry &e : env_.alarms.alarm_table) {
        // The table ends at the first entry with code 0; nothing after it is read.
        if (e.code == 0)
            break;
        // An entry at alarm level is listed too, its warning level set or not.
        if (e.warn_state == 0 && e.alarm_state == 0)
            continue;
        const int row = grd->rowCount();
        grd->insertRow(row);
        // Only the code's low byte indexes the live values; for example, code 0x141 reads slot
        // 0x41.
        const float v = env_.link.state.live.ch_value[std::size_t(e.code) & 0xFF];
        grd->setItem(row, 0, new QTableWidgetItem(kv::channels::keyLabel(e.code)));
        grd->setItem(row, 1, new QTableWidgetItem(channelName(e.code)));
        // Black on the cell's colour reads on both.
        auto *value = new QTableWidgetItem(kv::common::paddedSingle(v));
        // The alarm colour wins when an entry has both its warning and its alarm state set.
        value->setBackground(QBrush(bgrColour(e.alarm_state != 0 ? kAlarmColour : kWarnColour)));
        value->setForeground(QBrush(Qt::black));
        grd->setItem(row, 2, value);
        alarmListed = alarmListed || e.alarm_state != 0;
    }
    grd->setUpdatesEnabled(true);
    // Sound plays when the window is about to appear, or on any refresh that lists an alarm-level
    // entry; a refresh of a window already shown that lists only warnings stays silent.
    if (chkAudio->isChecked() && (!isVisible() || alarmListed))
        sound.play(audiofile);
    if (!isVisible()) {
        if (!placed_) {
            // placed_ is set before the screen check, so the window is never centred more than
            // once, even when there is no primary screen.
            placed_ = true;
            if (const QScreen *screen = QGuiApplication::primaryScreen())
                move(screen->availableGeometry().center() - rect().center());
        }
        show();
    }
}

void frmAlarmWarning::clearClicked()
{
    // The window closes first, then the warning table is cleared and the host is told to hide its
    // warning marker.
    close();
    env_.alarms.ClearWarnings();
    if (env_.hooks.WarningPanelVisible)
        env_.hooks.WarningPanelVisible(false);
}

void frmAlarmWarning::changeAudio()
{
    const QString path =
        env_.dialogs.getOpenFileName(this, QStringLiteral("Please Choose a Wav File"), audiofile,
                                     QStringLiteral("Wav Files (*.wav);;All Files (*)"));
    // A cancelled file dialog returns an empty path, which leaves both the setting and the current
    // file unchanged.
    if (path.isEmpty())
        return;
    audiofile = path;
    // The new path is written to the store at once, not when the window closes.
    env_.app.store.write(kAppSettings, kAlarmsSection, QStringLiteral("audiofile"), path);
    // When audio is on, the newly chosen file plays straight away as a preview.
    if (chkAudio->isChecked())
        sound.play(audiofile);
}

void frmAlarmWarning::audioClicked()
{
    if (loading_)
        return;
    // The value is stored as "1" or "0", the same text the constructor reads back.
    env_.app.store.write(kAppSettings, kAlarmsSection, QStringLiteral("audio_on"),
                         chkAudio->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmAlarmWarning::keyPressEvent(QKeyEvent *event)
{
    // Escape goes through close rather than QDialog's reject, which only hides the dialog, so
    // closeEvent runs and saves the position.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmAlarmWarning::closeEvent(QCloseEvent *event)
{
    kv::common::SaveWindowPos(env_.app, this);
    QDialog::closeEvent(event);
}

} // namespace kv::gaugewin
