/*
 * Runs the File menu exports. Each CSV export notes the serial of the test shown at the start and
 * opens its dialogs, which run the event loop. After every dialog it selects the test again by
 * serial and stops if that test is gone. It then gathers channel data into a RawExport or
 * PowerExport, turns it into text with ExportCsv, and writes it with writeExportFile, showing a
 * warning on failure. The picture export saves the chart image through SaveImageAs.
 */
#include "Exports.h"

#include "ChartSamples.h"
#include "ExportCsv.h"
#include "frmExport.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/analysis/HeldRows.h"
#include "mainapp/analysis/TestFile.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/App.h"
#include "mainapp/common/DialogFolders.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/FileText.h"
#include "mainapp/common/ImageFile.h"
#include "mainapp/common/TestTime.h"
#include "mainapp/testfiles/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QSaveFile>

namespace kv::postrun
{

using namespace kv::chart;

namespace
{

// The spreadsheet exports share one folder.
const QString kExportKind = QStringLiteral("csv");

QDir exportFolder(ExportEnv &env)
{
    // Both CSV exports use the "csv" kind, so they remember and reuse the same folder.
    return QDir(kv::common::DialogFolder(env.app, env.dialogs, kExportKind));
}

// The test's file name with ".csv" in place of its extension, in the folder
// last chosen for the exports, else beside the test's file, else in the
// test folder.
QString rawExportName(ExportEnv &env, int test)
{
    // Grid rows are one higher than chart test indices.
    const QFileInfo file(env.grid.TextMatrix(test + 1, kv::testfiles::kColPath));
    // When the grid holds no file path, the test's name column gives the base name.
    const QString name =
        (file.fileName().isEmpty() ? env.grid.TextMatrix(test + 1, kv::testfiles::kColName)
                                   : file.completeBaseName()) +
        QStringLiteral(".csv");
    // The name lands beside the test's file only when no export folder has been remembered and the
    // path is absolute.
    if (env.dialogs.lastFolder(kExportKind).isEmpty() && file.isAbsolute())
        return file.absoluteDir().filePath(name);
    return exportFolder(env).filePath(name);
}

QString headerOf(ExportEnv &env, int test)
{
    return kv::analysis::TestFileHeader(env.app, env.table, env.grid.rowCells(test + 1),
                                        std::int16_t(test));
}

void reportWriteError(ExportEnv &env, const QString &path, const QString &error, int title)
{
    env.dialogs.warning(path + QStringLiteral("\n") + error, env.app.lang_text(title), env.owner);
}

// The test's channel of `key`, or the channel at `index` when the test has none.
int channelOf(KVView38 &chart, int key, int index)
{
    const int found = chart.FindCh(std::int16_t(key));
    // Example: channelOf(chart, 50, 2) returns 2 when no channel of the test has key 50.
    return found >= 0 ? found : index;
}

// The test an export was asked for, selected; -1 (and the operator told)
// once it is no longer loaded.
int testOfSerial(ExportEnv &env, std::uint64_t serial)
{
    const int test = kv::analysis::SelectTestOfSerial(*env.app.chart, serial);
    if (test < 0)
        env.dialogs.warning(QStringLiteral("The test is no longer loaded: nothing was exported."),
                            {}, env.owner);
    return test;
}

} // namespace

QChar systemDecimal()
{
    const QString point = QLocale::system().decimalPoint();
    // Only the first character of the locale's separator is used, and '.' is the fallback when it
    // is empty.
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

bool writeExportFile(const QString &path, const QString &text, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write keeps any existing file.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(kv::common::toFileBytes(text)) >= 0 &&
        file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

void mnGuardarDatos(ExportEnv &env)
{
    KVView38 &chart = *env.app.chart;
    // With no tests loaded the command does nothing and says nothing.
    if (chart.testcount() <= 0)
        return;
    // The windows run the event loop: the channels are chosen for the test
    // shown as the window opened, and that test is written.
    const std::uint64_t serial =
        kv::analysis::SerialOfTest(chart, kv::analysis::SelectCurrentTest(chart));
    frmExport chooser(env.app, chart, env.owner);
    chooser.exec();
    // A cancelled chooser, or one with no channel ticked, writes nothing.
    if (chooser.abort || chooser.canales.isEmpty())
        return;
    // Checked before the save dialog so the default name comes from the right test, and checked
    // again after it at the next selection.
    int test = testOfSerial(env, serial);
    if (test < 0)
        return;
    const QString path = env.dialogs.getSaveFileName(env.owner, env.app.lang_text(26),
                                                     rawExportName(env, test),
                                                     kv::testfiles::dialogFilter(env.app.lang_text(150)));
    if (path.isEmpty())
        return;
    kv::common::RememberDialogFolder(env.dialogs, kExportKind, path);
    test = testOfSerial(env, serial);
    if (test < 0)
        return;

    RawExport e;
    e.testName = chart.Test(TD_Name).toString();
    e.header = headerOf(env, test);
    e.timeCaption = env.app.lang_text(183);
    e.freq = chart.Test(TD_Freq0).toDouble();
    // Read after testOfSerial has selected the test, so the count is that test's own.
    e.count = chart.count();
    e.compensate = chooser.compensar;
    for (int ch : chooser.canales)
        e.columns.push_back(
            {chart.Info(ch, chname).toString(), ch, chart.Info(ch, chkey).toInt(),
             chart.Info(ch, chfactor).toFloat(),
             rowSamples(chart, ch, kv::analysis::HeldRows(chart, std::int16_t(ch)))});
    QString error;
    if (!writeExportFile(path, RawDataCsv(e, systemDecimal()), &error))
        reportWriteError(env, path, error, 26);
}

void mnGuardarPotencia(ExportEnv &env)
{
    KVView38 &chart = *env.app.chart;
    if (chart.testcount() <= 0)
        return;
    const std::uint64_t serial =
        kv::analysis::SerialOfTest(chart, kv::analysis::SelectCurrentTest(chart));
    // No default file name is offered; the dialog starts in the shared export folder.
    const QString path =
        env.dialogs.getSaveFileName(env.owner, env.app.lang_text(27), exportFolder(env).path(),
                                    kv::testfiles::dialogFilter(env.app.lang_text(150)));
    if (path.isEmpty())
        return;
    kv::common::RememberDialogFolder(env.dialogs, kExportKind, path);
    const auto &cfg = env.app.cfg;
    const int test = testOfSerial(env, serial);
    if (test < 0)
        return;
    // These configured indices only name the power and torque titles. A negative index gives an
    // empty title.
    const int powerRow = env.app.channels.ch_idx_power, torqueRow = env.app.channels.ch_idx_torque;
    // The roller, power and torque channels are found by key, falling back to indices 0, 2 and 3.
    const int roller = channelOf(chart, 48, 0), power = channelOf(chart, 50, 2),
              torque = channelOf(chart, 51, 3);

    PowerExport e;
    e.header = headerOf(env, test);
    const auto rowName = [&chart](int row) {
        return row < 0 ? QString() : chart.gch(std::int16_t(row), chname).toString();
    };
    e.titles = QStringList{env.app.lang_text(183), rowName(0), rowName(1),
                           rowName(powerRow) + u'(' + env.app.units.power_label + u')',
                           rowName(torqueRow) + u'(' + env.app.units.torque_label + u')'};
    e.freq = chart.Test(TD_Freq0).toDouble();
    e.ratio = chart.Test(TD_Ratio).toFloat();
    e.step = powerStep(cfg.print_rpm_step);
    e.first = kv::common::FirstRunSample(env.app);
    // The rows end where the power does.
    const int count = kv::analysis::HeldRows(chart, std::int16_t(power));
    e.roller = channelSamples(chart, roller, count);
    e.power = channelSamples(chart, power, count);
    e.torque = channelSamples(chart, torque, count);
    // The factors and decimals are applied by PowerCsv, which also bounds the decimals.
    e.powerFactor = chart.Info(power, chfactor).toFloat();
    e.torqueFactor = chart.Info(torque, chfactor).toFloat();
    e.rollerDecimals = chart.Info(roller, chdecs).toInt();
    e.powerDecimals = chart.Info(power, chdecs).toInt();
    e.torqueDecimals = chart.Info(torque, chdecs).toInt();
    QString error;
    if (!writeExportFile(path, PowerCsv(e, systemDecimal()), &error))
        reportWriteError(env, path, error, 27);
}

void mnSavePic(ExportEnv &env)
{
    KVView38 &chart = *env.app.chart;
    // The current test is selected first, so the sample count checked below is the one drawn.
    kv::analysis::SelectCurrentTest(chart);
    if (chart.count() <= 0)
        return;
    const QString filter = kv::testfiles::dialogFilter(env.app.lang_text(244)) +
                           QStringLiteral(";;PNG images (*.png)");
    kv::common::SaveImageAs(env.app, env.dialogs, env.owner,
                            kv::common::ChartPicture(env.app, chart.size()), filter);
}

} // namespace kv::postrun
