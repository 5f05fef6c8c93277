// Reading the text header of a test file: its lines, and each line's action
// on the new test and its grid row.
#pragma once

#include "TestFile.h"

#include <QList>

namespace kv::analysis
{

// One header line: the key lower-cased (the whole line when it holds no
// "="), the value after the first "=".
struct HeaderLine {
    QString key, value;
};

// The lines of the header bytes (the bytes before the "#"): CR and LF each
// end a line; lines with an empty key and a last line without its line
// break are dropped.
QList<HeaderLine> headerLines(const QByteArray &header);

// The leading number of a line's value, or `absent` when no line has the key.
double headerNumber(const QList<HeaderLine> &lines, const QString &key, double absent);

// Applies the header lines to the chart's selected test and `row`; the
// channel lines, whose counts the caller checked against the sample block,
// through the channel table. False when a channel line is damaged
// (`maxCount`: the most samples the block holds, for the test's length).
bool applyHeader(kv::common::App &app, kv::channels::ChannelTable &table,
                 const QList<HeaderLine> &lines, i32 maxCount, TestRow &row, TestFileRead &read);

// Takes the span lines ("noise_rows", "step_rows") into the chart's selected
// test once its channels give its rows; returns each pair not taken (not two
// rows in order, or beyond the test's rows) as "key=pair".
QStringList applyRowSpans(kv::common::App &app, const QList<HeaderLine> &lines);

} // namespace kv::analysis
