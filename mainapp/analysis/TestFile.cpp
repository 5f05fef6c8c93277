// Writing and reading whole test files.
#include "TestFile.h"
#include "TestCreation.h"
#include "TestHeaderRead.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/SampleBlock.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"
#include "platform/Cp1252.h"

#include <QFile>
#include <QFileInfo>

namespace kv::analysis
{

using namespace kv::chart;

bool WriteTestFile(kv::common::App &app, kv::channels::ChannelTable &table, const TestRow &row,
                   i16 test, const QString &path, QString *error)
{
    KVView38 &chart = *app.chart;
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

// Checks the counts of the channels the file announces against what its
// sample block can hold, before anything is created.
QString damage(const QList<HeaderLine> &lines, i32 maxCount)
{
    const auto tooMany = [maxCount](int code, i32 count) {
        return count < 0 || count > maxCount
                   ? QStringLiteral("channel %1 announces %2 samples, more than the file holds")
                         .arg(code)
                         .arg(count)
                   : QString();
    };
    QList<int> fromLines;
    QString keys;
    for (const HeaderLine &l : lines) {
        if (l.key == QStringLiteral("channels") || l.key == QStringLiteral("canales"))
            keys = l.value;
        if (l.key != QStringLiteral("channel_info"))
            continue;
        const auto info = kv::channels::readChannelInfo(l.value);
        if (!info || info->count == 0)
            continue;
        if (const QString bad = tooMany(info->code, info->count); !bad.isEmpty())
            return bad;
        fromLines << info->code;
    }
    // Channels of the key string without a line take the test's length.
    const i32 length = headerLength(lines);
    for (const char key : kv::platform::encodeCp1252(keys.toStdU16String())) {
        const int code = static_cast<unsigned char>(key);
        if (fromLines.contains(code))
            continue;
        if (const QString bad = tooMany(code, length); !bad.isEmpty())
            return bad;
    }
    return {};
}

// Values of a new test when its key is absent.
void setAbsentDefaults(kv::common::App &app, const QString &path, TestRow &row)
{
    KVView38 &chart = *app.chart;
    chart.setTest(TD_Version, 1);
    const int mode = app.cfg.device_model == 1 ? 0 : 2;
    chart.setTest(TD_Test_Mode, mode);
    row[41] = QString::number(mode);
    row[40].clear();
    row[42].clear();
    row[8] = QStringLiteral("0");
    row[20] = app.cfg.correction_norm.startsWith(QStringLiteral("ISO")) ? app.cfg.correction_norm
                                                                        : QString();
    row[23] = testDateText(QFileInfo(path).lastModified());
}

// Channels of the key string that no channel line created, each with the
// test's length; the first channel's load factor and line thickness.
void finishChannels(KVView38 &chart, const TestFileRead &read, i32 length)
{
    for (const char key : read.channelKeys) {
        const auto code = static_cast<i16>(static_cast<unsigned char>(key));
        if (chart.FindCh(code) < 0)
            chart.AddCh(code, length);
    }
    if (chart.Test(TD_Channels).toInt() == 0)
        return;
    chart.setInfo(0, chloadfactor, chart.Test(TD_Version).toFloat() < 3 ? 0.5f : 1.0f);
    if (read.lineThickness > 1)
        chart.setInfo(0, chlinethickness, read.lineThickness);
}

} // namespace

TestFileRead ReadTestFile(kv::common::App &app, kv::channels::ChannelTable &table,
                          const QString &path, TestRow &row)
{
    TestFileRead read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.error = QStringLiteral("%1 cannot be opened: %2").arg(path, file.errorString());
        return read;
    }
    const QByteArray bytes = file.readAll();
    const qsizetype hash = bytes.indexOf('#');
    if (hash < 0) {
        read.error = QStringLiteral("%1 is damaged: it holds no sample block.").arg(path);
        return read;
    }
    const QList<HeaderLine> lines = headerLines(bytes.left(hash));
    const int sampleSize = headerNumber(lines, QStringLiteral("version"), 1) < 3 ? 2 : 4;
    const auto maxCount = static_cast<i32>(
        std::min<qsizetype>((bytes.size() - hash - 1) / sampleSize, kMaxTestSamples));
    const QString damaged = damage(lines, maxCount);
    if (!damaged.isEmpty()) {
        read.error = QStringLiteral("%1 is damaged: %2.").arg(path, damaged);
        return read;
    }

    KVView38 &chart = *app.chart;
    chart.AddTest(0);
    setAbsentDefaults(app, path, row);
    const bool applied = applyHeader(app, table, lines, maxCount, row, read);
    if (applied)
        finishChannels(chart, read, headerLength(lines));
    if (!applied || !chart.Load(path)) {
        chart.RemoveTest(0);
        read.error = QStringLiteral("%1 is damaged: its channels do not fit the file.").arg(path);
        return read;
    }
    read.truncated = chart.lastLoadResult() == LoadResult::Truncated;
    read.ok = true;
    return read;
}

} // namespace kv::analysis
