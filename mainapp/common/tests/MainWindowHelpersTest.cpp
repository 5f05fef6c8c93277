/*
 * Checks the main window helpers. They tint chart toggle buttons with kHighlight when the chart
 * flag is on and with the window background otherwise. They also show a popup label in a chart's
 * bottom-right corner with a countdown, add toolbar actions by key, scale a load-cell factor, and
 * load the print-column flags from the store.
 */
#include "AppFixture.h"

#include "mainapp/common/MainHelpers.h"
#include "mainapp/common/MainWindowHelpers.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>

namespace kv::common::test
{
namespace
{

using namespace kv::chart;

class MainWindowHelpersTest : public AppTest
{
protected:
    QColor buttonColour(QAbstractButton *b) { return b->palette().color(QPalette::Button); }
    // Parent of every widget a test creates, so all of them are deleted with the fixture.
    QWidget window;
};

TEST_F(MainWindowHelpersTest, ToggleButtonsFollowTheChart)
{
    auto *cmdManual = new QPushButton("Manual", &window);
    auto *cmdGroupColors = new QPushButton("Group Colors", &window);
    auto *cmdRanges = new QPushButton("HP average", &window);
    auto *grid = new QTableWidget(2, 8, &window);
    const QColor back = window.palette().color(QPalette::Window);

    // Manual lights up when autoscaling is off.
    control.setAutoScale(0);
    UpdateManualButton(control, cmdManual);
    EXPECT_EQ(buttonColour(cmdManual), kHighlight);
    control.setAutoScale(1);
    UpdateManualButton(control, cmdManual);
    EXPECT_EQ(buttonColour(cmdManual), back);

    control.setGroupChannelColors(1);
    UpdateGroupColorsButton(control, cmdGroupColors);
    EXPECT_EQ(buttonColour(cmdGroupColors), kHighlight);

    // Switching on sets column 5 to 67 pixels, that is 1000 twips at 15 twips per pixel, rounded,
    // and leaves column 6 alone; switching off hides both columns.
    grid->setColumnWidth(5, 0);
    grid->setColumnWidth(6, 90);
    control.setEnableAverageHP(1);
    UpdateAverageButton(control, cmdRanges, grid);
    EXPECT_EQ(buttonColour(cmdRanges), kHighlight);
    EXPECT_EQ(grid->columnWidth(5), 67); // 1000 twips
    EXPECT_EQ(grid->columnWidth(6), 90);
    control.setEnableAverageHP(0);
    UpdateAverageButton(control, cmdRanges, grid);
    EXPECT_EQ(buttonColour(cmdRanges), back);
    EXPECT_EQ(grid->columnWidth(5), 0);
    EXPECT_EQ(grid->columnWidth(6), 0);
    // A title wider than 1000 twips shows whole, as the grid's fit would
    // widen it.
    grid->setHorizontalHeaderItem(5, new QTableWidgetItem("The average power over the range"));
    control.setEnableAverageHP(1);
    UpdateAverageButton(control, cmdRanges, grid);
    // A header title wider than that gets the header's size hint instead.
    EXPECT_GT(grid->columnWidth(5), 67);
    EXPECT_EQ(grid->columnWidth(5), grid->horizontalHeader()->sectionSizeHint(5));
}

TEST_F(MainWindowHelpersTest, PopupSitsInTheChartsBottomRightCorner)
{
    auto *chart = new QWidget(&window);
    chart->setGeometry(20, 30, 400, 300);
    auto *popup = new QLabel(&window);
    int count = 0;
    // With text given, count becomes 10 and the label shows. QRect's bottom-right is inclusive,
    // hence the (1, 1): the chart at (20, 30), sized 400x300, ends at (420, 330).
    ShowPopup(popup, chart, count, "Max 120 HP");
    EXPECT_EQ(count, 10);
    EXPECT_EQ(popup->text(), "Max 120 HP");
    EXPECT_FALSE(popup->isHidden());
    EXPECT_EQ(popup->geometry().bottomRight() + QPoint(1, 1), QPoint(420, 330));

    count = 3;
    chart->move(0, 0);
    // Empty text leaves count and text as they were, but the label still moves to the chart's new
    // corner at (400, 300).
    ShowPopup(popup, chart, count, "");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(popup->text(), "Max 120 HP");
    EXPECT_EQ(popup->geometry().bottomRight() + QPoint(1, 1), QPoint(400, 300));
}

TEST_F(MainWindowHelpersTest, ToolbarButtonsByKey)
{
    QToolBar tool;
    QStringList asked;
    const IconProvider icons = [&](const QString &key) {
        asked << key;
        QPixmap p(16, 16);
        p.fill(Qt::green);
        return QIcon(p);
    };
    QAction *run = AddToolbarButton(&tool, "run", "Start", icons);
    // An empty key makes a separator without asking the provider, so asked holds only run and
    // cortar.
    QAction *sep = AddToolbarButton(&tool, "", "ignored", icons);
    QAction *cut = AddToolbarButton(&tool, "cortar", "", icons);
    EXPECT_EQ(run->objectName(), "run");
    EXPECT_EQ(run->toolTip(), "Start");
    EXPECT_FALSE(run->icon().isNull());
    EXPECT_TRUE(sep->isSeparator());
    EXPECT_EQ(cut->toolTip(), "");
    EXPECT_EQ(asked, QStringList({"run", "cortar"}));
    EXPECT_EQ(tool.actions(), QList<QAction *>({run, sep, cut}));
}

TEST_F(MainWindowHelpersTest, LoadCellScale)
{
    app.cfg.lcell_scale = 32768;
    SetLoadCellScale(app); // no load-cell channel: nothing changes
    control.setGch(3, chkey, 73);
    control.setGch(3, chfactor, 1.0f);
    SetLoadCellScale(app);
    // With a scale of 32768, the factor 1.0 becomes 0.5.
    EXPECT_FLOAT_EQ(control.gch(3, chfactor).toFloat(), 0.5f);
}

TEST_F(MainWindowHelpersTest, PrintColumns)
{
    // With nothing stored, the defaults print eight of the 45 columns.
    LoadPrintColumns(app);
    std::vector<int> printed;
    for (int c = 0; c < 45; ++c)
        if (app.cfg.print_columns[c])
            printed.push_back(c);
    EXPECT_EQ(printed, std::vector<int>({1, 3, 4, 10, 15, 16, 18, 23}));
    app.store.write("kv1_38", "print", "print_column_01", "0");
    app.store.write("kv1_38", "print", "print_column_44", "1.6");
    LoadPrintColumns(app);
    EXPECT_EQ(app.cfg.print_columns[1], 0);
    // Stored values are read as numbers and rounded, so "1.6" gives 2 and "0" clears column 1.
    EXPECT_EQ(app.cfg.print_columns[44], 2);
}

} // namespace
} // namespace kv::common::test
