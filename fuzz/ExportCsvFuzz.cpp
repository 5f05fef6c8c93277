// The raw data and power exports of a test whose samples are the input:
// byte 0 holds the options (compensation, the decimal separator, the
// engine-speed step), bytes 1 to 3 the roller, power and torque decimals,
// the rest little-endian floats of roller, power and torque in turn. A
// sample that is not a number is written as a spreadsheet reads an empty
// cell, never as a number, and the files grow with the samples only.
#include "mainapp/postrun/ExportCsv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

// Decimals as a channel table can hold them.
constexpr int kMaxDecimals = 8;
// The widest cell: a float's largest value with its decimals, sign and separators.
constexpr qsizetype kCellChars = 64;

bool writesNonNumber(const QString &text)
{
    return text.contains(QLatin1String("nan"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("inf"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("E+308"), Qt::CaseInsensitive);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kv::postrun;
    if (size < 4)
        return 0;
    const QChar decimal = (data[0] & 2) ? QLatin1Char(',') : QLatin1Char('.');
    std::vector<float> columns[3];
    for (std::size_t at = 4, n = 0; at + 4 <= size; at += 4, ++n) {
        float v;
        std::memcpy(&v, data + at, 4);
        columns[n % 3].push_back(v);
    }
    const int count = static_cast<int>(columns[0].size());

    RawExport raw;
    raw.testName = QStringLiteral("input");
    raw.header = QStringLiteral("[test]\r\n");
    raw.timeCaption = QStringLiteral("Time");
    raw.count = count;
    raw.compensate = (data[0] & 1) != 0;
    const char *names[] = {"roller", "power", "torque"};
    for (int c = 0; c < 3; ++c)
        raw.columns.push_back({QString::fromLatin1(names[c]), c, 48 + c, 1.36f, columns[c]});
    const QString rawText = RawDataCsv(raw, decimal);

    PowerExport power;
    power.header = raw.header;
    power.titles =
        QStringList{QStringLiteral("Time"), QStringLiteral("Roller"), QStringLiteral("Engine"),
                    QStringLiteral("Power (HP)"), QStringLiteral("Torque (N*m)")};
    power.ratio = 3;
    power.step = powerStep((data[0] >> 2) & 3);
    power.roller = columns[0];
    power.power = columns[1];
    power.torque = columns[2];
    power.rollerDecimals = data[1] % kMaxDecimals;
    power.powerDecimals = data[2] % kMaxDecimals;
    power.torqueDecimals = data[3] % kMaxDecimals;
    const QString powerText = PowerCsv(power, decimal);

    const qsizetype cells = 4 * (qsizetype(count) + 8);
    if (writesNonNumber(rawText) || writesNonNumber(powerText) ||
        rawText.size() > cells * kCellChars || powerText.size() > cells * kCellChars)
        std::abort();
    return 0;
}
