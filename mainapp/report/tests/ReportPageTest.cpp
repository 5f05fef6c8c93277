// The page composer on an image, and the report's failures: no column to
// print, a missing logo, a picture that cannot be saved, no printer.
#include "ReportFixture.h"

#include "mainapp/common/Dialogs.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/report/CellWrap.h"
#include "mainapp/report/ReportPage.h"
#include "mainapp/report/ReportPrinter.h"
#include "mainapp/report/frmPrinter.h"
#include "mainapp/testgrid/MainTestGrid.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <cmath>

using kv::report::ReportPage;
using kv::report::ReportPrinter;
using kv::report::test::ReportTest;

namespace
{

// printer is declared before env, so env is handed a constructed printer. grid() runs during
// member initialisation, after the base constructor has loaded the window and its test grid.
class ComposerTest : public ReportTest
{
protected:
    kv::report::ReportGrid grid()
    {
        return kv::report::GridOf(*w().findChild<kv::testgrid::MainTestGrid *>());
    }
    ReportPrinter printer{app(), program.dialogs};
    kv::report::PrintEnv env{app(), program.dialogs, printer, grid()};
};

// Both ways of choosing no printable column are tried with a short and a long header; in each case
// the chart must take the table's place.
TEST_F(ComposerTest, NoChosenColumnSkipsTheTestsTable)
{
    const struct {
        const char *name;
        std::function<void()> choose;
    } cases[] = {
        {"no flag set", [this] { app().cfg.print_columns.fill(0); }},
        {"only untitled columns", [this] {
             app().cfg.print_columns.fill(0);
             // A column with an empty row-0 title is untitled; only those 44 columns are scanned
             // and flagged, so no titled column is chosen.
             for (int col = 0; col < 44; ++col)
                 if (w().tests.TextMatrix(0, col).isEmpty())
                     app().cfg.print_columns[col] = 1;
         }},
    };
    // The header's lines from 238 twips: version, name, inertia, a gap,
    // the optional notes and a gap.
    const struct {
        bool notes;
        int lines;
    } headers[] = {{false, 5}, {true, 9}};
    const double lineHeight = QFontMetricsF(kv::report::ReportFont()).height();
    for (const auto &c : cases)
        for (const auto &h : headers) {
            // The column choice is re-applied before each header, so every pairing starts from the
            // same flags.
            c.choose();
            // All four settings follow h.notes together, so the header either has all its optional
            // note lines or none.
            app().cfg.add_engine_inertia = h.notes;
            app().cfg.correction_norm = h.notes ? QStringLiteral("ISO1585") : QString();
            app().cfg.torque_mode = h.notes ? 0 : 1;
            chart().setAddLoadCell(h.notes);
            ReportPage page(app(), grid());
            // The page is composed at 11900 by 16800 twips before chartTop is read.
            const QImage picture = kv::report::PreviewPicture(page, {11900, 16800}, 1, QImage());
            // The chart goes where the table would start: 1700 twips, or
            // below a header that reaches further.
            const long headerEnd = std::lrint(238 + h.lines * lineHeight);
            // If a line were 200 twips high, 5 lines would end at 1238 and the chart would stay at
            // 1700, while 9 lines would end at 2038 and push it there.
            EXPECT_EQ(page.chartTop(), std::max(1700L, headerEnd)) << c.name << h.lines;
        }
}

TEST_F(ComposerTest, NarrowColumnStretchesToThePage)
{
    app().cfg.print_columns.fill(0);
    app().cfg.print_columns[3] = 1;
    app().cfg.print_dyno_details = 0;
    ReportPage page(app(), grid());
    const QImage picture = kv::report::PreviewPicture(page, {11900, 16800}, 1, QImage());
    // The title line runs from 400 twips to the width less 400.
    int first = -1, last = -1;
    // The scan takes 15 twips to a pixel, so it covers rows 113 to 166. Each row skips light
    // pixels, measures the first dark run, and accepts it as the title line if it is longer than
    // 300 pixels.
    for (int y = 1700 / 15; y < 2500 / 15 && first < 0; ++y) {
        int x = 0;
        while (x < picture.width() && qGray(picture.pixel(x, y)) >= 128)
            ++x;
        int end = x;
        while (end < picture.width() && qGray(picture.pixel(end, y)) < 128)
            ++end;
        if (end - x > 300)
            first = x, last = end - 1;
    }
    // 400 / 15 is 26 and 11500 / 15 is 766, each allowed 2 pixels either way.
    EXPECT_NEAR(first, 400 / 15, 2);
    EXPECT_NEAR(last, (11900 - 400) / 15, 2);
}

TEST_F(ComposerTest, ALongCellPrintsABoundedNumberOfLinesInBoundedWork)
{
    app().cfg.print_columns.fill(0);
    for (int col : {1, 3, 10, 22})
        app().cfg.print_columns[col] = 1;
    // The lambda returns the page's measured work and passes chartTop back through its argument.
    const auto composed = [this](int &chartTop) {
        ReportPage page(app(), grid());
        const QImage picture = kv::report::PreviewPicture(page, {11900, 16800}, 1, QImage());
        chartTop = page.chartTop();
        return page.measured();
    };
    int ordinaryTop = 0, longTop = 0;
    const std::int64_t ordinary = composed(ordinaryTop);
    // A 1,000-character speed and comment, as a damaged test file gives them.
    const QString text = QString("1234567890 ").repeated(91);
    w().tests.setTextMatrix(1, 10, text);
    w().tests.setTextMatrix(1, 22, text);
    const std::int64_t measured = composed(longTop) - ordinary;
    // The extra work for the two long cells must stay under 4 × 2 × 1001 = 8008, a bound linear in
    // the text.
    EXPECT_LT(measured, 4 * 2 * text.size());
    const double lineHeight = QFontMetricsF(kv::report::ReportFont()).height();
    // The chart moves down by more than kMaxCellLines − 2 lines but less than kMaxCellLines lines,
    // so the cell's lines are capped.
    EXPECT_GT(longTop, ordinaryTop + (kv::report::kMaxCellLines - 2) * lineHeight);
    EXPECT_LT(longTop, ordinaryTop + kv::report::kMaxCellLines * lineHeight);
}

TEST_F(ComposerTest, MissingLogoIsReportedOncePerReport)
{
    // Two pages are printed, yet the logo's message must appear only once.
    app().cfg.print_data_page = 2;
    app().cfg.print_logo = 1;
    printer.logoFile = QString::fromStdString(home.root()) + "/none/logo.gif";
    kv::report::frmPrinter window(env, &w());
    window.Imprimir(false);
    EXPECT_EQ(asked.filter("logo.gif").size(), 1) << asked.join("\n").toStdString();
    EXPECT_TRUE(pdfInfo().contains(QRegularExpression("Pages:\\s+2")));
}

TEST_F(ComposerTest, TheShippedLogoLoads)
{
    app().cfg.print_logo = 1;
    // Loading the shipped logo must record no message.
    EXPECT_FALSE(printer.loadLogo(nullptr).isNull()) << ReportPrinter::logoPath().toStdString();
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(ComposerTest, SavePictureWritesABitmapOrReportsTheFailure)
{
    kv::report::frmPrinter window(env, &w());
    window.show();
    window.Imprimir(true);
    // The fixture's handler returns this path to the save dialog that mnSavePic opens.
    savePath = QString::fromStdString(home.root()) + "/page.bmp";
    window.mnSavePic->trigger();
    QImage saved(savePath);
    EXPECT_EQ(saved.size(), window.pagePicture().size());
    EXPECT_TRUE(asked.isEmpty());

    // This folder does not exist, so the save must fail with one message naming the path while the
    // window stays open.
    savePath = QString::fromStdString(home.root()) + "/no/such/folder/page.bmp";
    window.mnSavePic->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(savePath));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(ComposerTest, WithoutPrinterTheDialogGetsAPdfFile)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed";
    EXPECT_EQ(printer.printer().outputFormat(), QPrinter::PdfFormat);
    // The call goes through the fixture's handler, which accepts it and counts one print dialog.
    EXPECT_TRUE(printer.PrinterSetup(nullptr));
    EXPECT_EQ(printDialogs, 1);
}

TEST_F(ComposerTest, TheRealPrinterDialogOffersPrintToPdf)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed";
    // An empty handler lets the real dialog open. answerNextModal then lists every combo box entry
    // and closes the dialog, so PrinterSetup returns false.
    program.dialogs.setHandler({});
    QStringList printers;
    kv::common::test::answerNextModal([&](QWidget *dialog) {
        for (QComboBox *box : dialog->findChildren<QComboBox *>())
            for (int i = 0; i < box->count(); ++i)
                printers << box->itemText(i);
        dialog->close();
    });
    EXPECT_FALSE(printer.PrinterSetup(&w()));
    EXPECT_TRUE(printers.contains("Print to File (PDF)")) << printers.join(", ").toStdString();
}

TEST_F(ComposerTest, UnwritablePdfIsReportedNotClaimed)
{
    kv::report::frmPrinter window(env, &w());
    // The print is accepted into a missing folder. Every other request is recorded, and exactly
    // one message must name that path.
    program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
        kv::common::Dialogs::Reply reply;
        if (r.kind == kv::common::Dialogs::Kind::Print) {
            r.printer->setOutputFileName(QString::fromStdString(home.root()) + "/no/dir/r.pdf");
            reply.accepted = true;
        } else {
            asked << r.text;
        }
        return reply;
    });
    window.Imprimir(false);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("/no/dir/r.pdf"));
}

} // namespace
