// The report's printer and page: the printer set-up dialog, the page size
// and orientation every report takes, the logo of a report, and printing
// the pages. With no printer installed the printer is a PDF file.
#pragma once

#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSize>
#include <QString>

class QWidget;

namespace kv::common
{
class App;
class Dialogs;
} // namespace kv::common

namespace kv::report
{

class ReportPage;

class ReportPrinter
{
public:
    ReportPrinter(kv::common::App &app, kv::common::Dialogs &dialogs);

    // The printer dialog; true when confirmed.
    bool PrinterSetup(QWidget *owner);
    // Page set-up: the printer dialog first when printing (false when it
    // is cancelled); then orientation by print_landscape and the page size.
    bool SetupPage(bool preview, QWidget *owner);
    // Page size in twips (the previous report's when no printer answers).
    QSize pageSize() const { return page_; }
    QPrinter &printer() { return printer_; }

    // The logo of one report; a missing or unreadable file is reported
    // once here and the report goes on without it.
    QImage loadLogo(QWidget *owner);
    // Prints pages `from` to `to`; false (and reported) when the printer
    // or the file cannot take them.
    bool printPages(ReportPage &page, int from, int to, const QImage &logo, QWidget *owner);

    // The installed logo (beside the program when none is found).
    static QString logoPath();
    // The logo every report loads.
    QString logoFile = logoPath();

private:
    kv::common::App &app_;
    kv::common::Dialogs &dialogs_;
    QPrinter printer_{QPrinter::HighResolution};
    // Asked of the print system once: every preview redraw sets the page up.
    const bool printerInstalled_ = !QPrinterInfo::availablePrinters().isEmpty();
    QSize page_{11900, 16800};
};

// Draws page `page` of a report onto an image at screen scale (15 twips a
// pixel): the preview's page picture.
QImage PreviewPicture(ReportPage &composer, QSize pageSize, int page, const QImage &logo);

} // namespace kv::report
