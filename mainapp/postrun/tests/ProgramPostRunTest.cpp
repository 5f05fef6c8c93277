// The exports and the average from the main window's menus, with the real
// channel chooser and average window.
#include "mainapp/mainwindow/tests/ProgramFixture.h"

#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/postrun/frmAverage.h"
#include "mainapp/postrun/frmExport.h"

#include "Legibility.h"
#include "PlacedCursor.h"
#include "RecordedTest.h"
#include "WindowShot.h"
#include "chartcontrol/KVView38.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

#include <algorithm>
#include <limits>

using kv::mainwindow::test::ProgramTest;
using namespace kv::chart;

namespace
{

// Fixture for the post-run menu tests. Each test gets its own folder under the temporary home, and
// every file dialog is answered from `path` through the handler below.
class PostRunTest : public ProgramTest
{
protected:
    PostRunTest()
    {
        folder = QString::fromStdString(home.root()) + "/";
        // Every request is kept, in order. A non-empty `path` accepts the dialog with that one
        // path; an empty one leaves it unaccepted, as Cancel would.
        program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            requests << r;
            kv::common::Dialogs::Reply reply;
            reply.accepted = !path.isEmpty();
            if (!path.isEmpty())
                reply.paths = {path};
            return reply;
        });
        // The window's load step runs here, so each test starts on a loaded main window.
        w().Form_Load({});
    }
    // Adds a recorded run as the newest test and gives it a name and a file path in grid column
    // 34. The raw export's offered name is built from that path, as the next test shows with
    // RUN1.csv.
    void addTest(const QString &name, float power)
    {
        kv::test::AddRecordedTest(*w().oGraphs, w().tests, name, power);
        w().oGraphs->setTest(TD_Name, name);
        w().tests.setTextMatrix(1, 34, folder + name + ".kv1");
    }
    // Reads the whole file as Latin-1. A file that cannot be opened fails the expectation but lets
    // the test go on with an empty string.
    QString read(const QString &file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromLatin1(f.readAll());
    }
    // True when any dialog since construction was a warning, wherever it came in the list.
    bool warned() const
    {
        for (const auto &r : requests)
            if (r.kind == kv::common::Dialogs::Kind::Warning)
                return true;
        return false;
    }

    // `path` is the answer to every file dialog, and empty means Cancel; `requests` holds each
    // dialog request seen.
    QString folder, path;
    QList<kv::common::Dialogs::Request> requests;
};

// The raw export goes through the channel chooser. Here the first of its four channels is left
// out, and clicking the compensation box must store its new value before Accept.
TEST_F(PostRunTest, TheRawExportWritesTheChosenChannels)
{
    addTest("RUN1", 100);
    path = folder + "raw.csv";
    kv::common::test::answerNextModal([](QWidget *modal) {
        auto *chooser = qobject_cast<kv::postrun::frmExport *>(modal);
        ASSERT_TRUE(chooser);
        ASSERT_EQ(chooser->lstCanales->count(), 4);
        chooser->lstCanales->item(0)->setCheckState(Qt::Unchecked); // no time column
        chooser->chkCompensate->click();                            // stored at once
        chooser->cmdAceptar->click();
    });
    w().menus.mnGuardarDatos->trigger();
    ASSERT_EQ(requests.size(), 1);
    // The offered name drops the test file's extension.
    EXPECT_EQ(requests[0].path, folder + "RUN1.csv");
    // Rows end in CRLF. The title line lists channels 1 to 3, each followed by ';', with the time
    // channel gone.
    const QStringList lines = read(path).split("\r\n");
    EXPECT_EQ(lines[0], "Test Name: RUN1");
    EXPECT_TRUE(lines.contains(w().oGraphs->Info(1, chname).toString() + ";" +
                               w().oGraphs->Info(2, chname).toString() + ";" +
                               w().oGraphs->Info(3, chname).toString() + ";"));
    // The default "1" is passed so that only a value really written by the click reads "0".
    EXPECT_EQ(app().store.read(kv::common::kAppSettings, "main", "compensate_export", "1"), "0");
}

// Power is NaN and torque is minus infinity at every sample; neither may show up as text in either
// export.
TEST_F(PostRunTest, BothExportsWriteASampleThatIsNotANumberAsAnEmptyField)
{
    addTest("RUN1", 100);
    KVView38 &chart = *w().oGraphs;
    const std::int16_t power = chart.FindCh(50), torque = chart.FindCh(51);
    for (std::int32_t s = 0; s < chart.count(); ++s) {
        chart.setDataMatrix(s, power, std::numeric_limits<float>::quiet_NaN());
        chart.setDataMatrix(s, torque, -std::numeric_limits<float>::infinity());
    }
    chart.setInfo(chart.FindCh(48), chdecs, 32767); // bounded when written
    path = folder + "raw.csv";
    kv::common::test::answerNextModal(
        [](QWidget *modal) { qobject_cast<kv::postrun::frmExport *>(modal)->cmdAceptar->click(); });
    w().menus.mnGuardarDatos->trigger();
    const QStringList raw = read(path).split("\r\n");
    // The first line with five or more semicolons is the title line, and the line after it is
    // sample 0. Its last two fields, power and torque, must be empty.
    const qsizetype first = raw.indexOf(QRegularExpression(".*;.*;.*;.*;.*;"));
    ASSERT_GE(first, 0);
    EXPECT_TRUE(raw[first + 1].endsWith(" ;;;")) << raw[first + 1].toStdString();

    path = folder + "power.csv";
    w().menus.mnGuardarPotencia->trigger();
    // Power export rows start with a space and a number. Each must be: time, a value with exactly
    // nine decimals, an integer, then empty power and torque fields.
    const QStringList rows = read(path).split("\r\n").filter(QRegularExpression("^ [.,0-9]+ ;"));
    ASSERT_FALSE(rows.isEmpty());
    for (const QString &row : rows)
        EXPECT_TRUE(QRegularExpression("^ \\S+ ;\\d+[.,]\\d{9}; \\d+ ;;;$").match(row).hasMatch())
            << row.toStdString();
}

// A channel shorter than its test (one added during the run) has empty
// fields past its last sample; a roller sample that is not a number gives no
// power row and no step mark, even as the first sample read.
TEST_F(PostRunTest, TheExportsLeaveNoHolesForWhatAChannelLacks)
{
    addTest("RUN1", 100);
    KVView38 &chart = *w().oGraphs;
    chart.setTest(TD_PreCount, 50); // as recorded: row 50 is the first the power export reads
    // Channel code 60 is given only 100 samples, fewer than the test holds.
    const std::int16_t lambda = chart.AddCh(60, 100);
    for (std::int32_t s = 0; s < 100; ++s)
        chart.setDataMatrix(s, lambda, 1.5f);
    const std::int16_t roller = chart.FindCh(48);
    chart.setDataMatrix(50, roller, std::numeric_limits<float>::quiet_NaN()); // first read
    chart.setDataMatrix(120, roller, std::numeric_limits<float>::infinity());

    path = folder + "raw.csv";
    kv::common::test::answerNextModal(
        [](QWidget *modal) { qobject_cast<kv::postrun::frmExport *>(modal)->cmdAceptar->click(); });
    w().menus.mnGuardarDatos->trigger();
    const QStringList raw = read(path).split("\r\n");
    // Sample rows start with a space, so the first line that does not and has six or more
    // semicolons is the title line.
    const qsizetype first = raw.indexOf(QRegularExpression("^[^ ].*;.*;.*;.*;.*;.*;$"));
    ASSERT_GE(first, 0);
    ASSERT_GE(raw.size(), first + 1 + 299);
    // Row `first + 100` is sample 99, the added channel's last sample, which holds 1.5.
    EXPECT_TRUE(raw[first + 100].contains(QRegularExpression(" 1[.,]5 ;$")))
        << raw[first + 100].toStdString();
    // From sample 100 on, the first five fields are filled and the added channel's field is empty.
    for (int s : {100, 101, 298})
        EXPECT_TRUE(QRegularExpression("^( \\S+ ;){5};$").match(raw[first + 1 + s]).hasMatch())
            << s << ": " << raw[first + 1 + s].toStdString();

    path = folder + "power.csv";
    w().menus.mnGuardarPotencia->trigger();
    const QStringList rows = read(path).split("\r\n").filter(QRegularExpression("^ [.,0-9]+ ;"));
    // Each power row needs six fields, a non-empty second field and a numeric step in the third.
    // Steps must rise strictly from 0, so the NaN at row 50 and the infinity at row 120 add
    // neither a row nor a repeated step.
    ASSERT_GE(rows.size(), 3);
    float mark = 0;
    for (const QString &row : rows) {
        const QStringList f = row.split(';');
        ASSERT_EQ(f.size(), 6) << row.toStdString();
        bool number = false;
        const float step = f[2].trimmed().toFloat(&number);
        EXPECT_TRUE(number && !f[1].isEmpty()) << row.toStdString();
        EXPECT_GT(step, mark) << row.toStdString();
        mark = step;
    }
}

// Power and torque end where the smoothing reaches: both exports end there
// too, the raw one with empty fields past it, the power one with its rows.
TEST_F(PostRunTest, TheExportsEndWherePowerEnds)
{
    addTest("RUN1", 100);
    KVView38 &chart = *w().oGraphs;
    // With a smoothing of 10 and the second low pass off, HPcalculate leaves power 10 samples
    // short of the count; the assertion checks that reach.
    chart.setTest(TD_HFfilter, 10);
    chart.setTest(TD_LowPass2, 0);
    chart.HPcalculate();
    const int reach = chart.count() - 10;
    const std::int16_t power = chart.FindCh(50), torque = chart.FindCh(51);
    ASSERT_EQ(chart.Info(power, chpos).toInt(), reach);

    path = folder + "raw.csv";
    kv::common::test::answerNextModal(
        [](QWidget *modal) { qobject_cast<kv::postrun::frmExport *>(modal)->cmdAceptar->click(); });
    w().menus.mnGuardarDatos->trigger();
    const QStringList raw = read(path).split("\r\n");
    const qsizetype titles = raw.indexOf(QRegularExpression("^[^ ].*;.*;.*;.*;.*;$"));
    ASSERT_GE(titles, 0);
    const QStringList names = raw[titles].split(';');
    const qsizetype hp = names.indexOf(chart.Info(power, chname).toString());
    const qsizetype tq = names.indexOf(chart.Info(torque, chname).toString());
    ASSERT_GE(hp, 0);
    ASSERT_GE(tq, 0);
    ASSERT_GE(raw.size(), titles + 1 + chart.count());
    // The export's rows end one before the count.
    for (int s = reach - 2; s < chart.count() - 1; ++s) {
        const QStringList f = raw[titles + 1 + s].split(';');
        ASSERT_GT(f.size(), std::max(hp, tq)) << s << ": " << raw[titles + 1 + s].toStdString();
        EXPECT_EQ(f[hp].isEmpty(), s >= reach) << s << ": " << raw[titles + 1 + s].toStdString();
        EXPECT_EQ(f[tq].isEmpty(), s >= reach) << s << ": " << raw[titles + 1 + s].toStdString();
    }

    path = folder + "power.csv";
    w().menus.mnGuardarPotencia->trigger();
    const QStringList rows = read(path).split("\r\n").filter(QRegularExpression("^ [.,0-9]+ ;"));
    ASSERT_GE(rows.size(), 3);
    // The last power row's time, with a decimal comma read as a point, must be under reach / 50 s.
    // For example, with reach 290 it must be below 5.8 s.
    const double last = rows.back().split(';')[0].trimmed().replace(',', '.').toDouble();
    EXPECT_LT(last, reach / 50.0) << rows.back().toStdString();
}

// A channel recorded at 10 per second beside rows at 50 holds 10 samples
// before the start where the test holds 50 rows; it reads 1 until 2 s after
// the start and 4 from then on. The cursor, the status bar and the raw
// export read it so at every row, and the chart draws its step at 2 s (in
// speed: at the roller's speed then, row 150's).
TEST_F(PostRunTest, AChannelOfItsOwnRateIsReadAndExportedAtItsOwnTimes)
{
    addTest("RUN1", 100);
    KVView38 &chart = *w().oGraphs;
    // With 50 rows before the start at 50 per second, that is 1 s; the 10-per-second channel then
    // holds 10 samples before the start. Its sample 30, the first that reads 4, is 2 s after the
    // start, at row 50 + 2 × 50 = 150.
    chart.setTest(TD_PreCount, 50);
    const std::int16_t own = chart.AddCh(74, 60);
    chart.setInfo(own, chfreq, 10);
    for (std::int32_t k = 0; k < 60; ++k)
        chart.setDataMatrix(k, own, k < 30 ? 1.0f : 4.0f);
    const QString name = chart.Info(own, chname).toString();
    // One decimal, so the status bar shows "1.0" or "4.0".
    chart.setGch(chart.FindGch(74), chdecs, 1);
    chart.setSelKey(74);
    w().show();
    chart.resize(900, 500);
    kv::test::SaveShot(chart, "own_rate_channel_time");

    // Row 140 is still before the step, row 150 is on it and row 298 is near the end. The cursor
    // may land one row off.
    for (const auto &[row, value] : {std::pair{140, 1.0f}, {150, 4.0f}, {298, 4.0f}}) {
        ASSERT_GT(kv::test::PlaceCursor(chart, row), 0) << row;
        EXPECT_NEAR(chart.curPos(), row, 1);
        EXPECT_EQ(chart.CursorValue(74), value) << row;
        const QString status = w().estado->text("channel");
        EXPECT_TRUE(status.startsWith(name + "= " + (value == 1 ? "1.0" : "4.0")))
            << row << ": " << status.toStdString();
    }

    // Events are processed so that the shot shows the chart redrawn in mode 1.
    chart.setMode(1);
    QApplication::processEvents();
    kv::test::SaveShot(chart, "own_rate_channel_speed");

    path = folder + "raw.csv";
    kv::common::test::answerNextModal(
        [](QWidget *modal) { qobject_cast<kv::postrun::frmExport *>(modal)->cmdAceptar->click(); });
    w().menus.mnGuardarDatos->trigger();
    const QStringList raw = read(path).split("\r\n");
    const qsizetype titles = raw.indexOf(QRegularExpression("^[^ ].*;.*;.*;.*;.*;.*;$"));
    ASSERT_GE(titles, 0);
    const qsizetype column = raw[titles].split(';').indexOf(name);
    ASSERT_GE(column, 0) << raw[titles].toStdString();
    ASSERT_GE(raw.size(), titles + chart.count());
    // Every exported row below count - 1 must read "1" before row 150 and "4" from row 150 on.
    for (int s = 0; s < chart.count() - 1; ++s) {
        const QStringList f = raw[titles + 1 + s].split(';');
        ASSERT_GT(f.size(), column) << s;
        EXPECT_EQ(f[column].trimmed(), s < 150 ? "1" : "4") << s;
    }
}

TEST_F(PostRunTest, AClosedChooserOrAFailedWriteIsNoSilentExport)
{
    addTest("RUN1", 100);
    path = folder + "raw.csv";
    // Closing the chooser instead of accepting it must end the export before any save dialog opens
    // or any file is written.
    kv::common::test::answerNextModal([](QWidget *modal) { modal->close(); });
    w().menus.mnGuardarDatos->trigger();
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_FALSE(QFile::exists(path));

    // The folder does not exist, so the write fails; a warning must be shown.
    path = folder + "missing/power.csv";
    w().menus.mnGuardarPotencia->trigger();
    EXPECT_TRUE(warned());
}

TEST_F(PostRunTest, TheImageIsTheChartInPrintColours)
{
    addTest("RUN1", 100);
    w().oGraphs->resize(600, 400);
    // Both formats come out at the chart's 600 × 400 size. The file signatures follow: "BM" at the
    // start of the BMP, "PNG" at bytes 1 to 3 of the PNG.
    for (const char *name : {"image.bmp", "image.png"}) {
        path = folder + name;
        w().menus.mnSavePic2->trigger();
        QImage image(path);
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_EQ(image.size(), QSize(600, 400));
    }
    EXPECT_TRUE(read(folder + "image.bmp").startsWith("BM"));
    EXPECT_TRUE(read(folder + "image.png").mid(1, 3) == "PNG");
}

// A name typed without an extension in an export's save dialog gets the
// dialog's own (File › Export HP with "T2_hp" writes T2_hp.csv); a name
// with one keeps it.
TEST_F(PostRunTest, AnExportNameTypedWithoutExtensionGetsTheDialogs)
{
    addTest("RUN1", 100);
    const struct {
        // A pointer to the MainMenus member, so one loop can trigger each entry.
        QAction *kv::mainwindow::MainMenus::*entry;
        const char *typed, *written;
    } cases[] = {
        {&kv::mainwindow::MainMenus::mnGuardarPotencia, "T2_hp", "T2_hp.csv"},
        {&kv::mainwindow::MainMenus::mnGuardarDatos, "T2_raw", "T2_raw.csv"},
        {&kv::mainwindow::MainMenus::mnSavePic2, "T2_chart", "T2_chart.bmp"},
        {&kv::mainwindow::MainMenus::mnGuardarPotencia, "T2_hp.txt", "T2_hp.txt"},
    };
    for (const auto &c : cases) {
        path = folder + c.typed;
        // Only the raw export opens the channel chooser, so only it needs an answer queued first.
        if (c.entry == &kv::mainwindow::MainMenus::mnGuardarDatos)
            kv::common::test::answerNextModal([](QWidget *modal) {
                qobject_cast<kv::postrun::frmExport *>(modal)->cmdAceptar->click();
            });
        (w().menus.*c.entry)->trigger();
        EXPECT_TRUE(QFile::exists(folder + c.written)) << c.written;
        // When an extension was added, nothing may be written under the bare typed name.
        if (QString(c.typed) != c.written) {
            EXPECT_FALSE(QFile::exists(path)) << c.typed;
        }
    }
    EXPECT_FALSE(warned());
}

// File › Save Image: the chart as the report prints it, on a white page,
// offered as "Image" in the test folder; a bare name becomes a bitmap.
TEST_F(PostRunTest, FileSaveImageIsTheChartOnAWhitePageInTheTestFolder)
{
    addTest("RUN1", 100);
    // The save dialog must offer "Image" inside this configured test folder.
    app().cfg.test_folder = folder + "runs";
    ASSERT_TRUE(QDir().mkpath(app().cfg.test_folder));
    w().oGraphs->resize(800, 500);
    path = folder + "runs/chart";
    w().menus.mnSavePic->trigger();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.first().kind, kv::common::Dialogs::Kind::SaveFile);
    EXPECT_EQ(requests.first().path, folder + "runs/Image");
    // The bare name "chart" gets ".bmp" added, and only that file is written.
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(read(path + ".bmp").startsWith("BM"));
    const QImage image(path + ".bmp");
    ASSERT_EQ(image.size(), QSize(800, 500));
    kv::test::SaveImageShot(image, "chart-image-800x500");

    // A white page; axes, grid and labels stand out from it, and no dark
    // ground or text patches remain.
    int white = 0, marks = 0, dark = 0;
    // A pixel can count both as a mark and as dark. For this 800 × 500 image (400,000 pixels), the
    // checks need over 320,000 white pixels, over 2,000 marks and under 20,000 dark ones.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == Qt::white)
                ++white;
            else if (kv::test::ContrastRatio(c, Qt::white) >= 3)
                ++marks;
            if (kv::test::RelativeLuminance(c) < 0.02)
                ++dark;
        }
    const int all = image.width() * image.height();
    EXPECT_GT(white, all * 8 / 10);
    EXPECT_GT(marks, all / 200);
    EXPECT_LT(dark, all / 20);
}

// Returns the first visible average window found among the descendants of the top-level widgets,
// or null if none is showing.
kv::postrun::frmAverage *averageWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *found = top->findChild<kv::postrun::frmAverage *>(); found && found->isVisible())
            return found;
    return nullptr;
}

// With a single test, the average is refused with a warning and its window never opens.
TEST_F(PostRunTest, AverageNeedsTwoTests)
{
    addTest("RUN1", 100);
    w().menus.mnAverage->trigger();
    EXPECT_TRUE(warned());
    EXPECT_EQ(averageWindow(), nullptr);
}

TEST_F(PostRunTest, TheAverageTestFromTheMenu)
{
    addTest("RUN1", 100);
    addTest("RUN2", 120);
    w().menus.mnAverage->trigger();
    kv::postrun::frmAverage *window = averageWindow();
    ASSERT_TRUE(window);
    // Both tests are listed. The first channel item is bold and must stay checked when the test
    // tries to uncheck it.
    ASSERT_EQ(window->lst->topLevelItemCount(), 2);
    QTreeWidgetItem *bold = window->lstChannels->topLevelItem(0);
    ASSERT_TRUE(bold && bold->font(0).bold());
    bold->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(bold->checkState(0), Qt::Checked);

    // Accept adds the average as a third test, placed at grid row 1, which is test 0.
    window->cmdAceptar->click();
    KVView38 &chart = *w().oGraphs;
    ASSERT_EQ(chart.testcount(), 3);
    // Named as every new test is.
    EXPECT_EQ(w().tests.TextMatrix(1, 1), "AVERAGE");
    EXPECT_EQ(w().tests.TextMatrix(1, 19), "1");
    chart.setTestsel(0);
    // The average test must not be recalculable, and the RPM ratio must stay at 2.5.
    EXPECT_EQ(chart.Test(TD_Recalculable).toInt(), 0);
    EXPECT_EQ(chart.Test(TD_Name).toString(), "AVERAGE") << "the name its exports and legend show";
    EXPECT_FLOAT_EQ(app().cfg.rpm_ratio, 2.5f);
    // Power, channel code 50, must be among the average test's channels.
    EXPECT_GE(chart.FindCh(50), 0);
}

} // namespace
