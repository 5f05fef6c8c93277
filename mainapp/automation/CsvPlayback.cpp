#include "CsvPlayback.h"

#include "mainapp/common/FileText.h"
#include "mainapp/common/NumberText.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"
#include "platform/DecimalText.h"
#include "platform/QuotedText.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace kv::automation
{
namespace
{

// One line: LF ends it, every CR is dropped; the last line may end at the
// end of the bytes.
std::string_view SeqReadLine(std::string_view bytes, std::size_t &at, std::string &line)
{
    line.clear();
    while (at < bytes.size()) {
        const char c = bytes[at++];
        if (c == '\n')
            break;
        if (c != '\r')
            line.push_back(c);
    }
    return line;
}

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// Cuts the next field off `line`; false when it is not written in the
// form of the separator. Quoted (","): the text between the field's quotes,
// the rest up to the next "," skipped. Plain (";"): the text up to the next
// ";", no quotes, at most one "," (a decimal comma). Blanks before a field
// are skipped; a blank field reads as nothing.
bool SeqCsvField(std::string_view &line, bool quoted, std::string_view &field)
{
    const char separator = quoted ? ',' : ';';
    std::size_t start = 0;
    while (start < line.size() && blank(line[start]))
        ++start;
    std::size_t end = 0;
    if (start < line.size() && line[start] == '"') {
        const std::size_t close = line.find('"', start + 1);
        if (!quoted || close == std::string_view::npos)
            return false;
        field = line.substr(start + 1, close - start - 1);
        end = line.find(separator, close);
    } else {
        end = line.find(separator, start);
        field = line.substr(start, end == std::string_view::npos ? end : end - start);
        std::size_t last = field.size();
        while (last > 0 && blank(field[last - 1]))
            --last;
        if (quoted ? last > 0 : std::count(field.begin(), field.end(), ',') > 1)
            return false;
    }
    line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
    return true;
}

// The first three fields of a row (missing ones empty); false when one of
// them is not written in the form of the separator.
bool SeqCsvFields(std::string_view line, bool quoted, std::string_view (&fields)[3])
{
    for (std::string_view &field : fields) {
        field = {};
        if (!SeqCsvField(line, quoted, field))
            return false;
    }
    return true;
}

// Why row `line` (1-based) cannot be read; it may fit the other separator.
QString SeqCsvRowError(std::size_t line, std::string_view text, bool quoted)
{
    std::string_view fields[3];
    const QString comma = QStringLiteral("Comma (\"field1\", \"field2\", )");
    const QString semicolon = QStringLiteral("Semicolon (field1 ; field2 ; )");
    if (SeqCsvFields(text, !quoted, fields))
        return QStringLiteral("Line %1 is written for the other separator: the file reads as "
                              "%2, not as %3. Choose that separator and open the file again.")
            .arg(line)
            .arg(quoted ? semicolon : comma, quoted ? comma : semicolon);
    return QStringLiteral("Line %1 cannot be read with the separator %2.")
        .arg(line)
        .arg(quoted ? comma : semicolon);
}

// The field's leading number, "," read as "."; false when it lies beyond a
// single.
bool SeqCsvNumber(std::string_view field, std::string &scratch, float &out)
{
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    scratch.assign(field.substr(i));
    for (char &c : scratch)
        if (c == ',')
            c = '.';
    const double v = kv::platform::leadingDecimal(scratch);
    if (!(std::fabs(v) <= std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(v);
    return true;
}

// Why row `line` sends a speed or throttle its parameter does not hold as
// written; empty when it sends none.
QString SeqCsvSetPointError(std::size_t line, const std::string_view (&fields)[3],
                            const float (&value)[3])
{
    static constexpr struct {
        int field;
        int key;
        const char *what;
    } kSent[] = {{1, kv::chart::CTRL_PID_REF, "engine speed"}, {2, kv::chart::CTRL_THR1, "throttle"}};
    for (const auto &sent : kSent) {
        if (kv::chart::ParameterHolds(sent.key, value[sent.field]))
            continue;
        const kv::chart::ParameterSpan span = kv::chart::HeldSpan(sent.key);
        const std::string written(fields[sent.field]);
        return QStringLiteral("Line %1: the %2 \"%3\" is beyond what the controller holds "
                              "(%4 to %5).")
            .arg(line)
            .arg(QLatin1String(sent.what),
                 kv::common::fromFileBytes(
                     QByteArray::fromStdString(kv::platform::QuotedStart(written))),
                 kv::common::plainDouble(span.least), kv::common::plainDouble(span.most));
    }
    return {};
}

} // namespace

PlaybackRead ReadPlaybackCsv(std::string_view bytes, const QString &csv_sepparator)
{
    const bool quoted = csv_sepparator == QLatin1String(",");
    PlaybackRead read;
    PlaybackRows &rows = read.rows;
    std::string lineBuffer, scratch;
    float base = 0, last = 0;
    bool haveBase = false;
    std::size_t at = 0;
    // CRs after the last LF (LF CR line ends) start no row.
    while (bytes.find_first_not_of('\r', at) != std::string_view::npos) {
        const std::string_view line = SeqReadLine(bytes, at, lineBuffer);
        std::string_view fields[3];
        if (!SeqCsvFields(line, quoted, fields)) {
            read.error = SeqCsvRowError(rows.size() + 1, line, quoted);
            read.rows = {};
            return read;
        }
        float value[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            if (!SeqCsvNumber(fields[i], scratch, value[i])) {
                read.error = QStringLiteral("Line %1: Overflow").arg(rows.size() + 1);
                read.rows = {};
                return read;
            }
        }
        // A row is sent as written or not at all.
        if (QString why = SeqCsvSetPointError(rows.size() + 1, fields, value); !why.isEmpty()) {
            read.error = std::move(why);
            read.rows = {};
            return read;
        }
        if (value[0] > 0) {
            if (!haveBase)
                base = value[0];
            haveBase = true;
            last = value[0];
        }
        rows.time.push_back(haveBase ? last - base : 0);
        rows.rpm.push_back(value[1]);
        rows.throttle.push_back(value[2]);
    }
    const std::size_t n = rows.size() > 0 ? rows.size() : 1;
    const float period = (last - base) / float(n);
    if (!(period > 0)) {
        read.error = period == 0 ? QStringLiteral("Division by zero")
                                 : QStringLiteral("The last time lies before the first time");
        read.rows = {};
        return read;
    }
    const double frequency = 1.0 / double(period);
    read.frequency = std::fabs(frequency) <= std::numeric_limits<float>::max()
                         ? float(frequency)
                         : std::numeric_limits<float>::max();
    return read;
}

bool CsvPlayback::SeqLoadCSV(const QString &path, const QString &csv_sepparator, QString &error)
{
    if (path.isEmpty())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.exists() ? QStringLiteral("Permission denied")
                              : QStringLiteral("File not found");
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("Device I/O error");
        return false;
    }
    return Load(std::string_view(bytes.constData(), std::size_t(bytes.size())), csv_sepparator,
                error);
}

bool CsvPlayback::Load(std::string_view bytes, const QString &csv_sepparator, QString &error)
{
    PlaybackRead read = ReadPlaybackCsv(bytes, csv_sepparator);
    if (!read.error.isEmpty()) {
        error = read.error;
        return false;
    }
    rows_ = std::move(read.rows);
    cursor_ = 0;
    OriginalFreq = read.frequency != 0 ? read.frequency : kDefaultFreq;
    return true;
}

double CsvPlayback::TotalSeconds() const
{
    return OriginalFreq != 0 ? double(rows_.size()) / double(OriginalFreq) : 0;
}

std::optional<PlaybackTarget> CsvPlayback::TargetAt(std::int64_t elapsedMs)
{
    // Compared in whole microseconds, as the times are kept.
    const auto micros = [](float seconds) { return std::llround(double(seconds) * 1e6); };
    const std::int64_t elapsedUs = elapsedMs * 1000;
    const auto count = std::int32_t(rows_.size());
    while (cursor_ < count && elapsedUs > micros(rows_.time[std::size_t(cursor_)]))
        ++cursor_;
    if (cursor_ >= count)
        return std::nullopt;
    return PlaybackTarget{rows_.rpm[std::size_t(cursor_)], rows_.throttle[std::size_t(cursor_)]};
}

} // namespace kv::automation
