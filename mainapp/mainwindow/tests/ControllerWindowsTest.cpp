// The controller windows in the whole program: their menu entries, the
// load-cell toolbar button and Ctrl+F2 open them, one of a kind at a time.
#include "ProgramFixture.h"

#include "mainapp/controllerwin/frmLoadCell.h"
#include "mainapp/controllerwin/frmOnLine.h"
#include "mainapp/controllerwin/frmPIDConfiguration.h"
#include "mainapp/controllerwin/frmThrottle.h"

#include <QAction>
#include <QApplication>
#include <QTableWidget>
#include <QTest>

using kv::mainwindow::test::ProgramTest;

namespace
{

template <typename W>
QList<W *> shown()
{
    QList<W *> out;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *w = dynamic_cast<W *>(top); w && w->isVisible())
            out << w;
    return out;
}

} // namespace

TEST_F(ProgramTest, ControllerWindowEntriesOpenTheirWindowsOnce)
{
    using namespace kv::controllerwin;
    w().Form_Load({});
    for (QAction *a : {w().menus.mnThrottleConfig, w().menus.mnLoadCell, w().menus.mnOnline,
                       w().toolButtons.value("loadcell")})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(w().menus.mnEthernetConfig->isEnabled()) << "kept hidden and off";

    w().menus.mnThrottleConfig->trigger();
    w().menus.mnThrottleConfig->trigger();
    EXPECT_EQ(shown<frmThrottle>().size(), 1);
    EXPECT_TRUE(program.link.state.windows.frmThrottle_open);
    shown<frmThrottle>()[0]->close();

    w().menus.mnOnline->trigger();
    ASSERT_EQ(shown<frmOnLine>().size(), 1);
    EXPECT_TRUE(program.link.state.windows.frmOnLine_open);
    frmOnLine *online = shown<frmOnLine>()[0];
    online->grd->setRowCount(0);
    program.link.hooks.CargarCanales(); // an accepted channel list
    EXPECT_GT(online->grd->rowCount(), 0);
    online->close();

    QKeyEvent ctrlF2(QEvent::KeyPress, Qt::Key_F2, Qt::ControlModifier);
    QApplication::sendEvent(&w(), &ctrlF2);
    EXPECT_EQ(shown<frmPIDConfiguration>().size(), 1);
    EXPECT_TRUE(program.link.state.windows.frmPIDConfiguration_open);
    shown<frmPIDConfiguration>()[0]->close();

    w().toolButtons.value("loadcell")->trigger();
    ASSERT_EQ(shown<frmLoadCell>().size(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), shown<frmLoadCell>()[0]) << "modal";
    EXPECT_TRUE(program.link.state.windows.frmLoadCell_open);
    shown<frmLoadCell>()[0]->reject();
    EXPECT_FALSE(program.link.state.windows.frmLoadCell_open);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The controller windows left open when the program goes: each asks the
// link for its state as it ends, while the main window still exists (the
// fixture's end closes the program).
TEST_F(ProgramTest, ControllerWindowsOpenAtTheEndCloseWithTheProgram)
{
    w().Form_Load({});
    for (QAction *a : {w().menus.mnThrottleConfig, w().menus.mnLoadCell, w().menus.mnOnline})
        a->trigger();
    w().hooks.ShowPIDConfiguration();
    EXPECT_TRUE(program.link.state.windows.frmThrottle_open);
    EXPECT_TRUE(program.link.state.windows.frmLoadCell_open);
    EXPECT_TRUE(program.link.state.windows.frmOnLine_open);
    EXPECT_TRUE(program.link.state.windows.frmPIDConfiguration_open);
}
