// The alarm editor and the warning window.
#include "GaugesFixture.h"

#include "mainapp/gauges/frmAlarmWarning.h"
#include "mainapp/gauges/frmAlarms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <limits>

namespace kv::gaugewin::test
{
namespace
{

class AlarmWindowsTest : public GaugesTest
{
protected:
    // Every change the gauges make to the warning panel's visibility lands in panelVisible, so the
    // tests can read whether the panel was shown or hidden.
    AlarmWindowsTest()
    {
        gw.env.hooks.WarningPanelVisible = [this](bool v) { panelVisible = v; };
    }
    // Fetches the warning window from the gauges and swaps its sound for a counter: with no sound
    // device reported, each sound the window makes counts as one beep and nothing is played.
    frmAlarmWarning &warning()
    {
        frmAlarmWarning &w = *gw.WarningActualizar();
        w.sound.deviceAvailable = [] { return false; };
        w.sound.beep = [this] { ++beeps; };
        return w;
    }
    int beeps = 0;
    bool panelVisible = false;
};

TEST_F(AlarmWindowsTest, WarningWindowListsWarningsAndMarksAlarms)
{
    store("alarms", "audio_on", "0");
    Alarms &a = gw.env.alarms;
    // The braces follow AlarmEntry's order as these tests use it: code, then the warning's
    // direction, limit, action and state, then the same four for the alarm level. A state of -1
    // marks a tripped level, so 'A' has both levels tripped and 'B' only its warning.
    a.alarm_table[0] = {'A', 1, 500, 0, -1, 1, 800, 0, -1};
    a.alarm_table[1] = {'B', 1, 90, 0, -1, 0, 0, 0, 0};
    a.alarm_table[2] = {'I', 0, 0, 0, 0, 1, 10, 0, -1}; // an alarm level without a warning
    // With both states at 0, 'J' is not listed, so the window has three rows: A, B and I.
    a.alarm_table[3] = {'J', 1, 5, 0, 0, 1, 10, 0, 0};  // nothing tripped
    link.state.live.ch_value['A'] = 850;
    link.state.live.ch_value['B'] = 95.5f;
    frmAlarmWarning &w = warning();
    w.actualizar();
    ASSERT_EQ(w.grd->rowCount(), 3);
    EXPECT_EQ(w.grd->item(0, 0)->text(), "A");
    // The names come from the fixture's channel table: 'A' is code 65 (Exhaust), 'B' is 66 (Water)
    // and 'I' is 73 (Load Cell).
    EXPECT_EQ(w.grd->item(0, 1)->text(), "Exhaust");
    EXPECT_EQ(w.grd->item(0, 2)->text(), " 850");
    // The value's cell takes the level's colour; its text reads on it.
    EXPECT_EQ(w.grd->item(0, 2)->background().color(), QColor(255, 0, 0));
    EXPECT_EQ(w.grd->item(1, 1)->text(), "Water");
    EXPECT_EQ(w.grd->item(1, 2)->background().color(), QColor(255, 176, 96));
    EXPECT_EQ(w.grd->item(2, 1)->text(), "Load Cell");
    EXPECT_EQ(w.grd->item(2, 2)->background().color(), QColor(255, 0, 0));
    // 4.5 is the WCAG minimum contrast ratio for normal text.
    for (int row = 0; row < 3; ++row)
        EXPECT_GE(contrast(w.grd->item(row, 2)->foreground().color(),
                           w.grd->item(row, 2)->background().color()),
                  4.5);
    EXPECT_TRUE(cutLabels(&w).isEmpty()) << cutLabels(&w).join('|').toStdString();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(beeps, 0) << "audio off";
    snapshot(&w, "warning");

    // Clear hides the panel and resets only the warning states; the alarm level of 'A' stays at
    // -1.
    w.cmdClear->click();
    EXPECT_FALSE(panelVisible);
    EXPECT_EQ(a.alarm_table[0].warn_state, 0);
    EXPECT_EQ(a.alarm_table[0].alarm_state, -1) << "only warnings are cleared";
}

TEST_F(AlarmWindowsTest, SoundFallsBackToTheBeepWithoutASoundDevice)
{
    frmAlarmWarning &w = warning();
    // With no device the window beeps and plays nothing.
    EXPECT_EQ(w.sound.play(w.audiofile), AlarmSound::Played::Beep);
    EXPECT_EQ(beeps, 1);
    w.sound.deviceAvailable = [] { return true; };
    // Even with a device, a missing file falls back to the beep.
    EXPECT_EQ(w.sound.play(QStringLiteral("/no/such.wav")), AlarmSound::Played::Beep);
    EXPECT_TRUE(w.audiofile.endsWith("chord.wav"));
    EXPECT_TRUE(QFileInfo(DefaultAudioFile()).isFile()) << "chord.wav lies beside the program";
}

// Tells whether the Qt multimedia library is mapped into this process, by searching the Linux
// process's memory map for its name.
bool MultimediaLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
}

// The test program links the gauges as the program does.
TEST(AlarmSoundModule, TheMultimediaLibrariesLoadOnlyForTheFirstSound)
{
    // readelf -d lists the libraries the test program names as NEEDED. The program must name some,
    // but none of them may be a multimedia library.
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(readelf.waitForFinished());
    const QByteArray dynamic = readelf.readAllStandardOutput();
    ASSERT_TRUE(dynamic.contains("NEEDED"));
    EXPECT_FALSE(dynamic.contains("Multimedia"));

    // A default AlarmSound with only its beep replaced. The missing file still ends in a beep, but
    // the multimedia library must be loaded by the end of this first sound.
    AlarmSound sound;
    int beeps = 0;
    sound.beep = [&beeps] { ++beeps; };
    EXPECT_EQ(sound.play(QStringLiteral("/no/such.wav")), AlarmSound::Played::Beep);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(MultimediaLoaded()) << "the sound module is found beside the program";
}

TEST_F(AlarmWindowsTest, SoundRepeatsOnlyWhileAnAlarmIsListed)
{
    Alarms &a = gw.env.alarms;
    // Only the warning has tripped; there is no alarm level.
    a.alarm_table[0] = {'A', 1, 500, 0, -1, 0, 0, 0, 0};
    frmAlarmWarning &w = warning();
    // Audio is on and the window is hidden, so the next refresh shows it and sounds once.
    w.chkAudio->setChecked(true);
    w.hide();
    w.actualizar();
    EXPECT_EQ(beeps, 1) << "first shown";
    w.actualizar();
    EXPECT_EQ(beeps, 1) << "only warnings: once";
    // With an alarm level tripped, every refresh sounds again: one beep at first showing plus two
    // more gives 3.
    a.alarm_table[0].alarm_state = -1;
    w.actualizar();
    w.actualizar();
    EXPECT_EQ(beeps, 3);
}

TEST_F(AlarmWindowsTest, CheckAlarmsBringsUpAndHidesTheWarnings)
{
    store("alarms", "alarm_enabled", "1");
    store("alarms", "auto_clear", "1");
    // Fields in order: channel, name, warning direction, limit and action, then the alarm level's
    // direction, limit and action. Here the warning trips above 500 and the alarm level is off.
    store("alarms", "alarm1", "A,Exhaust,Higher,500,0-Message Only,Higher,0,,,");
    gw.env.alarms.LoadAlarms(app.store);
    link.state.live.ch_value['A'] = 600;
    gw.CheckAlarms();
    EXPECT_TRUE(panelVisible);
    ASSERT_NE(gw.warningWindow(), nullptr);
    EXPECT_EQ(gw.warningWindow()->grd->rowCount(), 1);
    // With auto_clear set, the warning follows the value. At 400 nothing is tripped, so the panel
    // hides and the window is gone.
    link.state.live.ch_value['A'] = 400;
    gw.CheckAlarms();
    EXPECT_FALSE(panelVisible);
    EXPECT_EQ(gw.warningWindow(), nullptr);
}

class AlarmEditorTest : public AlarmWindowsTest
{
protected:
    frmAlarms &editor() { return *gw.ShowAlarms(); }
    // The settings key of line n, e.g. alarm3.
    QString line(int n) { return stored("alarms", QStringLiteral("alarm%1").arg(n)); }
};

TEST_F(AlarmEditorTest, LoadsRowsAndSavesThemRenumbered)
{
    for (int i = 1; i <= 12; ++i)
        store(
            "alarms", QStringLiteral("alarm%1").arg(i),
            QStringLiteral("A,Exhaust,Higher,%1,3-Fan 1 Relay ON,Lower,1,0-Message Only,,").arg(i));
    frmAlarms &e = editor();
    // Lines alarm11 and alarm12 are ignored: the editor takes at most ten.
    EXPECT_EQ(e.alarmRows(), 10) << "ten lines are read";
    answer = QMessageBox::Yes;
    // The last column deletes a row. With the answer Yes the row holding limit 2 goes after one
    // question, leaving nine rows.
    e.gridClicked(1, frmAlarms::kCols - 1);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(e.alarmRows(), 9);
    e.grd->item(2, 1)->setText({}); // no channel: not saved
    e.cmdAceptar->click();
    EXPECT_EQ(line(1), "A,Exhaust,Higher,1,3-Fan 1 Relay ON,Lower,1,0-Message Only,,");
    EXPECT_EQ(line(2), "A,Exhaust,Higher,3,3-Fan 1 Relay ON,Lower,1,0-Message Only,,");
    EXPECT_TRUE(line(9).isEmpty());
    EXPECT_TRUE(line(11).isEmpty()) << "leftovers of a longer list go";
    EXPECT_TRUE(line(12).isEmpty());
    // OK reloads the table from the saved lines: entry 1 holds limit 3, and entry 8 is empty
    // because only eight lines exist.
    EXPECT_FLOAT_EQ(gw.env.alarms.alarm_table[1].warn_limit, 3) << "reloaded";
    EXPECT_EQ(gw.env.alarms.alarm_table[8].code, 0);
}

TEST_F(AlarmEditorTest, AddRowKeepsToTenRowsAndEmptyRowsGoWithoutAQuestion)
{
    frmAlarms &e = editor();
    EXPECT_EQ(e.alarmRows(), 0);
    for (int i = 0; i < 12; ++i)
        e.gridClicked(e.grd->rowCount() - 1, 3);
    EXPECT_EQ(e.alarmRows(), 10);
    // The window holds every row and column without scrolling.
    const QRect view = e.grd->viewport()->rect();
    EXPECT_TRUE(view.contains(e.grd->visualItemRect(e.grd->item(e.grd->rowCount() - 1, 0))));
    EXPECT_TRUE(view.contains(e.grd->visualItemRect(e.grd->item(0, frmAlarms::kCols - 1))));
    // Row 0 has no channel, so it is deleted without a question.
    e.gridClicked(0, frmAlarms::kCols - 1);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(e.alarmRows(), 9);
    snapshot(&e, "editor");
}

TEST_F(AlarmEditorTest, ChoicesFillTheCellsAndSwitchesAreSavedAtOnce)
{
    frmAlarms &e = editor();
    // Row 0 is the add row of the empty editor; clicking it creates the first alarm row.
    e.gridClicked(0, 1);
    e.grd->setCurrentCell(0, 1);
    const int exhaust = e.cmbChannel->findText("A-Exhaust");
    ASSERT_GE(exhaust, 0);
    e.cmbChannel->setCurrentIndex(exhaust);
    // setCurrentIndex alone does not emit activated, so the test emits it as a user's choice
    // would. Combo entries read key-name; the chosen one fills the key and name cells of the
    // current row.
    emit e.cmbChannel->activated(exhaust);
    EXPECT_EQ(e.grd->item(0, 1)->text(), "A");
    EXPECT_EQ(e.grd->item(0, 2)->text(), "Exhaust");
    e.grd->setCurrentCell(0, 5);
    e.cmbAction->setCurrentIndex(2);
    emit e.cmbAction->activated(2);
    EXPECT_EQ(e.grd->item(0, 5)->text(), "2-Throttle 0%");

    // The auto-clear switch writes to the alarms and to the settings at once, without OK.
    e.chkAutoClear->click();
    EXPECT_EQ(gw.env.alarms.auto_clear, 1);
    EXPECT_EQ(stored("alarms", "auto_clear"), "1");
    e.close();
    EXPECT_TRUE(line(1).isEmpty()) << "closing drops the grid edits";
}

TEST_F(AlarmEditorTest, OkRemovesEveryLineLeftFromALongerList)
{
    for (int i = 1; i <= 40; ++i)
        store("alarms", QStringLiteral("alarm%1").arg(i),
              "A,Exhaust,Higher,1,0-Message Only,,,,,");
    store("alarms", "alarm500", "B,Water,Higher,1,0-Message Only,,,,,");
    store("alarms", "alarm_enabled", "1");
    store("alarms", "alarmx", "kept");
    frmAlarms &e = editor();
    e.grd->item(3, 1)->setText({});
    e.cmdAceptar->click();
    EXPECT_FALSE(line(9).isEmpty());
    // Every numbered alarm line past those saved goes, even one far beyond the gap, such as
    // alarm500; keys without a number, such as alarm_enabled and alarmx, stay.
    for (int n : {10, 11, 40, 500})
        EXPECT_TRUE(line(n).isEmpty()) << n;
    EXPECT_EQ(stored("alarms", "alarm_enabled"), "1");
    EXPECT_EQ(stored("alarms", "alarmx"), "kept");
}

TEST(AlarmLineNumberTest, OnlyAlarmAndDigits)
{
    const struct {
        const char *key;
        std::int64_t number;
    } cases[] = {{"alarm1", 1},          {"ALARM12", 12},  {"alarm007", 7},
                 {"alarm", -1},          {"alarm_enabled", -1}, {"alarm1x", -1},
                 {"alarm-1", -1},        {"xalarm1", -1},
                 {"alarm99999999999999999999", std::numeric_limits<std::int64_t>::max()}};
    for (const auto &c : cases)
        EXPECT_EQ(AlarmLineNumber(QString::fromLatin1(c.key)), c.number) << c.key;
}

TEST_F(AlarmEditorTest, ChannelKeysReadAndSurviveTheSettingsFile)
{
    // OBD-II channels: 0x90 has no character of its own, 0x91 is a quote.
    chart.setGch(8, kv::chart::chkey, 0x90);
    chart.setGch(8, kv::chart::chname, QStringLiteral("OBD Ch 1"));
    chart.setGch(9, kv::chart::chkey, 0x91);
    chart.setGch(9, kv::chart::chname, QStringLiteral("OBD Ch 2"));
    app.channels.ch_count = 10;
    frmAlarms &e = editor();
    EXPECT_GE(e.cmbChannel->findText("<90>-OBD Ch 1"), 0);
    // The entry for 0x91 shows U+2018 as its key.
    const int obd2 = e.cmbChannel->findText(QString(QChar(0x2018)) + "-OBD Ch 2");
    ASSERT_GE(obd2, 0);
    for (int i = 0; i < 2; ++i)
        e.gridClicked(e.grd->rowCount() - 1, 3);
    const auto choose = [&](int row, int entry) {
        e.grd->setCurrentCell(row, 1);
        e.cmbChannel->setCurrentIndex(entry);
        emit e.cmbChannel->activated(entry);
    };
    choose(0, e.cmbChannel->findText("<90>-OBD Ch 1"));
    choose(1, obd2);
    EXPECT_EQ(e.grd->item(0, 2)->text(), "OBD Ch 1");
    // Column 1 shows keys through its own delegate, which draws 0x90 as <90> and 0x91 as U+2018.
    const QAbstractItemDelegate *keys = e.grd->itemDelegateForColumn(1);
    ASSERT_NE(keys, nullptr);
    const auto shown = [&](int row) {
        return static_cast<const QStyledItemDelegate *>(keys)->displayText(
            e.grd->item(row, 1)->text(), QLocale::c());
    };
    EXPECT_EQ(shown(0), "<90>");
    EXPECT_EQ(shown(1), QString(QChar(0x2018)));

    // The add row reads on its green.
    const QTableWidgetItem *add = e.grd->item(e.grd->rowCount() - 1, 0);
    EXPECT_GE(contrast(add->foreground().color(), add->background().color()), 4.5);
    snapshot(&e, "editor-keys");

    e.cmdAceptar->click();
    // A fresh store on the same folder reads the saved file, so the codes are checked after a
    // round trip through the disk.
    kv::common::SettingsStore fromDisk(app.store.folder());
    Alarms again;
    again.LoadAlarms(fromDisk);
    EXPECT_EQ(again.alarm_table[0].code, 0x90);
    EXPECT_EQ(again.alarm_table[1].code, 0x91);
}

TEST(AlarmCellTest, LimitsTakeAPointAndNamesLoseTheirCommas)
{
    // Columns 4 and 7 are limits, where a comma becomes a point. Column 2 is a name, and its
    // commas are dropped because a comma would split the saved line; the space after the comma
    // stays.
    EXPECT_EQ(CleanAlarmCell(4, "1,5"), "1.5");
    EXPECT_EQ(CleanAlarmCell(7, "-2,25"), "-2.25");
    EXPECT_EQ(CleanAlarmCell(2, "Oil, front"), "Oil front");
}

} // namespace
} // namespace kv::gaugewin::test
