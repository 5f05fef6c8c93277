// Comments kept on one line, the comments editor, and comments through a
// saved test file.
#include "ChartUiFixture.h"

#include "mainapp/analysis/TestFile.h"
#include "mainapp/common/Comments.h"
#include "mainapp/chartui/frmComment.h"

#include "mainapp/common/tests/ModalAnswer.h"

#include "mainapp/common/Twips.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace kv::chartui::test
{
namespace
{

using kv::common::CommentsToText;
using kv::common::TextToComments;
using kv::common::test::answerNextModal;

TEST(Comments, EveryLineBreakAndHashIsKeptOnOneLine)
{
    // Each case pairs typed text with its expected one-line stored form.
    const struct {
        const char *typed, *stored;
    } cases[] = {
        {"a\r\nb", "a|b"},      {"a\nb", "a|b"},    {"a\rb", "a|b"},
        {"a\r\n\r\nb", "a||b"}, {"a\n\rb", "a||b"}, // LF then CR: two breaks
        {"#1 #2", "[]1 []2"},   {"plain", "plain"}, {"", ""},
    };
    for (const auto &c : cases) {
        // CRLF, a lone LF and a lone CR each become one "|"; LF followed by CR counts as two
        // breaks; "#" becomes "[]"; an empty string stays empty.
        const QString stored = TextToComments(QString::fromLatin1(c.typed));
        EXPECT_EQ(stored, QString::fromLatin1(c.stored)) << c.typed;
        EXPECT_FALSE(stored.contains('\r') || stored.contains('\n'));
    }
    // The reverse turns each "|" into CRLF and each "[]" into "#".
    EXPECT_EQ(CommentsToText("gear 3|dry []2"), "gear 3\r\ndry #2");
    // "x|y[]|" survives a reverse and forward pass unchanged, including the trailing "|".
    EXPECT_EQ(TextToComments(CommentsToText("x|y[]|")), "x|y[]|");
}

class CommentEditorTest : public ChartUiTest
{
protected:
    // The editor over `box`, as a caller opens it: modal, answered by `answer`.
    void edit(QWidget *box, const std::function<void(frmComment &)> &answer)
    {
        // The editor is given the program's tool-window flag; the test expects it set while the
        // editor is open and cleared after exec returns.
        frmComment editor(app(), program.link.state.windows.tool_window_open, &w());
        editor.txtRetorno = box;
        // The answer runs once the editor is modal and ends by closing it, which lets exec return.
        answerNextModal([&](QWidget *) {
            EXPECT_TRUE(program.link.state.windows.tool_window_open);
            answer(editor);
        });
        editor.exec();
        EXPECT_FALSE(program.link.state.windows.tool_window_open);
    }
};

TEST_F(CommentEditorTest, OkWithoutChangeGivesTheGridItsStoredTextBack)
{
    // The cell holds the stored form; the editor is expected to show it as two lines with "#".
    QLineEdit cell("gear 3|dry [] ok");
    QString shown;
    edit(&cell, [&](frmComment &e) {
        shown = e.txtComments->toPlainText();
        QTest::mouseClick(e.cmdOK, Qt::LeftButton);
    });
    EXPECT_EQ(shown, "gear 3\ndry # ok") << "two lines, # in place of []";
    // OK returns display text, and applying TextToComments as the grid does gives back the
    // original stored string.
    cell.setText(TextToComments(cell.text())); // the grid's conversion
    EXPECT_EQ(cell.text(), "gear 3|dry [] ok");
}

TEST_F(CommentEditorTest, EscapeLeavesTheCallersBoxUnchanged)
{
    QLineEdit cell("one|two");
    edit(&cell, [](frmComment &e) {
        e.txtComments->setPlainText("changed");
        // Escape closes the editor without writing, so the edited text never reaches the cell.
        QTest::keyClick(&e, Qt::Key_Escape);
    });
    EXPECT_EQ(cell.text(), "one|two");
}

TEST_F(CommentEditorTest, TypedBreaksAndHashesReachTheSetUpPanelAsTyped)
{
    QPlainTextEdit panelBox;
    // A plain-text box receives the text exactly as typed: "#" and "|" stay, and Return becomes
    // "\n".
    edit(&panelBox, [](frmComment &e) {
        e.txtComments->clear();
        QTest::keyClicks(e.txtComments, "a#1");
        QTest::keyClick(e.txtComments, Qt::Key_Return);
        QTest::keyClicks(e.txtComments, "b|c");
        e.cmdOK->click();
    });
    EXPECT_EQ(panelBox.toPlainText(), "a#1\nb|c");
    // Stored, the typed "|" opens as a line break the next time.
    EXPECT_EQ(CommentsToText(TextToComments(panelBox.toPlainText())), "a#1\r\nb\r\nc");
}

TEST_F(CommentEditorTest, PlacementIsKeptAndSmallSizesKeepTheLayout)
{
    using kv::common::toPixels;
    using kv::common::toTwips;
    QLineEdit cell;
    edit(&cell, [&](frmComment &e) {
        // At 6000 twips wide the OK button is expected 300 twips from the right edge, and the text
        // box 400 twips narrower than the form.
        e.resize(toPixels(6000), toPixels(5000));
        const QPoint okAt = e.cmdOK->pos();
        EXPECT_EQ(okAt.x(), toPixels(6000 - toTwips(e.cmdOK->width()) - 300));
        EXPECT_EQ(e.txtComments->width(), toPixels(6000 - 400));
        e.resize(toPixels(1900), toPixels(5000));
        EXPECT_EQ(e.cmdOK->pos(), okAt) << "narrower than 2000 twips: unchanged";
        e.cmdOK->click();
    });
    // Closing with OK is expected to store the editor's window placement under frmComment/window.
    EXPECT_FALSE(app().store.read(kv::common::kAppSettings, "frmComment", "window").isEmpty());
}

// Comments typed with any line break survive a saved file as one header line.
TEST_F(CommentEditorTest, CommentsRoundTripThroughASavedTestFile)
{
    loadTest("RUN1", {48, 50});
    kv::analysis::TestRow row = w().tests.rowCells(1);
    const QString typed = "first\r\nsecond #2\nthird\rfourth";
    // Cell 22 holds the comments and cell 23 the date; all three kinds of line break go in as "|".
    row[22] = TextToComments(typed);
    row[23] = "13/12/2026 11:02:00";
    const QString path = QDir(QString::fromStdString(home.root())).filePath("run1.kv1");
    QString error;
    ASSERT_TRUE(kv::analysis::WriteTestFile(app(), program.channels, row, 0, path, &error))
        << error.toStdString();

    kv::analysis::TestRow back = kv::analysis::emptyTestRow();
    const kv::analysis::TestFileRead read =
        kv::analysis::ReadTestFile(app(), program.channels, path, back);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(back[22], "first|second []2|third|fourth");
    // An intact cell 23 shows that the comments took exactly one header line.
    EXPECT_EQ(back[23], "13/12/2026 11:02:00") << "the next header line is intact";
    EXPECT_EQ(CommentsToText(back[22]), "first\r\nsecond #2\r\nthird\r\nfourth");
}

} // namespace
} // namespace kv::chartui::test
