// Writing and reading whole test files.
#include "TestFile.h"
#include "TestCreation.h"
#include "TestHeaderRead.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/SampleBlock.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/FileText.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/TextHelpers.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace kv::analysis
{

using namespace kv::chart;

namespace
{

// Codes of test `test` whose key a header cannot carry: CR and LF end its
// lines, and "#" ends the header.
QStringList uncarriedCodes(KVView38 &chart, i16 test)
{
    const i16 previous = chart.testsel();
    chart.setTestsel(test);
    QStringList codes;
    for (i16 i = 0; i < chart.Test(TD_Channels).toInt(); ++i) {
        const int code = chart.Info(i, chkey).toInt();
        if (code == '\r' || code == '\n' || code == '#')
            codes << QString::number(code);
    }
    chart.setTestsel(previous);
    return codes;
}

} // namespace

bool WriteTestFile(kv::common::App &app, kv::channels::ChannelTable &table, const TestRow &row,
                   i16 test, const QString &path, QString *error)
{
    KVView38 &chart = *app.chart;
    if (const QStringList codes = uncarriedCodes(chart, test); !codes.isEmpty()) {
        if (error)
            *error = QStringLiteral("The test was not written to %1: a test file cannot hold "
                                    "its channels of codes %2.")
                         .arg(path, codes.join(QStringLiteral(", ")));
        return false;
    }
    const QString header = TestFileHeader(app, table, row, test);
    const i16 previous = chart.testsel();
    chart.setTestsel(test);
    const bool saved = chart.Save(path, header);
    chart.setTestsel(previous);
    if (!saved && error)
        *error = QStringLiteral("The test could not be written to %1.").arg(path);
    return saved;
}

namespace
{

// The test's length in samples ("lenght" and its older keys; 0 when absent).
i32 headerLength(const QList<HeaderLine> &lines)
{
    double length = 0;
    for (const HeaderLine &l : lines)
        if (l.key == QStringLiteral("lenght") || l.key == QStringLiteral("length") ||
            l.key == QStringLiteral("longitud"))
            length = kv::common::readNumber(l.value);
    return kv::common::toLong(length);
}

// A header longer than this without the "#" is no test file.
constexpr qint64 kMaxHeaderBytes = qint64(1) << 20;
// All channels of a file together may announce this many samples for each
// sample its block holds, and this many whatever the block holds: enough
// for the calculated channels of a recalculable file, which the block lacks.
constexpr qint64 kSamplesPerBlockSample = 8;
constexpr qint64 kMinSampleBudget = qint64(1) << 20;

// A file checked before anything is created: its header lines, the most
// samples a channel of it can hold and the keys of its sample block.
struct CheckedFile {
    QList<HeaderLine> lines;
    i32 maxCount = 0;
    std::vector<i16> stored;
    qint64 missing = 0; // samples the block lacks: they read as 0
    QString damage;     // empty: the file can be read
};

QString tooMany(int code, i32 count, i32 maxCount)
{
    return count < 0 || count > maxCount
               ? QStringLiteral("channel %1 announces %2 samples, more than the file holds")
                     .arg(code)
                     .arg(count)
               : QString();
}

// The channels the header creates, with the counts they announce, and
// which of them the sample block holds. `storedSamples` counts the
// samples of the block, `allSamples` those of every channel created.
QString checkChannels(CheckedFile &f, qint64 &storedSamples, qint64 &allSamples)
{
    const bool recalculable =
        kv::common::toInteger(headerNumber(f.lines, QStringLiteral("recalculable"), 1)) != 0;
    QList<int> fromLines;
    QString keys;
    for (const HeaderLine &l : f.lines) {
        if (l.key == QStringLiteral("channels") || l.key == QStringLiteral("canales"))
            keys = l.value;
        if (l.key != QStringLiteral("channel_info"))
            continue;
        const auto info = kv::channels::readChannelInfo(l.value);
        if (!info || info->count == 0)
            continue;
        // Only a channel of the block is bounded by the block; the others
        // are computed, however many samples their line announces.
        const bool stored = !recalculable || info->calculated == 0;
        if (const QString bad =
                tooMany(info->code, info->count, stored ? f.maxCount : kMaxTestSamples);
            !bad.isEmpty())
            return bad;
        if (fromLines.contains(info->code))
            return QStringLiteral("channel %1 is announced twice").arg(info->code);
        fromLines << info->code;
        allSamples += info->count;
        if (stored) {
            f.stored.push_back(static_cast<i16>(info->code));
            storedSamples += info->count;
        }
    }
    // Channels of the key string without a line take the test's length;
    // the block holds them only in files without channel lines.
    const i32 length = headerLength(f.lines);
    QList<int> fromKeys;
    for (const char key : kv::common::toFileBytes(keys)) {
        const int code = static_cast<unsigned char>(key);
        if (fromLines.contains(code) || fromKeys.contains(code))
            continue;
        if (const QString bad = tooMany(code, length, f.maxCount); !bad.isEmpty())
            return bad;
        fromKeys << code;
        allSamples += length;
        if (fromLines.isEmpty()) {
            f.stored.push_back(static_cast<i16>(code));
            storedSamples += length;
        }
    }
    return {};
}

// Reads the header up to the "#"; the sample block is read by the chart.
CheckedFile checkFile(QFile &file)
{
    CheckedFile f;
    constexpr qint64 kChunk = 65536;
    QByteArray header;
    qsizetype hash = -1;
    while (hash < 0 && !file.atEnd() && header.size() < kMaxHeaderBytes) {
        const QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty())
            break;
        const qsizetype at = chunk.indexOf('#');
        hash = at < 0 ? -1 : header.size() + at;
        header += chunk;
    }
    if (hash < 0) {
        f.damage = QStringLiteral("it holds no sample block");
        return f;
    }
    f.lines = headerLines(header.left(hash));
    const qsizetype sampleSize =
        kv::common::toSingle(headerNumber(f.lines, QStringLiteral("version"), 1)) < 3.0f ? 2 : 4;
    const qint64 block = file.size() - hash - 1;
    f.maxCount = static_cast<i32>(std::min<qint64>(block / sampleSize, kMaxTestSamples));
    qint64 storedSamples = 0;
    qint64 allSamples = 0;
    f.damage = checkChannels(f, storedSamples, allSamples);
    const qint64 blockSamples = block / sampleSize;
    const qint64 budget = std::max(blockSamples * kSamplesPerBlockSample, kMinSampleBudget);
    if (f.damage.isEmpty() && allSamples > budget)
        f.damage = QStringLiteral("its channels announce %1 samples, too many for a sample "
                                  "block of %2")
                       .arg(allSamples)
                       .arg(blockSamples);
    f.missing = std::max<qint64>(storedSamples - blockSamples, 0);
    return f;
}

// Values of a new test when its key is absent.
void setAbsentDefaults(kv::common::App &app, const QString &path, TestRow &row)
{
    KVView38 &chart = *app.chart;
    chart.setTest(TD_Version, 1);
    const int mode = defaultTestMode(app);
    chart.setTest(TD_Test_Mode, mode);
    chart.setTest(TD_Name, kv::common::TestNameFromFile(QFileInfo(path).fileName()));
    chart.setTest(TD_Freq0, app.cfg.sample_rate);
    row[41] = QString::number(mode);
    row[40].clear();
    row[42].clear();
    row[43].clear(); // a loaded test counts as saved
    row[8] = QStringLiteral("0");
    row[20] = app.cfg.correction_norm.startsWith(QStringLiteral("ISO")) ? app.cfg.correction_norm
                                                                        : QString();
    row[23] = testDateText(QFileInfo(path).lastModified());
    row[34] = path;
}

// The cells that follow from the header as a whole.
void finishRow(kv::common::App &app, const TestFileRead &read, TestRow &row)
{
    row[30] = kv::common::paddedSingle(read.dis);
    if (kv::common::readNumber(row[7]) == 0)
        row[7] = QStringLiteral("0");
    if (row[8] == QStringLiteral("0"))
        row[8] = app.inertia.EquivalentInertia(kv::common::toLong(kv::common::readNumber(row[7])));
}

// Channels of the key string that no channel line created, each with the
// test's length and the channel table's settings; the test's length when
// it has no channel; the first channel's line thickness and load factor.
void finishChannels(kv::common::App &app, kv::channels::ChannelTable &table,
                    const TestFileRead &read, i32 length)
{
    KVView38 &chart = *app.chart;
    if (chart.Test(TD_Channels).toInt() == 0)
        chart.setCount(length);
    for (const char key : read.channelKeys) {
        const auto code = static_cast<i16>(static_cast<unsigned char>(key));
        if (chart.FindCh(code) < 0 && chart.AddCh(code, length) >= 0)
            table.CopiarCanalTest(code);
    }
    if (chart.Test(TD_Channels).toInt() == 0)
        return;
    if (read.lineThickness > 1)
        chart.setInfo(0, chlinethickness, read.lineThickness);
    chart.setInfo(0, chloadfactor, chart.Test(TD_Version).toFloat() < 3 ? 0.5f : 1.0f);
}

} // namespace

TestFileRead ReadTestFile(kv::common::App &app, kv::channels::ChannelTable &table,
                          const QString &path, TestRow &row, const TestFileSteps &steps)
{
    TestFileRead read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.error = QStringLiteral("%1 cannot be opened: %2").arg(path, file.errorString());
        return read;
    }
    const CheckedFile checked = checkFile(file);
    file.close();
    if (!checked.damage.isEmpty()) {
        read.error = QStringLiteral("%1 is damaged: %2.").arg(path, checked.damage);
        return read;
    }

    KVView38 &chart = *app.chart;
    if (steps.addTest)
        row = steps.addTest();
    setAbsentDefaults(app, path, row);
    const bool loading = app.frmMain.cargando;
    app.frmMain.cargando = true;
    const bool applied = applyHeader(app, table, checked.lines, checked.maxCount, row, read);
    app.frmMain.cargando = loading;
    if (applied) {
        finishRow(app, read, row);
        finishChannels(app, table, read, headerLength(checked.lines));
        read.refusedSpans = applyRowSpans(app, checked.lines);
        if (steps.beforeSamples)
            steps.beforeSamples(row);
    }
    // A short block loads zero-filled.
    if (!applied || !chart.LoadStored(path, checked.stored) ||
        (chart.lastLoadResult() != LoadResult::Ok &&
         chart.lastLoadResult() != LoadResult::Truncated)) {
        if (steps.removeTest)
            steps.removeTest();
        read.error = QStringLiteral("%1 is damaged: its channels do not fit the file.").arg(path);
        return read;
    }
    read.missingSamples = checked.missing;
    read.ok = true;
    return read;
}

TestFileRead ReadTestFile(kv::common::App &app, kv::channels::ChannelTable &table,
                          const QString &path, TestRow &row)
{
    TestFileSteps steps;
    steps.addTest = [&app, &row] {
        app.chart->AddTest(0);
        return row;
    };
    steps.removeTest = [&app] { app.chart->RemoveTest(0); };
    return ReadTestFile(app, table, path, row, steps);
}

} // namespace kv::analysis
