// The report printed to PDF from the main window's File menu and toolbar,
// and the preview window shown from them.
#include "ReportFixture.h"

#include "mainapp/channels/ChannelKey.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "WindowShot.h"
#include "mainapp/report/frmPrinter.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <cmath>

using kv::report::frmPrinter;
using kv::report::test::ReportTest;

namespace
{

int pagesOf(const QString &info)
{
    const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Rows of the image that hold a dark run at least half its width long.
QList<int> longLines(const QImage &image)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0, best = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = qGray(image.pixel(x, y)) < 128 ? run + 1 : 0;
            best = std::max(best, run);
        }
        if (best > image.width() / 4 && (rows.isEmpty() || rows.last() + 1 < y))
            rows << y;
    }
    return rows;
}

// The bounding box of the dark pixels.
QRect ink(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST_F(ReportTest, PagesFollowDataAtPage)
{
    const struct {
        int dataPage;
        int pages;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}};
    for (const auto &c : cases) {
        app().cfg.print_data_page = std::int16_t(c.dataPage);
        QFile::remove(pdf);
        w().menus.mnImprimir->trigger();
        EXPECT_EQ(pagesOf(pdfInfo()), c.pages) << "data at page " << c.dataPage;
    }
}

TEST_F(ReportTest, HeaderColumnsAndDataTableReachThePdf)
{
    app().cfg.dyno_name = "Bench 7";
    app().cfg.print_columns.fill(0);
    for (int col : {4, 1, 3})
        app().cfg.print_columns[col] = 1;
    // C as a recorded run leaves it: 50 samples before its start, which is
    // 1 second into the time axis.
    chart().setTestsel(chart().TestSelCUR());
    chart().setTest(kv::chart::TD_PreCount, 50);
    chart().setTest(kv::chart::TD_TimeOffset, 1.0f);
    w().menus.mnImprimir->trigger();
    const QString text = pdfText();
    EXPECT_TRUE(text.contains("KORVALINT-Ver")) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Dyno:\\s*Bench 7")));
    EXPECT_TRUE(text.contains(QRegularExpression("Roller inertia:\\s*4.6")));
    // The chosen columns in grid order, one row per test on the chart.
    const QString name = w().tests.TextMatrix(0, 1), power = w().tests.TextMatrix(0, 3),
                  torque = w().tests.TextMatrix(0, 4);
    const qsizetype titles = text.indexOf(name);
    ASSERT_GE(titles, 0);
    EXPECT_LT(titles, text.indexOf(power, titles));
    EXPECT_LT(text.indexOf(power, titles), text.indexOf(torque, titles));
    for (const char *test : {"A", "B", "C"})
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\n\\s*%1\\s").arg(test))));
    // The selected test's data table (time mode, steps of 0.2 s) from its
    // first run sample, sample 50, whose time is 1 second: the first mark
    // passed is 1.2 s, at or below its sample's time.
    EXPECT_TRUE(text.contains(QRegularExpression("Test:\\s*C")));
    const QRegularExpressionMatch first = QRegularExpression("\\n\\s*(\\d+\\.\\d\\d)\\s").match(text, text.indexOf("(s)"));
    ASSERT_TRUE(first.hasMatch());
    EXPECT_EQ(first.captured(1), "1.20");
}

// An average has no samples before its start: its table begins at its
// first bin, by time and by engine speed, and a maximum among its first
// bins keeps its red row. A recorded run's begins at sample 50 as ever.
TEST_F(ReportTest, TheDataTableStartsAtTheTestsFirstRunSample)
{
    // C, the selected test, averaged: power peaks on bin 20, torque on 30.
    chart().setTestsel(chart().TestSelCUR());
    const std::int16_t power = chart().FindCh(50), torque = chart().FindCh(51);
    for (int i = 0; i < chart().count(); ++i) {
        chart().setDataMatrix(i, power, 70 - 0.01f * float((i - 20) * (i - 20)));
        chart().setDataMatrix(i, torque, 28 - 0.01f * float((i - 30) * (i - 30)));
    }
    const auto firstRow = [this] {
        const QString text = pdfText();
        const QRegularExpressionMatch m =
            QRegularExpression("\\n\\s*(-?\\d+(\\.\\d\\d)?)\\s+\\d").match(text, text.indexOf("Test:"));
        return m.hasMatch() ? m.captured(1) : QString();
    };
    const auto hasRow = [this](const QString &row) {
        return pdfText().contains(QRegularExpression("\\n\\s*" + row + "\\s"));
    };
    const struct {
        const char *what;
        int mode, preCount;
        QString first, maxPower, maxTorque;
    } cases[] = {
        // Time: 0.02 s a sample, marks 0.2 s apart; the first mark passed
        // (0 s) gives no row, a maximum's row follows its mark's.
        {"average by time", 0, 0, "0.20", "0.40\\s+\\S+\\s+\\S+\\s*\\n\\s*0.40",
         "0.60\\s+\\S+\\s+\\S+\\s*\\n\\s*0.60"},
        // Engine speed: 25 rpm a sample, marks 250 rpm apart; a maximum's
        // row with its own sample's time.
        {"average by engine speed", 2, 0, "250", "500\\s+\\S+\\s+\\S+\\s+0.40",
         "750\\s+\\S+\\s+\\S+\\s+0.60"},
        // A recorded run: from sample 50 (1250 rpm), its maxima before it
        // not listed.
        {"recorded run by engine speed", 2, 50, "1500", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        chart().setTestsel(chart().TestSelCUR());
        chart().setTest(kv::chart::TD_PreCount, c.preCount);
        w().optX->setCurrentIndex(c.mode == 0 ? 2 : 0);
        w().optX->setCurrentIndex(c.mode);
        ASSERT_EQ(chart().mode(), c.mode);
        QFile::remove(pdf);
        w().menus.mnImprimir->trigger();
        EXPECT_EQ(firstRow(), c.first) << pdfText().toStdString();
        if (!c.maxPower.isEmpty()) {
            EXPECT_TRUE(hasRow(c.maxPower)) << pdfText().toStdString();
            EXPECT_TRUE(hasRow(c.maxTorque)) << pdfText().toStdString();
        }
        if (!qEnvironmentVariableIsEmpty("KV_WINDOW_SHOTS"))
            kv::test::SaveImageShot(pdfPage(1), QStringLiteral("report-first-run-sample-%1-%2")
                                                    .arg(c.mode)
                                                    .arg(c.preCount));
    }
}

// Rows whose power holds no value (written over noise) print no data row;
// the marks before and after them do.
TEST_F(ReportTest, TheDataTableLeavesOutRowsWithoutPower)
{
    // Test C (power up to 70): its rows from 1.7 s to 2.1 s.
    for (std::int16_t i = 0; i < chart().testcount(); ++i)
        if (kv::chart::ChartTest *t = chart().model().loadedTest(i); t->power()->RawAt(200) == 70)
            for (kv::chart::ChannelRecord *ch : {t->power(), t->torque()})
                for (int row = 86; row <= 106; ++row)
                    ch->SetSample(row, NAN);
    w().menus.mnImprimir->trigger();
    const QString text = pdfText();
    const qsizetype table = text.indexOf("(s)");
    ASSERT_GE(table, 0) << text.toStdString();
    const auto row = [&](const char *time) {
        return QRegularExpression(QStringLiteral("\\n\\s*%1\\s").arg(QLatin1String(time)))
            .match(text, table)
            .hasMatch();
    };
    EXPECT_TRUE(row("1.60")) << text.toStdString();
    EXPECT_FALSE(row("1.80")) << text.toStdString();
    EXPECT_FALSE(row("2.00")) << text.toStdString();
    EXPECT_TRUE(row("2.20")) << text.toStdString();
}

TEST_F(ReportTest, ADataColumnOfAnObdChannelPrintsItsValues)
{
    // Code 145's key, chosen for the fourth column, is the file codec's
    // character for byte 0x91.
    chart().setTestsel(0);
    const std::int16_t ch = chart().AddCh(145, 0);
    ASSERT_GE(ch, 0);
    for (int i = 0; i < chart().count(); ++i)
        chart().setDataMatrix(i, ch, 4321.0f);
    app().cfg.print_col_key[4] = QString(kv::channels::keyChar(145));
    w().menus.mnImprimir->trigger();
    const QString text = pdfText();
    EXPECT_TRUE(text.contains(QRegularExpression("\\s4321(\\.\\d+)?\\s"))) << text.toStdString();
}

// A channel of its own rate (10 Hz beside 50 Hz rows) in a data column
// prints the sample it held at each row's time: 2 samples a 0.2 s row, and
// an empty cell past its last sample, never another channel's row.
TEST_F(ReportTest, ADataColumnOfAChannelOfItsOwnRatePrintsItAtEachRowsTime)
{
    chart().setTestsel(chart().TestSelCUR());
    chart().setTest(kv::chart::TD_PreCount, 50);
    const std::int16_t ch = chart().AddCh(145, 40);
    ASSERT_GE(ch, 0);
    chart().setInfo(ch, kv::chart::chfreq, 10);
    for (int k = 0; k < 40; ++k)
        chart().setDataMatrix(k, ch, float(100 + k));
    app().cfg.print_col_key[4] = QString(kv::channels::keyChar(145));
    w().optX->setCurrentIndex(2);
    w().optX->setCurrentIndex(0);
    w().menus.mnImprimir->trigger();
    const QString text = pdfText();
    QRegularExpressionMatchIterator rows =
        QRegularExpression("\\n\\s*(\\d+\\.\\d\\d)\\s+\\S+\\s+\\S+(\\s+(\\d+)\\.0)?[ \\t]*(?=\\n)")
            .globalMatch(text, text.indexOf("(s)"));
    int printed = 0, empty = 0, last = -1;
    QString lastTime;
    while (rows.hasNext()) {
        const QRegularExpressionMatch row = rows.next();
        if (row.captured(3).isEmpty()) {
            ++empty;
            continue;
        }
        const int value = row.captured(3).toInt();
        EXPECT_EQ(empty, 0) << "a value after an empty cell: " << value;
        EXPECT_GE(value, 100);
        EXPECT_LT(value, 140);
        // A maximum's row may repeat its mark's time, and then its value.
        if (last >= 0)
            EXPECT_EQ(value - last, row.captured(1) == lastTime ? 0 : 2)
                << row.captured(1).toStdString();
        last = value;
        lastTime = row.captured(1);
        ++printed;
    }
    EXPECT_GE(printed, 10) << text.toStdString();
    EXPECT_GT(empty, 0) << text.toStdString();
}

TEST_F(ReportTest, LandscapeTurnsThePage)
{
    for (int landscape : {0, 1}) {
        app().cfg.print_landscape = std::int16_t(landscape);
        w().toolButtons.value("imprimir")->trigger();
        const QRegularExpressionMatch m =
            QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(pdfInfo());
        ASSERT_TRUE(m.hasMatch());
        EXPECT_EQ(m.captured(1).toDouble() > m.captured(2).toDouble(), landscape == 1);
    }
}

TEST_F(ReportTest, CancelledPrinterDialogWritesNothing)
{
    printAccepted = false;
    w().menus.mnImprimir->trigger();
    EXPECT_EQ(printDialogs, 1);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ReportTest, PreviewShowsWhatPrints)
{
    app().cfg.print_data_page = 1;
    QImage preview;
    kv::common::test::answerNextModal([&](QWidget *modal) {
        auto *window = qobject_cast<frmPrinter *>(modal);
        ASSERT_NE(window, nullptr);
        preview = window->pagePicture();
        kv::test::SaveShot(*window, "frmPrinter");
        window->mnImprimir->trigger(); // prints and closes
    });
    w().toolButtons.value("previo")->trigger();
    ASSERT_FALSE(preview.isNull());
    const QImage printed = pdfPage(1);
    ASSERT_FALSE(printed.isNull());
    EXPECT_LE(std::abs(preview.width() - printed.width()), 1);
    EXPECT_LE(std::abs(preview.height() - printed.height()), 1);
    // The table lines above the chart, and the extent of the drawing.
    const QList<int> a = longLines(preview), b = longLines(printed);
    ASSERT_GE(a.size(), 3);
    ASSERT_GE(b.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::abs(a[i] - b[i]), 2) << "line " << i;
    const QRect inkA = ink(preview), inkB = ink(printed);
    for (auto [x, y] : {std::pair{inkA.topLeft(), inkB.topLeft()}, {inkA.bottomRight(), inkB.bottomRight()}})
        EXPECT_LE((x - y).manhattanLength(), 4) << inkA.x() << "," << inkA.y() << " " << inkB.x() << "," << inkB.y();
}

TEST_F(ReportTest, PreviewPagesAndKeys)
{
    app().cfg.print_data_page = 2;
    int pageSeen = 0;
    bool prevVisible = false;
    kv::common::test::answerNextModal([&](QWidget *modal) {
        auto *window = qobject_cast<frmPrinter *>(modal);
        ASSERT_NE(window, nullptr);
        prevVisible = window->mnPrev->isVisible();
        QTest::keyClick(window, Qt::Key_Right);
        pageSeen = window->currentPage();
        const int max = window->vscr->maximum();
        QTest::keyClick(window, Qt::Key_PageDown);
        EXPECT_EQ(window->vscr->value(), max > 2500 ? 2000 : 0);
        // Landscape: the stored setting and the page turn together.
        const QSize portrait = window->pagePicture().size();
        window->mnApaisado->trigger();
        EXPECT_EQ(app().cfg.print_landscape, 1);
        EXPECT_TRUE(window->mnApaisado->isChecked());
        EXPECT_EQ(window->pagePicture().size(), portrait.transposed());
        QTest::keyClick(window, Qt::Key_Escape);
    });
    app().cfg.print_landscape = 0;
    w().menus.mnPreview->trigger();
    EXPECT_TRUE(prevVisible);
    EXPECT_EQ(pageSeen, 2);
}

TEST_F(ReportTest, PreviewOnASmallScreenScrollsToEveryEdgeByBarAndWheel)
{
    app().cfg.print_data_page = 1;
    kv::common::test::answerNextModal([&](QWidget *modal) {
        auto *window = qobject_cast<frmPrinter *>(modal);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->size(), QSize(800, 600)); // the offscreen screen, maximised
        QWidget *view = window->pic0->viewport();
        const QPoint start = window->pic1->pos();
        // The wheel over the page: a notch down moves it up by the bars'
        // small change; with Shift it moves across.
        const auto wheel = [&](int notches, Qt::KeyboardModifiers keys) {
            QWheelEvent e(QPointF(100, 100), window->pic1->mapToGlobal(QPointF(100, 100)), {},
                          QPoint(0, 120 * notches), Qt::NoButton, keys, Qt::NoScrollPhase, false);
            QApplication::sendEvent(window->pic1, &e);
        };
        wheel(-1, Qt::NoModifier);
        EXPECT_EQ(window->vscr->value(), 1000);
        EXPECT_EQ(window->pic1->y(), start.y() - 67);
        wheel(-1, Qt::ShiftModifier);
        EXPECT_GT(window->hscr->value(), 0);
        EXPECT_LT(window->pic1->x(), start.x());
        wheel(1, Qt::NoModifier);
        EXPECT_EQ(window->vscr->value(), 0);
        // At the bars' ends the page's right and bottom edges show, as far
        // from the viewport's edges as its left and top edges were.
        ASSERT_TRUE(window->hscr->isVisible());
        window->hscr->triggerAction(QAbstractSlider::SliderToMaximum);
        window->vscr->triggerAction(QAbstractSlider::SliderToMaximum);
        const QRect page = window->pic1->geometry();
        EXPECT_GE(view->width() - (page.right() + 1), start.x() - 1);
        EXPECT_GE(view->height() - (page.bottom() + 1), start.y() - 1);
        kv::test::SaveShot(*window, "frmPrinter-800x600-end");
        QTest::keyClick(window, Qt::Key_Escape);
    });
    w().menus.mnPreview->trigger();
}
