// Reading the text header of a test file line by line.
#include "TestHeaderRead.h"
#include "TestFileNumbers.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/CorrectionFactor.h"
#include "mainapp/common/FileText.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/TextHelpers.h"

#include <QHash>

#include <functional>
#include <optional>

namespace kv::analysis
{

using namespace kv::chart;
using kv::common::paddedDouble;
using kv::common::paddedSingle;
using kv::common::readNumber;
using kv::common::readSingle;

// Splits the header at every CR and at every LF, so a CR LF pair yields an empty piece that is
// dropped along with the other empty keys. Keys are lowercased. The value is everything after the
// first "=", and a line with no "=" keeps its whole text as the key with an empty value.
QList<HeaderLine> headerLines(const QByteArray &header)
{
    QList<HeaderLine> lines;
    const auto take = [&lines](const QByteArray &bytes) {
        const QString line = kv::common::fromFileBytes(bytes);
        const qsizetype eq = line.indexOf(u'=');
        HeaderLine l{(eq < 0 ? line : line.left(eq)).toLower(),
                     eq < 0 ? QString() : line.mid(eq + 1)};
        if (!l.key.isEmpty())
            lines << l;
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (header[i] == '\r' || header[i] == '\n') {
            take(header.mid(start, i - start));
            start = i + 1;
        }
    }
    // A line the "#" ends is not read.
    return lines;
}

double headerNumber(const QList<HeaderLine> &lines, const QString &key, double absent)
{
    // When a key repeats, the last line wins; a missing key gives `absent`.
    double value = absent;
    for (const HeaderLine &l : lines)
        if (l.key == key)
            value = readNumber(l.value);
    return value;
}

namespace
{

// Reading one header: the state the lines share.
struct Reader {
    kv::common::App &app;
    kv::channels::ChannelTable &table;
    KVView38 &chart;
    // The largest sample count a length line may name; any value outside 0..maxCount makes the
    // length come from the chart's count instead.
    i32 maxCount;
    TestRow &row;
    TestFileRead &read;
    double diameter = 0; // of an earlier "diameter" line, for old ratio lines
    // Set by a channel_info line the channel table reports as damaged; applyHeader stops at the
    // first such line.
    bool damaged = false;

    void cell(int column, const QString &value) { row[column] = value; }

    // The identification line: "korvalint-v3.8 date 14-dec-2015 (3.8.28.5)".
    void identification(const QString &key)
    {
        // The part after "date" and its space, up to "(", goes uppercased into column 35, and the
        // text inside the parentheses goes into column 36. Without "date", the text after the
        // key's first space is used.
        QString text = key;
        const qsizetype date = text.indexOf(QStringLiteral("date"));
        if (date >= 0)
            text = text.mid(date + 4);
        // With no space, indexOf gives -1 and mid(0) keeps the whole text.
        text = text.mid(text.indexOf(u' ') + 1);
        const qsizetype open = text.indexOf(u'(');
        cell(35, (open < 0 ? text : text.left(open)).trimmed().toUpper());
        cell(36, open < 0 ? QString() : text.mid(open + 1).remove(u')'));
    }

    void ratio(float value)
    {
        chart.setTest(TD_Ratio, value);
        chart.setXratio(value);
    }

    // A length no channel of the file can hold is taken from the samples
    // once every line is read.
    void length(const QString &value)
    {
        const double n = readNumber(value);
        // The negated test is written so that a NaN, which fails both comparisons, also sets the
        // flag.
        lengthFromSamples = !(n >= 0 && n <= maxCount);
        if (!lengthFromSamples)
            setLength(kv::common::toLong(n));
    }
    void setLength(std::int32_t n)
    {
        cell(31, filePlain(n));
        // Column 32 is the length in seconds with one decimal: 1050 samples at a sample rate of
        // 100 give (1050 - 50) / 100 = 10.
        cell(32, kv::common::FormatNum((double(n) - 50) / app.cfg.sample_rate, 1));
    }
    bool lengthFromSamples = false;

    // An inertia line without a number, or with 0 in a file of the older
    // format (version below 3), stands for the roller inertia in force. A
    // later file's 0 is the test's own: a step test counts no inertia.
    void inertia()
    {
        // Without an inertia line, column 29 keeps whatever the row already held.
        if (!inertiaText)
            return;
        double value = readNumber(*inertiaText);
        // The roller inertia goes through its single-precision plain text, so the double holds the
        // digits the single prints rather than its widened binary value.
        if (!kv::common::beginsWithNumber(*inertiaText) ||
            (value == 0 && chart.Test(TD_Version).toFloat() < 3))
            value = readNumber(kv::common::plainSingle(app.cfg.roller_inertia));
        cell(29, paddedDouble(value));
    }
    std::optional<QString> inertiaText = std::nullopt;
};

using Action = std::function<void(Reader &, const QString &)>;

// Copies the value text unchanged into a grid column.
Action asIs(int column)
{
    return [column](Reader &r, const QString &v) { r.cell(column, v); };
}

// Stores the value's number in a chart test item; the grid row is not touched.
Action item(TestDataEnum i)
{
    return [i](Reader &r, const QString &v) { r.chart.setTest(i, readNumber(v)); };
}

// Every key the reader knows, older keys included.
const QHash<QString, Action> &actions()
{
    // Built once on first use. Every spelling of a key maps to the same action.
    static const QHash<QString, Action> table = [] {
        QHash<QString, Action> a;
        const auto both = [&a](std::initializer_list<const char *> keys, const Action &act) {
            for (const char *k : keys)
                a.insert(QString::fromLatin1(k), act);
        };
        both({"fw_ver"}, asIs(37));
        both({"version"}, item(TD_Version));
        both({"temp", "temperatura"}, asIs(14));
        both({"humidity", "humedad"}, asIs(16));
        both({"pressure", "presion"}, asIs(17));
        both({"corr_fact"}, asIs(19));
        both({"corr_type"}, [](Reader &r, const QString &v) {
            r.cell(20, kv::common::NormSpelling(v));
        });
        both({"diameter", "diametro"}, [](Reader &r, const QString &v) {
            r.diameter = readNumber(v);
            r.cell(26, paddedSingle(readSingle(v)));
            r.chart.setTest(TD_Diameter, readSingle(v));
        });
        // Counts of the bench, limited to what its 16-bit items hold.
        for (const auto &keyColumn : {std::pair{"teeth", 27}, std::pair{"prescaler", 28}})
            both({keyColumn.first}, [column = keyColumn.second](Reader &r, const QString &v) {
                r.cell(column,
                       paddedSingle(kv::common::toSingle(kv::common::withinInteger(readNumber(v)))));
            });
        // The value is only kept here; inertia() writes it after all lines, once the version line
        // is known wherever it stood.
        both({"inertia", "inercia"}, [](Reader &r, const QString &v) { r.inertiaText = v; });
        both({"cm3", "cilindrada"}, asIs(7));
        both({"disp_correction"}, asIs(9));
        both({"eqinertia", "inerciaeq"}, asIs(8));
        both({"dis", "des"}, [](Reader &r, const QString &v) { r.read.dis = readSingle(v); });
        both({"max_kmh"}, asIs(10));
        both({"max_rpm"}, asIs(11));
        both({"max_rpm_engine", "max_rpm_motor"}, asIs(12));
        both({"ratio2"}, [](Reader &r, const QString &v) {
            r.cell(13, v);
            r.ratio(readSingle(v));
        });
        // Older files hold the ratio in km/h per engine rpm of the roller.
        both({"ratio", "relacion"}, [](Reader &r, const QString &v) {
            // Uses r.diameter, so only a diameter line above this one counts, and without one the
            // ratio is 0. For example, diameter 318 and value 0.1 give 0.1 × π × 0.318 / 60 × 3.6
            // ≈ 0.006.
            const float ratio =
                kv::common::toSingle(readNumber(v) * 3.1415926535 * (r.diameter / 1000) / 60 * 3.6);
            r.ratio(ratio);
            r.cell(13, kv::common::FormatNum(ratio, 2));
        });
        both({"weight"}, asIs(24));
        both({"comments", "commentss"}, asIs(22));
        both({"datetime"}, asIs(23));
        both({"channels", "canales"}, [](Reader &r, const QString &v) {
            r.cell(25, v);
            r.read.channelKeys = kv::common::toFileBytes(v);
        });
        // Each line's count was checked against the sample block before (a
        // calculated channel of a recalculable file is not in the block).
        both({"channel_info"}, [](Reader &r, const QString &v) {
            // Only a Damaged result stops the read; any other result lets the lines continue.
            if (r.table.ParseChannelInfo(v, kMaxTestSamples) ==
                kv::channels::ChannelInfoResult::Damaged)
                r.damaged = true;
        });
        both({"static_losses_info"}, [](Reader &r, const QString &v) {
            QString rest = v;
            LoadStaticLosses(r.app, rest);
        });
        both({"timeoffset"}, [](Reader &r, const QString &v) {
            r.cell(21, filePlain(readNumber(v)));
            r.chart.setTest(TD_TimeOffset, readNumber(v));
        });
        both({"lowpass2"}, item(TD_LowPass2));
        both({"hffilter"}, item(TD_HFfilter));
        both({"pre_count"}, item(TD_PreCount));
        both({"post_count"}, item(TD_PostCount));
        both({"errors"}, asIs(38));
        both({"recalculable"}, [](Reader &r, const QString &v) {
            r.chart.setTest(TD_Recalculable, readNumber(v));
            // A non-recalculable test puts "1" in column 19, the column corr_fact fills. So line
            // order decides: a corr_fact line after this one overwrites the "1".
            if (r.chart.Test(TD_Recalculable).toInt() == 0)
                r.cell(19, QStringLiteral("1"));
        });
        both({"kv4_config"}, asIs(39));
        both({"kvx_device", "kvx_mode"}, [](Reader &r, const QString &v) {
            r.cell(40, filePlain(readNumber(v)));
            r.chart.setTest(TD_KVx_device, readNumber(v));
        });
        both({"test_mode"}, [](Reader &r, const QString &v) {
            r.cell(41, filePlain(readNumber(v)));
            r.chart.setTest(TD_Test_Mode, readNumber(v));
        });
        both({"pic_clk"}, asIs(42));
        both({"linethickness"}, [](Reader &r, const QString &v) {
            r.read.lineThickness = kv::common::toLong(readNumber(v));
        });
        both({"lenght", "length", "longitud"}, [](Reader &r, const QString &v) { r.length(v); });
        return a;
    }();
    return table;
}

} // namespace

bool applyHeader(kv::common::App &app, kv::channels::ChannelTable &table,
                 const QList<HeaderLine> &lines, i32 maxCount, TestRow &row, TestFileRead &read)
{
    // app.chart must be non-null here; every chart item the lines set goes through this reference.
    Reader r{app, table, *app.chart, maxCount, row, read};
    for (const HeaderLine &l : lines) {
        // Keys the table does not know are skipped without any note.
        const auto act = actions().constFind(l.key);
        if (act != actions().cend())
            (*act)(r, l.value);
        // Checked apart from the table, because the identification line's whole text is its key.
        // Keys are already lowercased, so the uppercase comparison matches regardless of how the
        // file spelled it.
        if (l.key.left(9).toUpper() == QStringLiteral("KORVALINT"))
            r.identification(l.key);
        // Stops at the first damaged channel line; cells and chart items set by the earlier lines
        // stay as they are.
        if (r.damaged)
            return false;
    }
    // Only after all lines is it known that no usable length line came, so the chart's sample
    // count is taken then.
    if (r.lengthFromSamples)
        r.setLength(r.chart.count());
    // Resolved last, so a version line placed after the inertia line still decides how a 0 reads.
    r.inertia();
    return true;
}

QStringList applyRowSpans(kv::common::App &app, const QList<HeaderLine> &lines)
{
    // Spans go into the chart model's resolved test, checked against the chart's current count of
    // rows.
    ChartTest &test = app.chart->model().ResolveTest();
    const i32 rows = app.chart->count();
    QStringList refused;
    for (const HeaderLine &l : lines) {
        const bool written = l.key == QStringLiteral("noise_rows");
        if (!written && l.key != QStringLiteral("step_rows"))
            continue;
        // "120-180|400-410": runs of the test's rows, first and last.
        for (const QString &pair : l.value.split(u'|', Qt::SkipEmptyParts)) {
            const QStringList ends = pair.split(u'-');
            bool firstOk = false;
            bool lastOk = false;
            const i32 first = ends.value(0).trimmed().toInt(&firstOk);
            const i32 last = ends.value(1).trimmed().toInt(&lastOk);
            // With 500 rows, "120-180" is taken. "180-120", "7", "5-500" and "-3-9" are refused;
            // the last splits into three parts.
            if (ends.size() == 2 && firstOk && lastOk && first >= 0 && first <= last &&
                last < rows)
                (written ? test.writtenRows : test.stepRows).add(first, last);
            else
                refused << l.key + u'=' + pair;
        }
    }
    return refused;
}

void LoadStaticLosses(kv::common::App &app, QString &value)
{
    KVView38 &chart = *app.chart;
    // Reads rpm|value pairs until kLossPoints points are filled or the text runs out. For example,
    // "1000|2.5|2000|3.1" fills points 0 and 1. NextToken removes each token from `value`, so the
    // caller's string shrinks as it is read.
    for (i16 i = 0; i < kLossPoints && !value.isEmpty(); ++i) {
        chart.setLossesRpmArray(i, readSingle(kv::common::NextToken(value, QStringLiteral("|"))));
        chart.setLossesValueArray(i, readSingle(kv::common::NextToken(value, QStringLiteral("|"))));
    }
}

} // namespace kv::analysis
