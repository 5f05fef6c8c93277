// The toolbar of a loaded main window, clicked as the operator clicks it:
// every button reaches its command, and the profile list shows the stored
// profiles.
#include "ProgramFixture.h"

#include "RecordedTest.h"
#include "WindowShot.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestCreation.h"
#include "mainapp/channels/frmChannelConf.h"
#include "mainapp/chartui/frmAbout.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/config/frmConfiguration.h"
#include "mainapp/controllerwin/frmLoadCell.h"
#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/gauges/MDIgauge.h"
#include "mainapp/gauges/frmAlarms.h"
#include "mainapp/mainwindow/MainToolbar.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "mainapp/postrun/frmRatio.h"
#include "mainapp/report/frmPrinter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QToolBar>

#include <functional>
#include <utility>
#include <vector>

using kv::mainwindow::test::ProgramTest;
using Kind = kv::common::Dialogs::Kind;

namespace
{

// Returns the first visible top-level window whose dynamic type is W, in the order
// QApplication::topLevelWidgets lists them, or null when none is shown; hidden windows of that
// type are passed over.
template <typename W>
W *shownWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *w = dynamic_cast<W *>(top); w && w->isVisible())
            return w;
    return nullptr;
}

// Closes the next modal window and tells whether it was a W.
template <typename W>
void closeNextModal(bool &seen)
{
    seen = false; // an earlier entry's window does not count for this one
    // The handler given to answerNextModal records whether the modal window is a W and closes it,
    // so the button's click can return; seen is captured by reference and must outlive the modal,
    // which the test's local flag does.
    kv::common::test::answerNextModal([&seen](QWidget *modal) {
        seen = dynamic_cast<W *>(modal) != nullptr;
        modal->close();
    });
}

// Every dialog request the program makes goes through the handler set here, which records its kind
// and answers with the fixture's current answer; click then presses a toolbar button through the
// widget the toolbar made for it.
class ToolbarTest : public ProgramTest
{
protected:
    ToolbarTest()
    {
        // A button that only asks for a standard dialog is judged by the kind it asked for, such
        // as OpenFiles for "abrir"; the reply carries whatever answer holds when the request
        // comes, so setting answer before the click decides it.
        program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            kinds << r.kind;
            kv::common::Dialogs::Reply reply;
            reply.button = answer;
            return reply;
        });
    }
    // The click goes to the toolbar's own widget for the action, by mouse, as the operator gives
    // it; an unknown key or an action without a widget fails here and returns from the helper
    // only.
    void click(const QString &key)
    {
        QAction *button = w().toolButtons.value(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        QWidget *widget = w().tool->widgetForAction(button);
        ASSERT_NE(widget, nullptr) << key.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    // Kinds gather over the whole test and are never cleared, so a check such as
    // contains(Kind::Print) is also met by a request an earlier button made.
    QList<Kind> kinds;
};

} // namespace

// With two recorded tests loaded, each table entry is clicked in turn and its effect checked; at
// the end, every keyed toolbar button must have been walked.
TEST_F(ToolbarTest, EveryButtonReachesItsCommand)
{
    w().Form_Load({});
    kv::chart::KVView38 &chart = *w().oGraphs;
    kv::test::AddRecordedTest(chart, w().tests, "A", 50);
    kv::test::AddRecordedTest(chart, w().tests, "B", 60);
    w().resize(1920, 1080);
    w().show();
    QList<bool> redraws;
    // The wrapper keeps the original refresh, so the window still redraws; the recorded flags let
    // "redraw" require exactly one refresh, with recalculation.
    const auto refresh = w().hooks.ActualizaTodo;
    w().hooks.ActualizaTodo = [&](bool recalculate) {
        redraws << recalculate;
        refresh(recalculate);
    };

    bool modal = false;
    // The order is relied on: "zoommenos" expects the zoom back at 1 after "zoommas" raised it,
    // and "nuevo" comes last, answering No, and expects no tests left on the chart.
    const struct {
        const char *key;
        std::function<void()> before;
        std::function<bool()> effect;
    } buttons[] = {
        {"abrir", {}, [&] { return kinds.contains(Kind::OpenFiles); }},
        {"cambiar", {}, [&] { return kinds.contains(Kind::Folder); }},
        {"guardar", {}, [&] { return kinds.contains(Kind::SaveFile); }},
        {"run", [&] { answer = QMessageBox::Yes; }, // "not connected: go on?"
         [&] { return program.gauges->frame() && program.gauges->frame()->isVisible(); }},
        {"ratio", {},
         [&] {
             // The loop below closes only modal windows, so this non-modal tool is closed where it
             // is found.
             auto *tool = shownWindow<kv::postrun::frmRatio>();
             if (tool)
                 tool->close(); // not modal: it goes here
             return tool != nullptr;
         }},
        {"zoommas", {}, [&] { return chart.zoom() > 1; }},
        {"zoommenos", {}, [&] { return chart.zoom() == 1; }},
        {"redraw", {}, [&] { return redraws == QList<bool>{true}; }},
        {"cortar", {}, [&] { return w().cut_mode; }},
        {"tools", [&] { closeNextModal<kv::config::frmConfiguration>(modal); },
         [&] { return modal; }},
        {"canales", [&] { closeNextModal<kv::channels::frmChannelConf>(modal); },
         [&] { return modal; }},
        {"loadcell", {},
         [&] { return shownWindow<kv::controllerwin::frmLoadCell>() != nullptr; }},
        {"alarms", {}, [&] { return shownWindow<kv::gaugewin::frmAlarms>() != nullptr; }},
        {"label", {}, [&] { return chart.ShowLabel() == 1; }},
        {"arrange", {}, [&] { return app().cfg.arrange == 0; }},
        {"about", [&] { closeNextModal<kv::chartui::frmAbout>(modal); }, [&] { return modal; }},
        {"previo", [&] { closeNextModal<kv::report::frmPrinter>(modal); }, [&] { return modal; }},
        {"imprimir", {}, [&] { return kinds.contains(Kind::Print); }},
        {"nuevo", [&] { answer = QMessageBox::No; }, [&] { return chart.testcount() == 0; }},
    };

    QStringList walked;
    for (const auto &b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        SCOPED_TRACE(b.key);
        // A disabled button ends the whole test here, before later buttons are tried.
        ASSERT_TRUE(w().toolButtons.value(key)->isEnabled());
        // The shared modal flag and the redraw record start empty for each entry, so a window or
        // refresh from an earlier button does not count.
        modal = false;
        redraws.clear();
        if (b.before)
            b.before();
        click(key);
        EXPECT_TRUE(b.effect());
        walked << key;
        // A window the button opened goes again before the next one.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != &w() && top->isVisible() && top->isModal())
                top->close();
    }
    // A keyed button in the toolbar's table with no entry above fails here; entries whose key is
    // empty are skipped.
    for (const kv::mainwindow::ToolbarButton &b : kv::mainwindow::kToolbarButtons) {
        if (*b.key) {
            EXPECT_TRUE(walked.contains(QString::fromLatin1(b.key))) << b.key;
        }
    }
    // Windows closed during the walk may still be queued for deferred deletion; they are deleted
    // here, before the fixture is torn down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The profile list shows the stored profiles; in a fresh store profile 1
// exists unnamed and shows under the dyno name, which it keeps.
TEST_F(ToolbarTest, ProfileListShowsTheStoredProfiles)
{
    // Each case writes settings as "section/key" pairs into an emptied store and names the list
    // expected and its current item; with two dynos and no sel_dyno, the first profile, "Roller
    // 4WD", is current.
    const struct {
        std::vector<std::pair<const char *, const char *>> stored; // "section/key", value
        QStringList shown;
        const char *current;
    } cases[] = {
        {{}, {"VU325"}, "VU325"},
        {{{"main/dyno_name", "Hall 2"}}, {"Hall 2"}, "Hall 2"},
        {{{"main/number_dynos", "2"},
          {"main/sel_dyno", "2"},
          {"main/dyno_name", "Hall 2"},
          {"dyno1/name", "Roller 4WD"}},
         {"Roller 4WD", "Hall 2"},
         "Hall 2"},
        {{{"main/number_dynos", "2"}, {"dyno1/name", "Roller 4WD"}, {"dyno2/name", "Bike"}},
         {"Roller 4WD", "Bike"}, "Roller 4WD"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.current);
        // A new program per case reads the same config directory, so the main, dyno1 and dyno2
        // sections are removed first and an earlier case's writes do not carry over.
        kv::mainwindow::Program p(QString::fromStdString(home.configDir()));
        for (const char *section : {"main", "dyno1", "dyno2"})
            p.app.store.remove(kv::common::kAppSettings, section);
        for (const auto &[name, value] : c.stored) {
            const QStringList key = QString::fromLatin1(name).split('/');
            p.app.store.write(kv::common::kAppSettings, key[0], key[1], value);
        }
        p.window->Form_Load({});
        p.window->resize(1920, 1080);
        p.window->show();
        QComboBox *list = p.window->CmbConfigs;
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->itemText(i);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(list->currentText(), c.current);
        // The configuration's dyno name follows the item the list shows as current.
        EXPECT_EQ(p.app.cfg.dyno_name, c.current);
        EXPECT_TRUE(list->isVisible());
        // The list must be at least as wide as its current text, so the name is not cut off.
        EXPECT_GE(list->width(), list->fontMetrics().horizontalAdvance(c.current));
    }
}

// A loaded window at 1920x1080, also with a larger font, at 1366x768 and
// at 800x600 with the simulated bench's note: the status panels show their
// texts whole, none over another.
TEST_F(ToolbarTest, StatusPanelsShowTheirTextsWhole)
{
    // Points of 0 keep the application's font; 14 sets a larger point size for that case only.
    const struct {
        int points, width, height;
    } cases[] = {{0, 1920, 1080}, {14, 1920, 1080}, {0, 1366, 768}, {0, 800, 600}};
    for (const auto &[points, width, height] : cases) {
        SCOPED_TRACE(points);
        SCOPED_TRACE(width);
        // The application font is global and read by every later case and test, so it is saved
        // here and put back at the end of each case.
        const QFont before = QApplication::font();
        if (points > 0) {
            QFont larger = before;
            larger.setPointSize(points);
            QApplication::setFont(larger);
        }
        kv::mainwindow::Program p(QString::fromStdString(home.configDir()));
        kv::mainwindow::frmMain &win = *p.window;
        win.Form_Load({});
        kv::analysis::AddTest(win.testContext, "RUN7");
        kv::analysis::AddTest(win.testContext, "RUN8");
        win.estado->setText("connect", p.app.lang_text(173));
        win.estado->setText("comment",
                            "Simulated bench: the driver runs the engine when the test starts");
        win.resize(width, height);
        win.show();
        // Pending layout events run before geometries are read, so the panels have their shown
        // sizes.
        QApplication::processEvents();
        QList<QLabel *> shown;
        for (QLabel *panel : win.estado->findChildren<QLabel *>()) {
            if (!panel->isVisible())
                continue;
            SCOPED_TRACE(panel->objectName().toStdString());
            // Each visible panel must fit its whole text in width and one line in height, lie
            // inside the status bar and overlap no panel checked before it.
            EXPECT_GE(panel->contentsRect().width(),
                      panel->fontMetrics().horizontalAdvance(panel->text()));
            EXPECT_GE(panel->contentsRect().height(), panel->fontMetrics().height());
            EXPECT_TRUE(win.estado->rect().contains(panel->geometry()));
            for (QLabel *other : shown)
                EXPECT_FALSE(panel->geometry().intersects(other->geometry()))
                    << "over " << other->objectName().toStdString();
            shown << panel;
        }
        if (width == 800)
            kv::test::SaveShot(win, "main-800x600");
        QApplication::setFont(before);
    }
}

// Every button says what it does in plain words, and the cut and print
// buttons show scissors and a printer, not the style's bin and floppy disk.
TEST_F(ToolbarTest, EveryButtonHasAPlainTipAndItsOwnPicture)
{
    w().Form_Load({});
    w().show();
    for (QAction *a : w().toolButtons) {
        const std::string key = a->objectName().toStdString();
        EXPECT_FALSE(a->toolTip().isEmpty()) << key;
        EXPECT_FALSE(a->toolTip().contains('&')) << key << ": " << a->toolTip().toStdString();
    }
    EXPECT_EQ(w().toolButtons.value("abrir")->toolTip(), "Open");
    EXPECT_EQ(w().toolButtons.value("about")->toolTip(), "About...");
    // Icons are rendered at the toolbar's side and converted to one pixel format, so two pictures
    // compare equal only pixel for pixel.
    const auto picture = [](const QIcon &icon) {
        return icon.pixmap(kv::mainwindow::kToolbarIconSide)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    };
    const QStyle *style = QApplication::style();
    // "imprimir" appears twice so the printer picture is compared with both stock pictures, the
    // floppy disk and the save button.
    for (const auto &[key, stock] : {std::pair{"cortar", QStyle::SP_DialogDiscardButton},
                                     std::pair{"imprimir", QStyle::SP_DriveFDIcon},
                                     std::pair{"imprimir", QStyle::SP_DialogSaveButton}}) {
        const QImage shown = picture(w().toolButtons.value(key)->icon());
        EXPECT_FALSE(shown.isNull()) << key;
        EXPECT_NE(shown, picture(style->standardIcon(stock))) << key;
    }
    kv::test::SaveShot(*w().tool, "toolbar");
}
