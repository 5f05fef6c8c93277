/*
 * Tests the Dialogs service in two ways: through a handler that records each request and returns a
 * prepared reply, and with the real Qt boxes and file dialogs, driven by answerNextModal. The
 * handler tests show how message boxes, choosers and the save-name extension become requests and
 * replies. They also show how afterAnswers holds calls back while any modal window is open. The
 * real-dialog tests press buttons, type into inputs, and use inotify to watch that a file dialog
 * opens none of the files it lists. A second fixture points Qt's user settings at a temporary
 * folder, to show that a remembered system folder never becomes a dialog's start.
 */
#include "AppFixture.h"
#include "ModalAnswer.h"
#include "SmallScreenBox.h"

#include "mainapp/common/Dialogs.h"
#include "mainapp/common/FileDialogStart.h"

#include "WindowShot.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

namespace kv::common::test
{
namespace
{

using Kind = Dialogs::Kind;

class DialogsTest : public ::testing::Test
{
protected:
    DialogsTest()
    {
        // The lambda captures this and returns `reply` as it stands at call time, so a test can
        // change the reply between calls. Each request is appended to `asked` in call order.
        dialogs.setHandler([this](const Dialogs::Request &r) {
            asked.push_back(r);
            return reply;
        });
    }
    // A real box warning `lines` fits a 1024 x 768 screen; its picture is
    // `shot`.
    void showsThemAllWithinASmallScreen(const QStringList &lines, const QString &shot);

    Dialogs dialogs;
    // Every request the handler saw, oldest first.
    std::vector<Dialogs::Request> asked;
    // Default-constructed. Tests set its button, paths, colour and accepted flag as each case
    // needs.
    Dialogs::Reply reply;
};

TEST_F(DialogsTest, MessageBoxesGoThroughTheHandler)
{
    dialogs.setDefaultTitle("Korvalint38");
    dialogs.information("saved");
    dialogs.warning("careful", "Title");
    reply.button = QMessageBox::Yes;
    EXPECT_TRUE(dialogs.question("exit?"));
    reply.button = QMessageBox::No;
    EXPECT_FALSE(dialogs.question("exit?"));
    // The reply still holds No, and the three-way question returns the button pressed.
    EXPECT_EQ(dialogs.questionYesNoCancel("save?"), QMessageBox::No);
    reply.button = QMessageBox::NoButton;
    // A reply with no button pressed counts as Cancel.
    EXPECT_EQ(dialogs.questionYesNoCancel("save?"), QMessageBox::Cancel);

    // Six requests: one information, one warning, two yes/no questions and two three-way
    // questions. asked[4] is the first three-way question.
    ASSERT_EQ(asked.size(), 6u);
    EXPECT_EQ(asked[0].kind, Kind::Information);
    // A box given no title takes the default title.
    EXPECT_EQ(asked[0].title, "Korvalint38");
    EXPECT_EQ(asked[0].text, "saved");
    EXPECT_EQ(asked[1].kind, Kind::Warning);
    EXPECT_EQ(asked[1].title, "Title");
    EXPECT_EQ(asked[2].kind, Kind::Question);
    EXPECT_EQ(asked[4].kind, Kind::QuestionCancel);
}

TEST_F(DialogsTest, ChoosersReturnNothingWhenCancelled)
{
    // Paths and colour are filled in but not accepted, so every chooser must ignore them and
    // return empty or nothing.
    reply.paths = {"/tmp/a.kv1"};
    reply.colour = Qt::red;
    reply.accepted = false;
    EXPECT_EQ(dialogs.getOpenFileName(nullptr, "Open", "/tmp", "*.kv1"), "");
    EXPECT_EQ(dialogs.getSaveFileName(nullptr, "Save", "a.kv1", "*.kv1"), "");
    EXPECT_EQ(dialogs.getExistingDirectory(nullptr, "Folder", "/tmp"), "");
    EXPECT_FALSE(dialogs.getColor(nullptr, {}, Qt::blue));
    EXPECT_FALSE(dialogs.getFont(nullptr, {}, QFont()));
    EXPECT_FALSE(dialogs.inputBox(nullptr, "Name?", "Name", "Fan1"));

    reply.accepted = true;
    reply.paths = {"/tmp/a.kv1", "/tmp/b.kv1"};
    EXPECT_EQ(dialogs.getOpenFileNames(nullptr, "Open", "/tmp", "*.kv1"), reply.paths);
    // A single-file open returns the first path of the reply.
    EXPECT_EQ(dialogs.getOpenFileName(nullptr, "Open", "/tmp", "*.kv1"), "/tmp/a.kv1");
    EXPECT_EQ(dialogs.getColor(nullptr, {}, Qt::blue), QColor(Qt::red));
    // The request carries the colour offered (blue); the reply's red is what the call returns.
    EXPECT_EQ(asked.back().colour, QColor(Qt::blue));
    // The second-to-last request is that single-file open. It too is sent with kind OpenFiles,
    // carrying the starting folder and the filter.
    const Dialogs::Request &open = asked[asked.size() - 2];
    EXPECT_EQ(open.kind, Kind::OpenFiles);
    EXPECT_EQ(open.path, "/tmp");
    EXPECT_EQ(open.filter, "*.kv1");

    // When accepted with empty text, inputBox returns an empty string rather than nothing. The
    // request carries the prompt as text and the offered value as path.
    reply.paths = {""};
    EXPECT_EQ(dialogs.inputBox(nullptr, "Name?", "Name", "Fan1"), QString())
        << "an empty answer is an answer";
    EXPECT_EQ(asked.back().kind, Kind::Input);
    EXPECT_EQ(asked.back().text, "Name?");
    EXPECT_EQ(asked.back().path, "Fan1");
}

// A name typed without an extension gets the first filter's; a name with
// one, or a first filter naming none, keeps the name as typed.
TEST_F(DialogsTest, ASaveNameWithoutExtensionGetsTheFirstFiltersExtension)
{
    // The dot in the folder "t.d" is not taken as an extension. The first pattern of the first
    // filter decides, whether in parentheses, bare, or in a list separated by '|'. A pattern of *
    // alone, or an empty filter, gives no suffix. The request's defaultSuffix is that extension
    // even when the typed name keeps its own.
    const struct {
        const char *filter, *typed, *saved, *suffix;
    } cases[] = {
        {"CSV files (*.csv);;All Files (*)", "/t/T2_hp", "/t/T2_hp.csv", "csv"},
        {"CSV files (*.csv);;All Files (*)", "/t/T2_hp.txt", "/t/T2_hp.txt", "csv"},
        {"CSV files (*.csv);;All Files (*)", "/t.d/T2_hp", "/t.d/T2_hp.csv", "csv"},
        {"Pictures (*.png *.bmp)", "/t/chart", "/t/chart.png", "png"},
        {"*.kv1", "/t/run", "/t/run.kv1", "kv1"},
        {"Text Files (*.txt)|*.txt|All Files|*.*", "/t/valves", "/t/valves.txt", "txt"},
        {"All Files (*)", "/t/notes", "/t/notes", ""},
        {"", "/t/notes", "/t/notes", ""},
    };
    reply.accepted = true;
    for (const auto &c : cases) {
        reply.paths = {c.typed};
        EXPECT_EQ(dialogs.getSaveFileName(nullptr, "Save", "/t", c.filter), QString(c.saved))
            << c.filter << " " << c.typed;
        EXPECT_EQ(asked.back().defaultSuffix, QString(c.suffix)) << c.filter;
    }
}

TEST_F(DialogsTest, ServiceMessagesReachTheBoxes)
{
    // TempHome gives the App its own config folder. bindMessages routes the App's warning and
    // information to this Dialogs, so each arrives at the recording handler with its kind, text
    // and title.
    kv::test::TempHome home;
    App app(QString::fromStdString(home.configDir()));
    bindMessages(app, dialogs);
    app.warning("disk full", "Save");
    app.information("done");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, Kind::Warning);
    EXPECT_EQ(asked[0].text, "disk full");
    EXPECT_EQ(asked[0].title, "Save");
    EXPECT_EQ(asked[1].kind, Kind::Information);
}

// Any modal window asks, not only this service's boxes: calls waiting on
// the answers run once the last one closed, a later call of the same
// owner replacing the earlier.
TEST_F(DialogsTest, AModalWindowAsksAndTheWaitingCallsRunOnceTheLastOneClosed)
{
    EXPECT_FALSE(dialogs.asking());
    QObject owner, other;
    QStringList ran;
    bool askingInside = false, askingInBox = false;
    QDialog outer;
    // The callback runs once the outer dialog shows as modal; everything in it happens inside
    // outer.exec().
    answerNextModal([&](QWidget *modal) {
        askingInside = dialogs.asking();
        dialogs.afterAnswers(&owner, [&] { ran << "first"; });
        // Same owner as "first", so this call replaces it and "first" never runs.
        dialogs.afterAnswers(&owner, [&] { ran << "owner"; });
        dialogs.afterAnswers(&other, [&] { ran << "other"; });
        // A box inside the window: its answer leaves the window asking.
        dialogs.setHandler([&](const Dialogs::Request &) {
            askingInBox = dialogs.asking();
            return Dialogs::Reply{};
        });
        // The box returns at once through the handler, yet nothing runs, because the outer window
        // is still open.
        dialogs.information("inside");
        EXPECT_TRUE(ran.isEmpty()) << "the window still asks";
        // Closing the outer window ends exec. The waiting calls then run from the event loop,
        // which is why the check below waits with qWaitFor.
        static_cast<QDialog *>(modal)->reject();
    });
    outer.exec();
    EXPECT_TRUE(askingInside);
    EXPECT_TRUE(askingInBox);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ran.isEmpty(); }));
    // Only the latest call of each owner runs, and each runs once.
    EXPECT_EQ(ran, (QStringList{"owner", "other"}));
    EXPECT_FALSE(dialogs.asking());

    // With nothing open, a box's answer runs them.
    dialogs.setHandler([&](const Dialogs::Request &) {
        dialogs.afterAnswers(&owner, [&] { ran << "after the box"; });
        return Dialogs::Reply{};
    });
    dialogs.information("alone");
    // Checked without waiting: once the box is answered and no modal window is left, the call has
    // already run when information returns.
    EXPECT_EQ(ran.last(), "after the box");
}

// A question asked from an application filter, a call waiting on its
// answer: the event that asked passes that filter once, as without the call.
TEST_F(DialogsTest, AnEventThatAsksFromAFilterPassesItOnce)
{
    // An application-wide filter that counts User events and asks a question on each one.
    // Returning false lets the event go on to its target.
    struct AsksOnEvent : QObject {
        Dialogs *dialogs = nullptr;
        int seen = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::User) {
                ++seen;
                dialogs->question("exit?");
            }
            return false;
        }
    } filter;
    filter.dialogs = &dialogs;
    qApp->installEventFilter(&filter);
    QObject owner, target;
    // Each answer registers a waiting call, so answering leads to the waiting calls being run
    // while the event is still being delivered.
    dialogs.setHandler([&](const Dialogs::Request &) {
        dialogs.afterAnswers(&owner, [] {});
        return Dialogs::Reply{};
    });
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&target, &event);
    // Removed before the check, and before `filter` goes out of scope, so no later event reaches
    // it.
    qApp->removeEventFilter(&filter);
    // One pass only: running the waiting call did not send the event through the filter a second
    // time.
    EXPECT_EQ(filter.seen, 1);
}

TEST(RealDialogs, QuestionBoxAnswersWithTheButtonPressed)
{
    // No handler is set, so this Dialogs shows real Qt boxes.
    Dialogs dialogs;
    for (auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
        QString shown;
        answerNextModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_TRUE(box);
            shown = box->text();
            // Each pass clicks a different button. The call must return that button, and the box
            // must show the question as its text.
            box->button(button)->click();
        });
        EXPECT_EQ(dialogs.questionYesNoCancel("Save changes?"), button);
        EXPECT_EQ(shown, "Save changes?");
    }
}

TEST(RealDialogs, InputBoxReturnsTheTextTyped)
{
    Dialogs dialogs;
    QString shown, offered;
    answerNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QInputDialog *>(w);
        ASSERT_TRUE(box);
        shown = box->labelText();
        offered = box->textValue();
        box->setTextValue("Pump");
        // The label shows the prompt and the text box starts with the offered value; whatever the
        // text box holds on accept is what the call returns.
        box->accept();
    });
    EXPECT_EQ(dialogs.inputBox(nullptr, "New name?", "Function Name", "Fan1"), QString("Pump"));
    EXPECT_EQ(shown, "New name?");
    EXPECT_EQ(offered, "Fan1");
}

TEST(RealDialogs, FileDialogReturnsTheChosenFile)
{
    QTemporaryDir dir;
    // An empty file exists so that the open dialog has something to select.
    QFile(dir.filePath("run.kv1")).open(QIODevice::WriteOnly);
    Dialogs dialogs;
    answerNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_TRUE(dialog);
        dialog->selectFile(dir.filePath("run.kv1"));
        // accept is invoked by name through the meta-object system.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(dialogs.getOpenFileName(nullptr, "Open", dir.path(), "Tests (*.kv1)"),
              dir.filePath("run.kv1"));
    // Rejecting the save dialog gives an empty name.
    answerNextModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    EXPECT_EQ(dialogs.getSaveFileName(nullptr, "Save", dir.filePath("x.kv1"), "*.kv1"), "");
}

// The window itself adds the extension, so it asks about the file that
// will be written before overwriting it.
TEST(RealDialogs, SaveDialogAddsTheExtensionToANameTypedWithoutOne)
{
    QTemporaryDir dir;
    Dialogs dialogs;
    QString offered;
    answerNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_TRUE(dialog);
        // The dialog's own defaultSuffix comes from the first filter. So the name typed without an
        // extension comes back with .csv, inside the start folder.
        offered = dialog->defaultSuffix();
        dialog->selectFile("T2_hp");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(dialogs.getSaveFileName(nullptr, "Export", dir.path(),
                                      "CSV files (*.csv);;All Files (*)"),
              dir.filePath("T2_hp.csv"));
    EXPECT_EQ(offered, "csv");
}

// The names of the files in `folder` opened while `during` ran.
QStringList filesOpened(const QString &folder, const std::function<void()> &during)
{
    // Non-blocking, so the read loop below stops once the queue is empty instead of waiting.
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(fd, 0);
    // Watches opens and reads of the folder's entries. Events queue in the kernel while `during`
    // runs and are read afterwards.
    inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    during();
    QStringList names;
    // Aligned so that the start of the buffer can be read as an inotify_event.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        for (char *p = buffer; p < buffer + n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(p);
            // An event with no name concerns the watched folder itself; events on subfolders are
            // left out too.
            if (e->len > 0 && !(e->mask & IN_ISDIR))
                names << QString::fromLocal8Bit(e->name);
            // Each event has a fixed header followed by len bytes of name, so the next event
            // starts after both.
            p += sizeof(inotify_event) + e->len;
        }
    ::close(fd);
    return names;
}

QFileSystemModel &modelOf(QFileDialog &dialog)
{
    // The dialog's file list model, found among its children.
    auto *model = dialog.findChild<QFileSystemModel *>();
    EXPECT_TRUE(model);
    return *model;
}

// The type the dialog shows for `path`, once it has looked at the file.
QString listedType(QFileDialog &dialog, const QString &path)
{
    QFileSystemModel &model = modelOf(dialog);
    QString type;
    // The model fills in types in the background, so the type is polled until it is not empty.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        type = model.type(model.index(path));
        return !type.isEmpty();
    }));
    return type;
}

// A dialog lists a folder, and completes a name typed, by the files' names:
// what a file holds is never read (a file of /proc may block its reader for
// ever).
TEST(RealDialogs, AFileDialogNeverReadsTheFilesItLists)
{
    QTemporaryDir dir;
    QFile pdf(dir.filePath("report"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    // The file has no extension but holds content that a content-based check would name PDF. A
    // type without "PDF" therefore shows it came from the name alone.
    pdf.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    pdf.close();
    QFile(dir.filePath("run.kv1")).open(QIODevice::WriteOnly);
    Dialogs dialogs;
    QString type;
    const QStringList opened = filesOpened(dir.path(), [&] {
        answerNextModal([&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            ASSERT_TRUE(dialog);
            type = listedType(*dialog, dir.filePath("report"));
            auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
            ASSERT_TRUE(name);
            // Typing part of a path makes the completer look through the folder's entries.
            QTest::keyClicks(name, dir.filePath("rep"));
            // Waiting for the other file's type lets listing and completion settle before the shot
            // and the close.
            listedType(*dialog, dir.filePath("run.kv1"));
            kv::test::SaveShot(*dialog, "file-dialog-listing");
            dialog->reject();
        });
        dialogs.getOpenFileName(nullptr, "Open", dir.path(), "All files (*)");
    });
    // Joined into one string so a failure prints every file that was opened.
    EXPECT_EQ(opened.join(", ").toStdString(), "") << "files opened";
    EXPECT_FALSE(type.contains("PDF")) << type.toStdString();
}

// Files that end alike share their type; each type is the one its own name
// gives, in whatever order the files are listed.
TEST(RealDialogs, TheIconProviderTypesEachFileByItsOwnName)
{
    QTemporaryDir dir;
    const QStringList names = {"TEST_0001.kv1", "b.tar.gz", "a.gz",     "Makefile", ".bashrc",
                               "x.C",           "y.c",      "notes.txt", "TEST_0002.kv1",
                               "report",        "c.tar.gz", "z.TXT"};
    for (const QString &name : names)
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    for (const bool reversed : {false, true}) {
        // A fresh provider for each order, so nothing it remembers from one pass carries into the
        // other.
        NameOnlyIconProvider icons;
        for (qsizetype n = 0; n < names.size(); ++n) {
            const QString &name = names[reversed ? names.size() - 1 - n : n];
            SCOPED_TRACE(name.toStdString());
            const QMimeType mime =
                QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
            const QFileInfo info(dir.filePath(name));
            // The expected type is the MIME type matched by extension alone: its comment, or its
            // name when the comment is empty.
            EXPECT_EQ(icons.type(info), mime.comment().isEmpty() ? mime.name() : mime.comment());
            EXPECT_FALSE(icons.icon(info).isNull());
        }
    }
}

// Qt's file dialogs remember the last folder visited (QtProject.conf) for
// the next one, also in the next run.
class SystemFolderDialogTest : public ::testing::Test
{
protected:
    SystemFolderDialogTest()
    {
        // Qt's user-scope native settings, where QtProject.conf lives, are moved to the temporary
        // folder so the tests neither read nor change the user's file. The destructor points them
        // back at the standard location.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        // `own` is the folder the service falls back to when it will not use a remembered one.
        dialogs.setStartFolder([this] { return own.path(); });
    }
    ~SystemFolderDialogTest() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    QSettings remembered() const
    {
        return QSettings(config.filePath("QtProject.conf"), QSettings::NativeFormat);
    }
    void remember(const QString &folder)
    {
        // The values are written in the form the file dialog stores them: file URLs in the
        // FileDialog group. QSettings writes them out when `settings` is destroyed, before any
        // dialog opens.
        QSettings settings = remembered();
        settings.beginGroup("FileDialog");
        settings.setValue("lastVisited", QUrl::fromLocalFile(folder).toString());
        settings.setValue("history", QStringList{QUrl::fromLocalFile(folder).toString()});
        settings.setValue("sidebarWidth", 90);
        settings.setValue("viewMode", "Detail");
    }
    // Where the dialog that `ask` opens shows first.
    QString openedIn(const std::function<void()> &ask)
    {
        QString folder;
        answerNextModal([&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            folder = dialog ? dialog->directory().absolutePath() : QString();
            // Queued, so the reject runs after the callback returns, inside exec's loop. `folder`
            // stays empty if the window is not a file dialog.
            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
        });
        ask();
        return folder;
    }
    // A save dialog offering a bare name, as a caller with no folder asks.
    QString saveDialogFolder()
    {
        // A bare name with no folder, so the start folder decides where the dialog opens.
        return openedIn([this] { dialogs.getSaveFileName(nullptr, "Save", "run.kv1", "*.kv1"); });
    }
    QTemporaryDir config, own;
    Dialogs dialogs;
};

TEST_F(SystemFolderDialogTest, ARememberedSystemFolderNeverSteersADialog)
{
    // Each system folder is remembered in turn. A save with a bare name, an open with no folder
    // and an open aimed inside that system folder must all start in own.
    for (const QString system : {"/proc", "/sys", "/dev"}) {
        SCOPED_TRACE(system.toStdString());
        remember(system);
        EXPECT_EQ(saveDialogFolder(), own.path());
        EXPECT_EQ(openedIn([this] { dialogs.getOpenFileName(nullptr, "Open", {}, {}); }),
                  own.path());
        // A caller's own folder that is a system one.
        EXPECT_EQ(openedIn([&] { dialogs.getOpenFileName(nullptr, "Open", system + "/x", {}); }),
                  own.path());
    }
}

TEST_F(SystemFolderDialogTest, ADialogTypedIntoProcNeitherHangsNorComesBack)
{
    remember(own.path());
    QString listed;
    answerNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_TRUE(dialog);
        auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        ASSERT_TRUE(name);
        // Completion lists the folder as it is typed; OK goes there.
        QTest::keyClicks(name, "/proc");
        // What typing selected on its way ("/") is no longer chosen.
        for (auto *view : dialog->findChildren<QAbstractItemView *>())
            view->clearSelection();
        // With the name box holding a folder and nothing selected, accept moves the dialog into
        // that folder instead of closing it.
        QMetaObject::invokeMethod(dialog, "accept");
        // The move is not immediate, so the check waits for it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->directory().absolutePath() == "/proc"; }));
        // Completion looks at the files whose names begin so.
        QTest::keyClicks(name, "km");
        // Getting a type for /proc/kmsg shows that the listing finished without blocking. `listed`
        // is checked after the dialog returns.
        listed = listedType(*dialog, "/proc/kmsg");
        kv::test::SaveShot(*dialog, "file-dialog-in-proc");
        dialog->reject();
    });
    // The dialog was rejected, so nothing is returned.
    EXPECT_EQ(dialogs.getOpenFileName(nullptr, "Open", own.path(), "All files (*)"), QString());
    EXPECT_FALSE(listed.isEmpty());

    QSettings settings = remembered();
    settings.beginGroup("FileDialog");
    const QString last = settings.value("lastVisited").toString();
    // After the dialog stood in /proc, neither lastVisited nor any stored history entry is a
    // system folder, and the next save dialog starts in own again.
    EXPECT_FALSE(IsSystemFolder(QUrl(last).toLocalFile())) << last.toStdString();
    for (const QString &visited : settings.value("history").toStringList())
        EXPECT_FALSE(IsSystemFolder(QUrl(visited).toLocalFile())) << visited.toStdString();
    EXPECT_EQ(saveDialogFolder(), own.path());
}

// A box telling more lines than a screen holds stays within a 1024 x 768
// screen: its first lines shown, all of them in a scrolled detail, OK
// within reach.
TEST_F(DialogsTest, ABoxOfManyLinesFitsASmallScreenAndShowsThemAllInADetail)
{
    // The longest refusals an import writes, one kind a box.
    const std::pair<const char *, QString> kinds[] = {
        {"long_report",
         QStringLiteral("Line %1 of the file: the setting main/inertia = \"-5\" is not an "
                        "inertia in kg m2 (above 0, up to 10000): 4.6 stays.")},
        {"long_report_counts",
         QStringLiteral("Line %1 of the file: the setting KVX_data/LoadCell Scale = \"0\" is not "
                        "a value its controller parameter holds (-65535 to -1 or 1 to 65535): 4998 "
                        "stays.")},
    };
    // Each kind gives 204 numbered lines and its own screenshot name.
    for (const auto &[shot, kind] : kinds) {
        SCOPED_TRACE(shot);
        QStringList lines;
        for (int n = 1; n <= 204; ++n)
            lines << kind.arg(n);
        showsThemAllWithinASmallScreen(lines, QString::fromLatin1(shot));
    }
}

void DialogsTest::showsThemAllWithinASmallScreen(const QStringList &lines, const QString &shot)
{
    // A Dialogs with no handler, so a real QMessageBox appears.
    Dialogs real;
    bool looked = false;
    answerNextModal([&](QWidget *modal) {
        // Closed whatever the checks find.
        const auto close = qScopeGuard([modal] { modal->close(); });
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        looked = true;
        // The detail holds every line, and the main text begins with the first five.
        EXPECT_EQ(box->detailedText(), lines.join('\n'));
        EXPECT_TRUE(box->text().startsWith(lines.mid(0, 5).join('\n')))
            << box->text().toStdString();
        expectFitsASmallScreen(*box, shot);
    });
    real.warning(lines.join('\n'), "Configuration");
    // Proves that a box was shown at all; without this check, a warning that showed nothing would
    // pass.
    EXPECT_TRUE(looked);
}

} // namespace
} // namespace kv::common::test
