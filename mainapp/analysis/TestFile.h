// The ".kv1" test file: a text header of key=value lines, one "#" and the
// chart control's sample block. The header carries the test's grid row and
// the chart items of its test.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace kv::common
{
class App;
}
namespace kv::channels
{
class ChannelTable;
}

namespace kv::analysis
{

using i16 = std::int16_t;
using i32 = std::int32_t;

// A test's row of the test grid: 44 text columns, column c at index c.
constexpr int kTestColumns = 44;
using TestRow = QStringList;
TestRow emptyTestRow();

// The header text of chart test `test` (grid row test + 1), ending with the
// last key line's CR LF, without the "#". A test below version 3 is raised
// to 3.8 in the chart. The chart's selected test is kept.
QString TestFileHeader(kv::common::App &app, kv::channels::ChannelTable &table, const TestRow &row,
                       i16 test);

// The static losses line with its CR LF for the selected test; empty when
// the chart adds no static losses.
QString StaticLossesInfo(kv::common::App &app);
// Fills the selected test's static losses table from the text after
// "static_losses_info=", which is consumed.
void LoadStaticLosses(kv::common::App &app, QString &value);

// Writes the header and the samples of chart test `test` to `path`
// atomically; false (with `error` set) when any write failed, leaving an
// existing file untouched. A test holding a channel of code 10, 13 or 35
// (keys the header cannot carry) is not written; `error` names the codes.
bool WriteTestFile(kv::common::App &app, kv::channels::ChannelTable &table, const TestRow &row,
                   i16 test, const QString &path, QString *error);

// What reading a test file gave.
struct TestFileRead {
    bool ok = false;
    QString error;          // why nothing was created
    float dis = 1.07f;      // the test's "dis" factor
    QByteArray channelKeys; // the "channels" key string
    int lineThickness = 0;  // 0: no "LineThickness" line
    // Samples the header announces that the sample block lacks; they read as 0.
    qint64 missingSamples = 0;
    // Spans of the "noise_rows" and "step_rows" lines not taken, as
    // "key=pair": not two rows in order, or beyond the test's rows.
    QStringList refusedSpans;
};

// Where reading a file meets the program. Each step may be empty.
struct TestFileSteps {
    // Creates the new test (chart test 0, selected) with its grid row and
    // returns the row; called only once the file was checked.
    std::function<TestRow()> addTest;
    // The row as read, before the samples are read.
    std::function<void(const TestRow &)> beforeSamples;
    // Takes back the test of a file that failed after it was created.
    std::function<void()> removeTest;
};

// Reads the test file at `path` into a new chart test and `row`. A damaged
// file creates nothing and says why; a sample block shorter than the header
// announces loads zero-filled and says how much it lacks; a span line's pair
// beyond the test's rows is not taken and named. The sample block holds
// exactly the channels of the channel lines whose own mark is not
// calculated (all of them when the test is not recalculable), or the key
// string's channels when no line names one, in channel code order.
TestFileRead ReadTestFile(kv::common::App &app, kv::channels::ChannelTable &table,
                          const QString &path, TestRow &row, const TestFileSteps &steps);
// The same into a new chart test whose row `row` holds as the current
// settings give it.
TestFileRead ReadTestFile(kv::common::App &app, kv::channels::ChannelTable &table,
                          const QString &path, TestRow &row);

} // namespace kv::analysis
