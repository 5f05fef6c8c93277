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
    BenchReport()
    {
        kv::benchsim::Config config;
        config.model = 4;
        begin(config);
        kv::common::SettingsState &cfg = app().cfg;
        cfg.useclamp = 0;
        cfg.rpm_ratio = 3;
        cfg.automode = 1;
        cfg.automatic_stop = 1;
        cfg.stopmode = 0;
        cfg.auto_rpm_stop = 7500;
        cfg.keep_gauges = 0;
        cfg.popup_message = 0;
    }
};

TEST_F(BenchReport, ARecordedRunPrintsToPdfFromTheMenu)
{
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    press();
    ASSERT_TRUE(s.run.test_running);
    run(200);
    sim->sim().startInertialRun(8500);
    ASSERT_TRUE(run(20000, [&] { return !s.run.test_running; }));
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
