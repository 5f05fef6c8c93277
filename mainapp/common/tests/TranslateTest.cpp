/*
 * Tests form translation and the language chooser. TaggedForm builds a window whose widgets, menu
 * and action carry numeric tags set with setTag. TranslateForm replaces each tagged text with
 * lang_text of that number, splitting the text at '~' into caption and tool tip. The fixture fills
 * app.lang.lang_text directly, and the debug and chooser tests write .lan files into the test
 * home's data directory.
 */
#include "AppFixture.h"

#include "mainapp/common/Translate.h"
#include "mainapp/common/frmLanguage.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace kv::common::test
{
namespace
{

// A small window whose controls carry tags.
struct TaggedForm {
    TaggedForm()
    {
        setTag(&window, "60");
        window.setWindowTitle("design");
        cmdStart = add<QPushButton>("cmdStart", "64", "Start");
        // A tag starting with '~' replaces only the tool tip, so the "+" caption stays, as the
        // first test checks.
        cmdPlus = add<QPushButton>("cmdPlus", "~392", "+");
        lblComment = add<QLabel>("lblComment", "8", "Coment.");
        fraRecord = add<QGroupBox>("fraRecord", "81", "Record");
        // An empty tag, and tag 700 for which no text is set, both leave their captions alone.
        cmdPlain = add<QPushButton>("cmdPlain", "", "plain");
        cmdBadTag = add<QPushButton>("cmdBadTag", "700", "bad");
        // Text 5 is set to a lone "~", which gives an empty caption and an empty tip.
        cmdEmpty = add<QPushButton>("cmdEmpty", "5", "empty");
        cmdEmpty->setToolTip("old tip");
        auto *bar = new QMenuBar(&window);
        mnArchivo = bar->addMenu("File");
        setTag(mnArchivo, "22");
        mnPrint = mnArchivo->addAction("&Print");
        setTag(mnPrint, "29");
    }
    // Creates a widget parented to the window, so the window owns it. It then names and tags the
    // widget and sets a group box's title or any other widget's text.
    template <class W> W *add(const char *name, const char *tag, const char *caption)
    {
        auto *w = new W(&window);
        w->setObjectName(name);
        setTag(w, tag);
        if constexpr (std::is_same_v<W, QGroupBox>)
            w->setTitle(caption);
        else
            w->setText(caption);
        return w;
    }

    QWidget window;
    QPushButton *cmdStart, *cmdPlus, *cmdPlain, *cmdBadTag, *cmdEmpty;
    QLabel *lblComment;
    QGroupBox *fraRecord;
    QMenu *mnArchivo;
    QAction *mnPrint;
};

class TranslateTest : public AppTest
{
protected:
    // Writes straight into the fixture app's text table, keyed by text number.
    void setTexts(std::initializer_list<std::pair<int, const char *>> texts)
    {
        for (const auto &[n, text] : texts)
            app.lang.lang_text[n] = text;
    }
    TaggedForm form;
};

TEST_F(TranslateTest, TaggedControlsTakeTheirTexts)
{
    // Whole texts are trimmed before the split at '~', so the caption from text 64 keeps the space
    // before the tilde.
    setTexts({{60, " Test Data "},
              {64, "  Begin ~Starts the run  "},
              {392, " Add a channel "},
              {8, "Comment"},
              {81, "Recording"},
              {22, "&File"},
              {29, "&Print~Print the report"},
              {5, "~"}});
    TranslateForm(app, &form.window);
    EXPECT_EQ(form.window.windowTitle(), " Test Data "); // the window's own text is not trimmed
    EXPECT_EQ(form.cmdStart->text(), "Begin ");
    EXPECT_EQ(form.cmdStart->toolTip(), "Starts the run");
    EXPECT_EQ(form.cmdPlus->text(), "+");
    EXPECT_EQ(form.cmdPlus->toolTip(), "Add a channel");
    EXPECT_EQ(form.lblComment->text(), "Comment");
    EXPECT_EQ(form.fraRecord->title(), "Recording");
    EXPECT_EQ(form.mnArchivo->title(), "&File");
    EXPECT_EQ(form.mnPrint->text(), "&Print");
    EXPECT_EQ(form.mnPrint->toolTip(), "Print the report");
    EXPECT_EQ(form.cmdPlain->text(), "plain");
    EXPECT_EQ(form.cmdBadTag->text(), "bad");
    EXPECT_EQ(form.cmdEmpty->text(), "empty"); // empty caption and tip leave both
    EXPECT_EQ(form.cmdEmpty->toolTip(), "old tip");
}

TEST_F(TranslateTest, EmptyTableBlanksOnlyTheWindowTitle)
{
    // With no texts set, the window's title is still replaced, with empty text, while the controls
    // keep their design captions.
    TranslateForm(app, &form.window);
    EXPECT_EQ(form.window.windowTitle(), "");
    EXPECT_EQ(form.cmdStart->text(), "Start");
    EXPECT_EQ(form.mnPrint->text(), "&Print");
}

TEST_F(TranslateTest, UiFontReachesEveryControl)
{
    // The UI font changes only the family: a control with its own point size keeps that size.
    app.cfg.ui_font = "Liberation Serif";
    QFont big = form.lblComment->font();
    big.setPointSize(30);
    form.lblComment->setFont(big);
    TranslateForm(app, &form.window);
    EXPECT_EQ(form.window.font().family(), "Liberation Serif");
    EXPECT_EQ(form.cmdStart->font().family(), "Liberation Serif");
    EXPECT_EQ(form.lblComment->font().family(), "Liberation Serif");
    EXPECT_EQ(form.lblComment->font().pointSize(), 30);
}

TEST_F(TranslateTest, DebugKeyShowsTextNumbers)
{
    // Debug.lan supplies texts 1 and 2 as number;text lines.
    home.writeFile(home.dataDir() + "/Debug.lan", "1;one\r\n2;two\r\n");
    app.cfg.language = "Debug";
    app.lang.lang_text[64] = "Begin";
    // Neither Shift+F9 nor Ctrl+F8 is the debug key, so the keys are not taken and text 1 stays
    // empty.
    EXPECT_FALSE(LanguageDebugKey(app, &form.window, Qt::Key_F9, Qt::ShiftModifier));
    EXPECT_FALSE(LanguageDebugKey(app, &form.window, Qt::Key_F8, Qt::ControlModifier));
    EXPECT_EQ(app.lang_text(1), "");

    // Ctrl+Shift+F9 loads texts prefixed with their number in parentheses, even text 0 which has
    // no entry, and translates the form again.
    EXPECT_TRUE(
        LanguageDebugKey(app, &form.window, Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(app.lang_text(1), "(1) one");
    EXPECT_EQ(app.lang_text(0), "(0) ");
    EXPECT_EQ(form.cmdStart->text(), "(64) Begin");

    // Ctrl+F9 turns debugging off and reloads the file's texts without prefixes; text 64 keeps its
    // prefixed form.
    EXPECT_TRUE(LanguageDebugKey(app, &form.window, Qt::Key_F9, Qt::ControlModifier));
    EXPECT_EQ(app.lang.debug, 0);
    EXPECT_EQ(app.lang_text(1), "one");
    EXPECT_EQ(app.lang_text(64), "(64) Begin"); // the file does not supply it
}

TEST_F(TranslateTest, ChooserListsLanguageFilesAndSetsTheLanguage)
{
    // Only .lan files count as languages, listed by name without extension, and English appears
    // only once.
    home.writeFile(home.dataDir() + "/Zulu.lan", "1;x\r\n");
    home.writeFile(home.dataDir() + "/notes.txt", "");
    frmLanguage chooser(app);
    const QStringList names = LanguageFileNames();
    EXPECT_TRUE(names.contains("Zulu"));
    EXPECT_TRUE(names.contains("English"));
    EXPECT_FALSE(names.contains("notes"));
    EXPECT_EQ(names.count("English"), 1);
    // The combo box holds exactly the listed names and starts on English.
    EXPECT_EQ(chooser.cmbIdioma->count(), names.size());
    EXPECT_EQ(chooser.cmbIdioma->currentText(), "English");
    EXPECT_TRUE(chooser.cmdAceptar->isDefault());
    EXPECT_EQ(chooser.windowTitle(), "Korvalint");

    // Choosing Zulu and accepting stores it in the configuration and accepts the dialog.
    chooser.cmbIdioma->setCurrentIndex(chooser.cmbIdioma->findText("Zulu"));
    chooser.cmdAceptar->click();
    EXPECT_EQ(app.cfg.language, "Zulu");
    EXPECT_EQ(chooser.result(), QDialog::Accepted);

    frmLanguage again(app);
    // With no selection, accepting stores an empty language.
    again.cmbIdioma->setCurrentIndex(-1);
    again.cmdAceptar->click();
    EXPECT_EQ(app.cfg.language, "");
}

} // namespace
} // namespace kv::common::test
