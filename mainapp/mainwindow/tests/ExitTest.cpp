// Leaving the program with Esc while a recorded test is not saved: Cancel
// at the save question leaves everything as it was, and a declined
// overwrite says that the test is not saved.
#include "ProgramFixture.h"

#include "mainapp/devicelink/LinkMachine.h"
#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/mainwindow/StatusPanels.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/SettingsLoadSave.h"
#include "platform/Paths.h"

#include "RecordedTest.h"
#include "WaitUntil.h"
#include "WindowShot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>

namespace kv::mainwindow::test
{
namespace
{

class ExitTest : public ProgramTest
{
protected:
    // Each question answered by its text; every question recorded.
    void answers(const QMap<QString, QMessageBox::StandardButton> &byText)
    {
        program.dialogs.setHandler([this, byText](const kv::common::Dialogs::Request &r) {
            asked << r.text;
            kv::common::Dialogs::Reply reply;
            reply.button = byText.value(r.text, QMessageBox::No);
            return reply;
        });
    }
    QString exitQuestion() { return app().lang_text(146); }
    QString saveQuestion(const QString &test) { return app().lang_text(234).replace('%', test); }
    void escape() { QTest::keyClick(&w(), Qt::Key_Escape); }
};

TEST_F(ExitTest, CancelAtTheSaveQuestionLeavesTheSimulatedBenchAsItWas)
{
    w().simulatedBench =
        SimulatedBench::start(QString::fromStdString(kv::platform::executableDir()) + "/benchsim");
    ASSERT_NE(w().simulatedBench, nullptr);
    const int benchPort = w().simulatedBench->port();
    w().Form_Load({});
    w().show();
    kv::devicelink::LinkFlags &l = program.link.state.link;
    ASSERT_TRUE(QTest::qWaitFor([&] { return l.link_state == 3 && l.connected != 0; },
                                kv::test::generousMs(8000)));
    const QString connectedText = w().estado->text("connect");
    kv::test::AddRecordedTest(*app().chart, w().tests, "TEST_001", 50); // a run not saved

    answers({{exitQuestion(), QMessageBox::Yes}, {saveQuestion("TEST_001"), QMessageBox::Cancel}});
    escape();
    EXPECT_EQ(asked, QStringList({exitQuestion(), saveQuestion("TEST_001")}));
    EXPECT_TRUE(w().isVisible());
    EXPECT_TRUE(l.port_open) << "the link stays open";
    EXPECT_NE(l.connected, 0);
    EXPECT_EQ(w().estado->text("connect"), connectedText);
    ASSERT_NE(w().simulatedBench, nullptr) << "the simulator goes on";
    EXPECT_EQ(app().cfg.main_comm, 0) << "no port was chosen";
    EXPECT_EQ(std::uint16_t(app().chart->Socket(1)), benchPort);
    EXPECT_EQ(app().chart->RemoteHost(), "127.0.0.1");
    // The link still carries the controller's data: a live window makes it
    // stream.
    kv::devicelink::LiveValues &live = program.link.state.live;
    live.ch_raw[48] = -1;
    program.gauges->ShowGaugesWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return live.ch_raw[48] >= 0; }, kv::test::generousMs(5000)))
        << "data frames";
    program.gauges->CloseGaugesWindow();

    // Leaving without saving: the next start finds no port chosen and
    // starts the simulator again.
    answers({{exitQuestion(), QMessageBox::Yes}, {saveQuestion("TEST_001"), QMessageBox::No}});
    escape();
    EXPECT_FALSE(w().isVisible());
    kv::common::App next(QString::fromStdString(home.configDir()));
    EXPECT_TRUE(SimulatedBench::NoControllerConfigured(next));
}

TEST_F(ExitTest, ADeclinedOverwriteSaysTheTestIsNotSaved)
{
    const QString folder = QString::fromStdString(home.root()) + "/runs/";
    QDir().mkpath(folder);
    store("main", "path", folder);
    w().Form_Load({});
    w().resize(1200, 800);
    w().show();
    // A run saved by File > Save, then another run of the same name.
    kv::test::AddRecordedTest(*app().chart, w().tests, "TEST_001", 50);
    w().menus.mnGuardar->trigger();
    ASSERT_TRUE(QFileInfo::exists(folder + "TEST_001.kv1"));
    ASSERT_EQ(w().estado->text("comment"), app().lang_text(232));
    QFile saved(folder + "TEST_001.kv1");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    kv::test::AddRecordedTest(*app().chart, w().tests, "TEST_001", 70);

    answers({{exitQuestion(), QMessageBox::Yes},
             {saveQuestion("TEST_001"), QMessageBox::Yes},
             {app().lang_text(397), QMessageBox::No}}); // "Overwrite it?"
    escape();
    EXPECT_EQ(asked, QStringList({exitQuestion(), saveQuestion("TEST_001"), app().lang_text(397)}));
    EXPECT_TRUE(w().isVisible()) << "the unsaved test keeps the program open";
    EXPECT_EQ(w().estado->text("comment"), "TEST_001 is not saved.");
    kv::test::SaveShot(w(), "exit-declined-overwrite");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before) << "the file is as it was";
    EXPECT_EQ(w().tests.TextMatrix(1, 43), "n") << "still to be saved";
}

// A start and an exit with nothing touched leave the store byte for byte,
// the test grid's column widths that are no whole number of pixels
// included.
TEST_F(ExitTest, StartingAndExitingWithNothingTouchedLeavesTheStoreAsItWas)
{
    const auto storeBytes = [this] {
        QFile f(app().store.filePath(kv::common::kAppSettings));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    program.start({}, false);
    ASSERT_TRUE(w().close());
    // The operator's widths, in twips.
    store("frmMain", "grd_colwidth1", "2500");
    store("frmMain", "grd_colwidth3", "1700");
    const QByteArray before = storeBytes();
    ASSERT_FALSE(before.isEmpty());
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        Program again(QString::fromStdString(home.configDir()));
        again.dialogs.setHandler([](const kv::common::Dialogs::Request &) {
            return kv::common::Dialogs::Reply{};
        });
        again.start({}, false);
        ASSERT_TRUE(again.window->close());
        const QByteArray after = storeBytes();
        EXPECT_EQ(after, before);
        if (after != before) {
            const QList<QByteArray> was = before.split('\n'), is = after.split('\n');
            for (int i = 0; i < std::min(was.size(), is.size()); ++i)
                if (was[i] != is[i]) {
                    ADD_FAILURE() << was[i].toStdString() << " -> " << is[i].toStdString();
                    break;
                }
        }
    }
}

// Three start/exit cycles with nothing touched on a fresh store, each on
// the simulator the program starts itself: the first exit writes the store
// whole, and the next starts and exits change no byte of it but the
// history of the controller's accepted frames, which gains one a connect.
// The store's text less the lines of its [config] section.
QByteArray withoutFrameHistory(const QByteArray &store)
{
    QByteArray kept;
    bool history = false;
    for (const QByteArray &line : store.split('\n')) {
        if (line.startsWith('['))
            history = line.trimmed().compare("[config]", Qt::CaseInsensitive) == 0;
        if (!history)
            kept += line + '\n';
    }
    return kept;
}

TEST_F(ExitTest, UntouchedStartsAndExitsLeaveAFreshStoreByteForByte)
{
    const auto storeBytes = [this] {
        QFile f(app().store.filePath(kv::common::kAppSettings));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QByteArray first;
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        Program again(QString::fromStdString(home.configDir()));
        again.dialogs.setHandler([](const kv::common::Dialogs::Request &) {
            return kv::common::Dialogs::Reply{};
        });
        // The run timer judges the link only once the controller has
        // spoken since its last tick (the simulator runs in real time).
        kv::devicelink::DeviceLinkState &link = again.link.state;
        QObject::disconnect(again.window->tmrRun, &QTimer::timeout, again.window.get(), nullptr);
        QObject ticker;
        QObject::connect(again.window->tmrRun, &QTimer::timeout, &ticker, [&] {
            if (link.link.connected == 0 || again.link.decoder.shared.bytes_arrived != 0)
                again.linkMachine.tmrRun_Timer();
        });
        again.start({}, true);
        ASSERT_NE(again.window->simulatedBench, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return link.link.link_state == 3 && link.link.connected; },
                                    kv::test::generousMs(30000)));
        ASSERT_TRUE(again.window->close());
        const QByteArray after = withoutFrameHistory(storeBytes());
        if (run == 1) {
            first = after;
            continue;
        }
        const QList<QByteArray> was = first.split('\n'), is = after.split('\n');
        for (const QByteArray &line : is)
            if (!was.contains(line))
                ADD_FAILURE() << "now " << line.toStdString();
        for (const QByteArray &line : was)
            if (!is.contains(line))
                ADD_FAILURE() << "was " << line.toStdString();
        EXPECT_EQ(after, first);
    }
}

} // namespace
} // namespace kv::mainwindow::test
