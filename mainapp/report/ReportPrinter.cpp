/*
 * Sets up the report's printer, works out its page size in twips, loads its logo and sends
 * composed pages to a printer or a PDF file, plus the screen picture of a page for the preview.
 * The constructor makes the painter's origin the sheet's corner and, when no printer is installed,
 * writes report.pdf in the test folder or the home folder. SetupPage has to run before printPages
 * or PreviewPicture so that page_ follows the current orientation. printPages scales the painter
 * from twips to the device and lets ReportPage::compose draw each page. A PDF is written to a
 * temporary file and then copied whole over the target.
 */
#include "ReportPrinter.h"

#include "ReportPage.h"

#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/Twips.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPageLayout>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cmath>

namespace kv::report
{

namespace
{

// Qt's points are 1/72 inch and twips are 1/1440 inch, so a point is 20 twips; A4's 595.28 points
// come to 11906 twips.
constexpr double kTwipsPerPoint = 20;
// Device pixels per chart pixel on paper.
constexpr double kPrintChartScale = 3;

} // namespace

ReportPrinter::ReportPrinter(kv::common::App &app, kv::common::Dialogs &dialogs)
    : app_(app), dialogs_(dialogs)
{
    // Full-page mode puts the painter's origin at the corner of the paper rather than the
    // printable area, so twips are measured from the sheet's edge, as they are in the preview.
    printer_.setFullPage(true);
    if (!printerInstalled_) {
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setPageSize(QPageSize(QPageSize::A4));
        const QString folder = app_.cfg.test_folder.isEmpty() ? QDir::homePath() : app_.cfg.test_folder;
        printer_.setOutputFileName(QDir(folder).filePath(QStringLiteral("report.pdf")));
    }
}

QString ReportPrinter::logoPath()
{
    // An empty result means the data file was not found, and the path beside the executable is
    // used instead.
    const std::string found = kv::platform::findDataFile("logo.gif");
    return found.empty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/logo.gif")
                         : QString::fromStdString(found);
}

bool ReportPrinter::PrinterSetup(QWidget *owner)
{
    // Qt's dialog reads the paper bins only of a printer that reports them;
    // without a printer it offers "Print to File (PDF)".
    printer_.setPageOrientation(app_.cfg.print_landscape ? QPageLayout::Landscape
                                                         : QPageLayout::Portrait);
    return dialogs_.printSetup(owner, printer_);
}

bool ReportPrinter::SetupPage(bool preview, QWidget *owner)
{
    // A preview never opens the printer dialog; only a real print can be cancelled here.
    if (!preview && !PrinterSetup(owner))
        return false;
    // A PDF file stands for the printer when none is installed.
    if (printerInstalled_ || printer_.outputFormat() == QPrinter::PdfFormat) {
        printer_.setPageOrientation(app_.cfg.print_landscape ? QPageLayout::Landscape
                                                             : QPageLayout::Portrait);
        // The full rect follows the orientation set just above, so landscape A4 gives about 16838
        // by 11906 twips; a zero-sized rect leaves the previous page_ in place.
        const QRectF paper = printer_.pageLayout().fullRect(QPageLayout::Point);
        if (paper.width() > 0 && paper.height() > 0)
            page_ = QSize(int(std::lround(paper.width() * kTwipsPerPoint)),
                          int(std::lround(paper.height() * kTwipsPerPoint)));
    }
    return true;
}

QImage ReportPrinter::loadLogo(QWidget *owner)
{
    if (!app_.cfg.print_logo)
        return {};
    QImageReader reader(logoFile);
    QImage logo = reader.read();
    // A null image is still returned, and compose draws no logo for it.
    if (logo.isNull())
        dialogs_.warning(logoFile + QStringLiteral(": ") + reader.errorString(), {}, owner);
    return logo;
}

bool ReportPrinter::printPages(ReportPage &page, int from, int to, const QImage &logo,
                               QWidget *owner)
{
    // A PDF goes to a temporary file first and replaces the target whole.
    const bool pdf = printer_.outputFormat() == QPrinter::PdfFormat;
    const QString target = printer_.outputFileName();
    // The XXXXXX part becomes unique characters, and the file is created beside the target.
    QTemporaryFile temporary(target + QStringLiteral(".XXXXXX.pdf"));
    if (pdf) {
        if (target.isEmpty() || !temporary.open()) {
            dialogs_.warning(target + QStringLiteral(": ") + temporary.errorString(), {}, owner);
            return false;
        }
        // The printer writes into the temporary file until the copy below.
        printer_.setOutputFileName(temporary.fileName());
    }
    bool ok = false;
    {
        QPainter painter;
        if (painter.begin(&printer_)) {
            // Device dots per inch over twips per inch: at 1200 dpi the scale is 0.8333, so 1440
            // twips draw as 1200 dots.
            const double scale = printer_.resolution() / 1440.0;
            painter.scale(scale, scale);
            for (int p = from; p <= to; ++p) {
                // A new sheet is started between pages, never before the first one.
                if (p > from)
                    printer_.newPage();
                page.compose(painter, page_, p, &logo, kPrintChartScale);
            }
            ok = painter.end();
        }
    }
    if (!pdf) {
        if (!ok)
            dialogs_.warning(printer_.printerName() + QStringLiteral(": printing failed"), {}, owner);
        return ok;
    }
    // The target name is put back so the next dialog and report show it, not the temporary file.
    printer_.setOutputFileName(target);
    QSaveFile file(target);
    // Any step that fails falls through to the warning; an uncommitted QSaveFile discards its
    // data, so the old target stays as it was.
    if (ok && temporary.seek(0) && file.open(QIODevice::WriteOnly) &&
        file.write(temporary.readAll()) >= 0 && file.commit())
        return true;
    dialogs_.warning(target + QStringLiteral(": ") +
                         (ok ? file.errorString() : QStringLiteral("the report could not be written")),
                     {}, owner);
    return false;
}

QImage PreviewPicture(ReportPage &composer, QSize pageSize, int page, const QImage &logo)
{
    // The page is converted from twips to screen pixels: 11900 twips / 15 = 793 pixels wide.
    QImage picture(kv::common::toPixels(pageSize.width()), kv::common::toPixels(pageSize.height()),
                   QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // 1/15 of a pixel per twip, so compose's twip coordinates land on screen pixels.
    painter.scale(1.0 / kv::common::kTwipsPerPixel, 1.0 / kv::common::kTwipsPerPixel);
    composer.compose(painter, pageSize, page, &logo);
    return picture;
}

} // namespace kv::report
