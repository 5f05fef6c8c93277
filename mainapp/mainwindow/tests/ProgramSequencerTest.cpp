// The sequencer in the whole program: its status window beside the main
// window's status bar, which shows the sequencer's status too.
#include "ProgramFixture.h"

#include "mainapp/automation/PlaybackPicture.h"
#include "mainapp/automation/Sequencer.h"
#include "mainapp/automation/frmSequencer.h"
#include "mainapp/automation/frmSequencerStatus.h"
#include "mainapp/mainwindow/StatusPanels.h"

#include "WindowShot.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using kv::mainwindow::test::ProgramTest;

namespace
{

// The widget's rectangle in screen coordinates, which makes it comparable with frameGeometry();
// the size is unchanged.
QRect globalRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// A ";" playback file: 10 s of speed rising from 2100 to 12000 rpm and
// throttle from 1 to 100 %.
QByteArray rampCsv()
{
    // Row i holds time i/10 to one decimal, speed 2000 + 100·i and throttle i; for example, i = 1
    // gives "0.1;2100;1", and the 100 rows are what seq_csv_rows() is expected to report.
    QByteArray csv;
    for (int i = 1; i <= 100; ++i)
        csv += QByteArray::number(i / 10.0, 'f', 1) + ';' + QByteArray::number(2000 + 100 * i) +
               ';' + QByteArray::number(i) + '\n';
    return csv;
}

// Each test starts from a loaded main window whose sequencer is open on one tab, with the file
// dialog pointed at one prepared file.
class SequencerProgramTest : public ProgramTest
{
protected:
    // The loaded and shown main window's sequencer window on `tab`, its
    // file dialogs answered with a file `name` holding `bytes`.
    kv::automation::frmSequencer *openSequencer(int tab, const char *name, const QByteArray &bytes)
    {
        w().Form_Load({});
        w().show();
        // The file is written into the test's temporary home, so each test has its own copy.
        const QString path = QString::fromStdString(home.configDir()) + '/' + QLatin1String(name);
        QFile f(path);
        // A failed or short write returns null, which the caller's assertion stops on.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return nullptr;
        f.close();
        // This handler replaces the fixture's recorder: from here on, every dialog is accepted
        // with this one path, and questions are no longer added to asked.
        program.dialogs.setHandler([path](const kv::common::Dialogs::Request &) {
            kv::common::Dialogs::Reply reply;
            reply.accepted = true;
            reply.paths = QStringList{path};
            return reply;
        });
        w().menus.mnSequencer->trigger();
        kv::automation::frmSequencer *window = program.sequencer->window();
        // The menu may leave no window, so the tab is set only when one exists; the tests use tab
        // 1 for a script and tab 2 for a playback file.
        if (window)
            window->tabs->setCurrentIndex(tab);
        return window;
    }
};

} // namespace

TEST_F(SequencerProgramTest, TheSequencerStatusWindowLeavesTheStatusBarInSight)
{
    kv::automation::frmSequencer *window = openSequencer(1, "script.txt", "THR=10\nTIME=100\n");
    ASSERT_NE(window, nullptr);
    // A fixed geometry makes the placement checks below the same on each run.
    w().setGeometry(20, 20, 760, 560);
    // The setting is turned on before the run starts, so the status window appears with it.
    app().cfg.show_seq_status = 1;
    // Open reads the script through the dialog handler, and the run starts at once.
    QTest::mouseClick(window->cmdOpen, Qt::LeftButton);
    window->tbRun->trigger();
    ASSERT_TRUE(program.sequencer->seq_running());

    kv::automation::frmSequencerStatus *status = program.sequencer->statusWindow();
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(status->isVisible());
    const QLabel *panel = w().estado->findChild<QLabel *>(QStringLiteral("sequencer"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    // The status bar shows the running line's number in parentheses and then its text.
    EXPECT_EQ(panel->text(), QStringLiteral("(1) THR=10"));
    // Both rectangles are in screen coordinates; since QRect::bottom() is top + height − 1, bottom
    // + 1 equal to the bar's top means the window touches the status bar without covering it.
    const QRect frame = status->frameGeometry();
    EXPECT_FALSE(frame.intersects(globalRect(w().estado)))
        << "status window " << frame.top() << ".." << frame.bottom() << ", status bar from "
        << globalRect(w().estado).top();
    EXPECT_EQ(frame.right(), w().frameGeometry().right()) << "at the main window's right edge";
    EXPECT_EQ(frame.bottom() + 1, globalRect(w().estado).top()) << "just above the status bar";
    kv::test::SaveShot(*status, QStringLiteral("sequencer-status"));

    // The sequencer is stopped before its window closes, so no run outlives the test.
    program.sequencer->StopSequencer();
    window->close();
}

// Before a load the picture is black; a loaded file is drawn whole, its
// highest speed below the top edge.
TEST_F(SequencerProgramTest, ThePlaybackPictureDrawsTheLoadedFileOnlyAndWhole)
{
    kv::automation::frmSequencer *window = openSequencer(2, "run.csv", rampCsv());
    ASSERT_NE(window, nullptr);
    QWidget *picture = window->picSimulation;
    QImage image = picture->grab().toImage();
    // Each pixel that is not black is counted, and a picture with no file loaded must have none.
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += image.pixelColor(x, y) != QColor(Qt::black);
    EXPECT_EQ(drawn, 0) << "nothing is drawn before a file is loaded";
    kv::test::SaveShot(*window, QStringLiteral("sequencer-playback-empty"));

    QTest::mouseClick(window->cmdOpenCSV, Qt::LeftButton);
    ASSERT_EQ(program.sequencer->playback.seq_csv_rows(), 100);
    image = picture->grab().toImage();
    // Both curves end below the top edge ("Engine RPM" 0x80FF00, "Throttle %" 255).
    for (const QColor curve : {QColor(0, 0xFF, 0x80), QColor(0xFF, 0, 0)}) {
        int highest = image.height();
        for (int y = 0; y < image.height() && highest == image.height(); ++y)
            for (int x = image.width() / 2; x < image.width(); ++x)
                if (image.pixelColor(x, y) == curve)
                    highest = y;
        EXPECT_LT(highest, image.height()) << curve.name().toStdString() << " is drawn";
        EXPECT_GT(highest, 5) << curve.name().toStdString() << " stays below the top edge";
    }
    kv::test::SaveShot(*window, QStringLiteral("sequencer-playback-loaded"));
    window->close();
}

// A playback file refused for the wrong separator changes nothing: the file
// loaded before stays loaded, drawn, timed and named.
TEST_F(SequencerProgramTest, ARefusedPlaybackFileKeepsTheFileLoadedBefore)
{
    // A good file is loaded first, and its name, total time, frequency and picture are recorded to
    // compare with after the refusal.
    kv::automation::frmSequencer *window = openSequencer(2, "run.csv", rampCsv());
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window->cmdOpenCSV, Qt::LeftButton);
    ASSERT_EQ(program.sequencer->playback.seq_csv_rows(), 100);
    const QString loadedName = window->txtFileCSV->text();
    const QString total = window->lblTotalSim->text();
    const QString freq = window->txtOriginalFreq->text();
    // A total other than "0.0" shows that a file is really loaded, so the equality checks below
    // compare against real values.
    ASSERT_NE(total, QStringLiteral("0.0"));
    const QImage before = window->picSimulation->grab().toImage();

    const QString other = QString::fromStdString(home.configDir()) + "/other.csv";
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is written with ';', while the separator is switched to ',' below, so it is
    // expected to be refused.
    f.write("1;3000;10\n2;4000;20\n");
    f.close();
    QStringList requests;
    // Each request is recorded and accepted with the new file's path, so both the file dialog and
    // the refusal message are seen.
    program.dialogs.setHandler([&](const kv::common::Dialogs::Request &r) {
        requests << r.title + "|" + r.text;
        kv::common::Dialogs::Reply reply;
        reply.accepted = true;
        reply.paths = QStringList{other};
        return reply;
    });
    window->optSepparator[1]->click(); // ","
    QTest::mouseClick(window->cmdOpenCSV, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 2) << "the file dialog, then the refusal";
    EXPECT_TRUE(requests[1].startsWith("OpenFile|Line 1 is written for the other separator"))
        << requests[1].toStdString();
    kv::test::SaveShot(*window, QStringLiteral("sequencer-playback-refused"));

    // Rows, name, total time, frequency and the picture, compared pixel for pixel, must all match
    // what was recorded before the refusal.
    EXPECT_EQ(program.sequencer->playback.seq_csv_rows(), 100);
    EXPECT_EQ(window->txtFileCSV->text(), loadedName);
    EXPECT_EQ(window->lblTotalSim->text(), total);
    EXPECT_EQ(window->txtOriginalFreq->text(), freq);
    EXPECT_EQ(window->picSimulation->grab().toImage(), before) << "drawn as before";
    window->close();
}

// A window opened again while a playback is paused places the cursor line
// before it is shown, at the picture's size before the layout; the laid-out
// size arrives as the window is shown, and the line follows it.
TEST_F(SequencerProgramTest, ACursorPlacedBeforeTheWindowIsShownFollowsTheLaidOutSize)
{
    // The run is loaded and its window closed before a separate PlaybackPicture is built on
    // app().chart.
    kv::automation::frmSequencer *sequencer = openSequencer(2, "run.csv", rampCsv());
    ASSERT_NE(sequencer, nullptr);
    QTest::mouseClick(sequencer->cmdOpenCSV, Qt::LeftButton);
    ASSERT_EQ(program.sequencer->playback.seq_csv_rows(), 100);
    sequencer->close();

    // The picture is parented to the window on the stack, so it is deleted with that window.
    QWidget window;
    auto *picture = new kv::automation::PlaybackPicture(app().chart);
    picture->setParent(&window);
    // The cursor is placed while the picture is at half size; the size is then doubled before the
    // window is shown, as when a window reopens before its layout.
    picture->setGeometry(0, 0, 420, 180);
    picture->placeCursor(3.4);
    picture->setGeometry(0, 0, 840, 360);
    window.resize(840, 360);
    window.show();
    // Once the window is exposed, the shown size has arrived, and the cursor line should have
    // followed it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    kv::test::SaveShot(window, QStringLiteral("playback-cursor-reopened"));

    ASSERT_TRUE(picture->picSimul->isVisible()) << "the cursor line";
    const QRect drawn = picture->picSimul->geometry();
    // Placing the cursor again at the shown size gives where 3.4 s belongs; the position drawn on
    // showing must match it, and the line must fill the 360-pixel height.
    picture->placeCursor(3.4);
    const QRect belongs = picture->picSimul->geometry();
    EXPECT_GT(belongs.x(), 840 / 4) << "past the start of the time axis";
    EXPECT_EQ(drawn.x(), belongs.x()) << "where 3.4 s belongs on the shown picture";
    EXPECT_EQ(drawn.height(), 360) << "the picture's whole height";
}
