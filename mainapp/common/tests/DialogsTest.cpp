#include "AppFixture.h"
#include "ModalAnswer.h"

#include "mainapp/common/Dialogs.h"

#include "WindowShot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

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
        dialogs.setHandler([this](const Dialogs::Request &r) {
            asked.push_back(r);
            return reply;
        });
    }
    Dialogs dialogs;
    std::vector<Dialogs::Request> asked;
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
    EXPECT_EQ(dialogs.questionYesNoCancel("save?"), QMessageBox::No);
    reply.button = QMessageBox::NoButton;
    EXPECT_EQ(dialogs.questionYesNoCancel("save?"), QMessageBox::Cancel);

    ASSERT_EQ(asked.size(), 6u);
    EXPECT_EQ(asked[0].kind, Kind::Information);
    EXPECT_EQ(asked[0].title, "Korvalint38");
    EXPECT_EQ(asked[0].text, "saved");
    EXPECT_EQ(asked[1].kind, Kind::Warning);
    EXPECT_EQ(asked[1].title, "Title");
    EXPECT_EQ(asked[2].kind, Kind::Question);
    EXPECT_EQ(asked[4].kind, Kind::QuestionCancel);
}

TEST_F(DialogsTest, ChoosersReturnNothingWhenCancelled)
{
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
    EXPECT_EQ(dialogs.getOpenFileName(nullptr, "Open", "/tmp", "*.kv1"), "/tmp/a.kv1");
    EXPECT_EQ(dialogs.getColor(nullptr, {}, Qt::blue), QColor(Qt::red));
    EXPECT_EQ(asked.back().colour, QColor(Qt::blue));
    const Dialogs::Request &open = asked[asked.size() - 2];
    EXPECT_EQ(open.kind, Kind::OpenFiles);
    EXPECT_EQ(open.path, "/tmp");
    EXPECT_EQ(open.filter, "*.kv1");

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
    answerNextModal([&](QWidget *modal) {
        askingInside = dialogs.asking();
        dialogs.afterAnswers(&owner, [&] { ran << "first"; });
        dialogs.afterAnswers(&owner, [&] { ran << "owner"; });
        dialogs.afterAnswers(&other, [&] { ran << "other"; });
        // A box inside the window: its answer leaves the window asking.
        dialogs.setHandler([&](const Dialogs::Request &) {
            askingInBox = dialogs.asking();
            return Dialogs::Reply{};
        });
        dialogs.information("inside");
        EXPECT_TRUE(ran.isEmpty()) << "the window still asks";
        static_cast<QDialog *>(modal)->reject();
    });
    outer.exec();
    EXPECT_TRUE(askingInside);
    EXPECT_TRUE(askingInBox);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ran.isEmpty(); }));
    EXPECT_EQ(ran, (QStringList{"owner", "other"}));
    EXPECT_FALSE(dialogs.asking());

    // With nothing open, a box's answer runs them.
    dialogs.setHandler([&](const Dialogs::Request &) {
        dialogs.afterAnswers(&owner, [&] { ran << "after the box"; });
        return Dialogs::Reply{};
    });
    dialogs.information("alone");
    EXPECT_EQ(ran.last(), "after the box");
}

// A question asked from an application filter, a call waiting on its
// answer: the event that asked passes that filter once, as without the call.
TEST_F(DialogsTest, AnEventThatAsksFromAFilterPassesItOnce)
{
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
    dialogs.setHandler([&](const Dialogs::Request &) {
        dialogs.afterAnswers(&owner, [] {});
        return Dialogs::Reply{};
    });
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&target, &event);
    qApp->removeEventFilter(&filter);
    EXPECT_EQ(filter.seen, 1);
}

TEST(RealDialogs, QuestionBoxAnswersWithTheButtonPressed)
{
    Dialogs dialogs;
    for (auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
        QString shown;
        answerNextModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_TRUE(box);
            shown = box->text();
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
        box->accept();
    });
    EXPECT_EQ(dialogs.inputBox(nullptr, "New name?", "Function Name", "Fan1"), QString("Pump"));
    EXPECT_EQ(shown, "New name?");
    EXPECT_EQ(offered, "Fan1");
}

TEST(RealDialogs, FileDialogReturnsTheChosenFile)
{
    QTemporaryDir dir;
    QFile(dir.filePath("run.kv1")).open(QIODevice::WriteOnly);
    Dialogs dialogs;
    answerNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_TRUE(dialog);
        dialog->selectFile(dir.filePath("run.kv1"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(dialogs.getOpenFileName(nullptr, "Open", dir.path(), "Tests (*.kv1)"),
              dir.filePath("run.kv1"));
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
        offered = dialog->defaultSuffix();
        dialog->selectFile("T2_hp");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(dialogs.getSaveFileName(nullptr, "Export", dir.path(),
                                      "CSV files (*.csv);;All Files (*)"),
              dir.filePath("T2_hp.csv"));
    EXPECT_EQ(offered, "csv");
}

// A box telling more lines than a screen holds stays within a 1024 x 768
// screen: its first lines shown, all of them in a scrolled detail, OK
// within reach.
TEST_F(DialogsTest, ABoxOfManyLinesFitsASmallScreenAndShowsThemAllInADetail)
{
    QStringList lines;
    for (int n = 1; n <= 204; ++n)
        lines << QStringLiteral("Line %1 of the file: the setting main/inertia = \"-5\" is not an "
                                "inertia in kg m2 (above 0, up to 10000): 4.6 stays.")
                     .arg(n);
    Dialogs real;
    bool looked = false;
    answerNextModal([&](QWidget *modal) {
        // Closed whatever the checks find.
        const auto close = qScopeGuard([modal] { modal->close(); });
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        looked = true;
        EXPECT_EQ(box->detailedText(), lines.join('\n'));
        EXPECT_TRUE(box->text().startsWith(lines.mid(0, 5).join('\n')))
            << box->text().toStdString();
        QAbstractButton *details = nullptr;
        for (QAbstractButton *b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::ActionRole)
                details = b;
        ASSERT_NE(details, nullptr);
        details->click();
        QApplication::processEvents();
        box->adjustSize();
        kv::test::SaveShot(*box, QStringLiteral("long_report"));
        EXPECT_LE(box->frameGeometry().height(), 768);
        EXPECT_LE(box->frameGeometry().width(), 1024);
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(box->rect().contains(QRect(ok->mapTo(box, QPoint()), ok->size())));
        ok->click();
    });
    real.warning(lines.join('\n'), "Configuration");
    EXPECT_TRUE(looked);
}

} // namespace
} // namespace kv::common::test
