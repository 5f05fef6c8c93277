// A loaded program with three recorded tests on the chart, whose printer
// dialog is answered with a PDF file in the temporary home; the PDF read
// back with poppler's tools.
#pragma once

#include "mainapp/mainwindow/tests/ProgramFixture.h"

#include "RecordedTest.h"
#include "chartcontrol/KVView38.h"
#include "mainapp/common/AppHooks.h"

#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QProcess>

namespace kv::report::test
{

// Each test built on this fixture starts with the form loaded, three recorded tests named A, B and
// C at powers 50, 60 and 70, test 0 selected and the window shown, before any test body runs.
class ReportTest : public kv::mainwindow::test::ProgramTest
{
protected:
    ReportTest()
    {
        w().Form_Load({});
        for (const auto &[name, power] : {std::pair{"A", 50.f}, {"B", 60.f}, {"C", 70.f}})
            kv::test::AddRecordedTest(chart(), w().tests, QString::fromLatin1(name), power);
        kv::common::runHook(w().hooks.ActualizaColoresEnsayos);
        chart().setTestSelCUR(0);
        w().show();
        // The handler answers every dialog. A print request is counted, aimed at `pdf`, and
        // accepted per printAccepted. A save-file request returns savePath and is declined while
        // savePath is empty. Any other request only has its text appended to `asked` and gets a
        // default reply.
        program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            kv::common::Dialogs::Reply reply;
            using Kind = kv::common::Dialogs::Kind;
            if (r.kind == Kind::Print) {
                ++printDialogs;
                // The file name is set before the reply, so an accepted print writes to `pdf`.
                r.printer->setOutputFileName(pdf);
                reply.accepted = printAccepted;
            } else if (r.kind == Kind::SaveFile) {
                reply.paths << savePath;
                reply.accepted = !savePath.isEmpty();
            } else {
                asked << r.text;
            }
            return reply;
        });
    }
    kv::chart::KVView38 &chart() { return *w().oGraphs; }

    // Waits up to 60 seconds and keeps only standard output; a tool that cannot start yields an
    // empty string.
    static QString run(const QString &tool, const QStringList &args)
    {
        QProcess p;
        p.start(tool, args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // "-layout" keeps the page's columns apart, and "-" sends the text to standard output for run
    // to capture.
    QString pdfText() const { return run("pdftotext", {"-layout", pdf, "-"}); }
    QString pdfInfo() const { return run("pdfinfo", {pdf}); }
    // Page `page` of the PDF at the screen's 96 dots an inch.
    QImage pdfPage(int page) const
    {
        // With -singlefile, pdftoppm adds no page number, so the image is read back from base plus
        // ".png"; every call overwrites the same file.
        const QString base = QDir(home_()).filePath("page");
        run("pdftoppm", {"-r", "96", "-f", QString::number(page), "-l", QString::number(page),
                         "-png", "-singlefile", pdf, base});
        return QImage(base + ".png");
    }
    QString home_() const { return QString::fromStdString(home.root()); }

    // home is a base-class member, already built when this initialiser runs.
    const QString pdf = QDir(QString::fromStdString(home.root())).filePath("report.pdf");
    QString savePath;
    bool printAccepted = true;
    int printDialogs = 0;
};

} // namespace kv::report::test
