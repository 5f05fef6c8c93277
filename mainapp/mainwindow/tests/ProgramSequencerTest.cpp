// The sequencer in the whole program: its status window beside the main
// window's status bar, which shows the sequencer's status too.
#include "ProgramFixture.h"

#include "mainapp/automation/Sequencer.h"
#include "mainapp/automation/frmSequencer.h"
#include "mainapp/automation/frmSequencerStatus.h"
#include "mainapp/mainwindow/StatusPanels.h"

#include "WindowShot.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using kv::mainwindow::test::ProgramTest;

namespace
{

QRect globalRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

} // namespace

TEST_F(ProgramTest, TheSequencerStatusWindowLeavesTheStatusBarInSight)
{
    w().Form_Load({});
    w().setGeometry(20, 20, 760, 560);
    w().show();
    app().cfg.show_seq_status = 1;
    const QString script = QString::fromStdString(home.configDir()) + "/script.txt";
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("THR=10\nTIME=100\n");
    f.close();
    program.dialogs.setHandler([&script](const kv::common::Dialogs::Request &) {
        kv::common::Dialogs::Reply reply;
        reply.accepted = true;
        reply.paths = QStringList{script};
        return reply;
    });

    w().menus.mnSequencer->trigger();
    kv::automation::frmSequencer *window = program.sequencer->window();
    ASSERT_NE(window, nullptr);
    window->tabs->setCurrentIndex(1);
    QTest::mouseClick(window->cmdOpen, Qt::LeftButton);
    window->tbRun->trigger();
    ASSERT_TRUE(program.sequencer->seq_running());

    kv::automation::frmSequencerStatus *status = program.sequencer->statusWindow();
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(status->isVisible());
    const QLabel *panel = w().estado->findChild<QLabel *>(QStringLiteral("sequencer"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->text(), QStringLiteral("(2) TIME=100"));
    const QRect frame = status->frameGeometry();
    EXPECT_FALSE(frame.intersects(globalRect(w().estado)))
        << "status window " << frame.top() << ".." << frame.bottom() << ", status bar from "
        << globalRect(w().estado).top();
    EXPECT_EQ(frame.right(), w().frameGeometry().right()) << "at the main window's right edge";
    EXPECT_EQ(frame.bottom() + 1, globalRect(w().estado).top()) << "just above the status bar";
    kv::test::SaveShot(*status, QStringLiteral("sequencer-status"));

    program.sequencer->StopSequencer();
    window->close();
}

TEST_F(ProgramTest, ThePlaybackPictureDrawsTheLoadedFileOnly)
{
    w().Form_Load({});
    w().show();
    const QString csv = QString::fromStdString(home.configDir()) + "/run.csv";
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 1; i <= 100; ++i)
        f.write(QByteArray::number(i / 10.0, 'f', 1) + ';' + QByteArray::number(2000 + 100 * i) +
                ';' + QByteArray::number(i) + '\n');
    f.close();
    program.dialogs.setHandler([&csv](const kv::common::Dialogs::Request &) {
        kv::common::Dialogs::Reply reply;
        reply.accepted = true;
        reply.paths = QStringList{csv};
        return reply;
    });
    w().menus.mnSequencer->trigger();
    kv::automation::frmSequencer *window = program.sequencer->window();
    ASSERT_NE(window, nullptr);
    window->tabs->setCurrentIndex(2);
    kv::test::SaveShot(*window, QStringLiteral("sequencer-playback-empty"));
    QTest::mouseClick(window->cmdOpenCSV, Qt::LeftButton);
    kv::test::SaveShot(*window, QStringLiteral("sequencer-playback-loaded"));
    window->close();
}
