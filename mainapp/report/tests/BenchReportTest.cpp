// A run recorded against the bench simulator, printed to PDF from the File
// menu on a machine without a printer.
#include "mainapp/run/tests/BenchRun.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/devicelink/LinkMachine.h"

#include <QAction>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace kv::run::test
{
namespace
{

class BenchReport : public BenchRun
{
protected:
    BenchReport() { beginAutoStop(); }
};

TEST_F(BenchReport, ARecordedRunPrintsToPdfFromTheMenu)
{
    arm();
    ASSERT_NO_FATAL_FAILURE(recordInertialRun());
    app().chart->PortClose();

    const QString pdf = QDir(QString::fromStdString(home.root())).filePath("bench.pdf");
    program.dialogs.setHandler([&](const kv::common::Dialogs::Request &r) {
        kv::common::Dialogs::Reply reply;
        if (r.kind == kv::common::Dialogs::Kind::Print) {
            r.printer->setOutputFileName(pdf);
            reply.accepted = true;
        } else {
            asked << r.text;
        }
        return reply;
    });
    w().menus.mnImprimir->trigger();
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression("Test:\\s*TEST_001"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("\\n\\s*TEST_001\\s")));
    // The data table's rows: time, power, torque.
    const QRegularExpression row("^\\s+\\d+\\.\\d\\d\\s+\\d+\\.\\d\\s+\\d+\\.\\d\\s",
                                 QRegularExpression::MultilineOption);
    int rows = 0;
    for (auto it = row.globalMatch(out); it.hasNext(); it.next())
        ++rows;
    EXPECT_GE(rows, 20);
    EXPECT_TRUE(asked.isEmpty()) << asked.join("\n").toStdString();
}

} // namespace
} // namespace kv::run::test
