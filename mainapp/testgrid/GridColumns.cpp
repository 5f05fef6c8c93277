/*
 * Provides the test grid's column logic: titles built from language texts and the current units,
 * the text a stored value shows, and names that tell apart columns sharing a title. It also says
 * which cells are read-only or averages, and builds the controller-snapshot tool tip from fields
 * of a "|"-separated string. Every function depends only on its arguments.
 */
#include "GridColumns.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/analysis/TestModes.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Comments.h"

namespace kv::testgrid
{

// Columns given no value stay nullopt, so SetGridHeaders leaves their titles alone. Columns 38 and
// 42 get an empty string, which blanks their titles.
std::array<std::optional<QString>, kTestColumns> HeaderTexts(const kv::common::App &app)
{
    const auto lang = [&](int n, const char *english = "") {
        return kv::channels::langText(app, n, QString::fromLatin1(english));
    };
    const kv::common::UnitsState &u = app.units;
    std::array<std::optional<QString>, kTestColumns> h;
    h[0] = lang(134);
    h[1] = lang(14);
    h[5] = lang(216, "HP average");
    h[6] = QStringLiteral("Average TQ");
    h[7] = lang(136);
    h[8] = lang(137);
    h[9] = QStringLiteral("Disp. Correction");
    h[10] = u.speed_label;
    h[11] = QStringLiteral("Max Roller RPM"); // beside the engine's "Max RPM"
    h[12] = lang(138);
    h[13] = lang(139, "Ratio");
    // The unit labels are read from app.units at each call, so rebuilding the headers after a
    // change of units updates these titles.
    h[15] = lang(140) + QStringLiteral(" (") + u.temp_label + QStringLiteral(")");
    h[16] = lang(141);
    h[18] = lang(11, "Pressure") + QStringLiteral(" (") + u.pressure_label + QStringLiteral(")");
    h[19] = lang(43, "Weather Compensation");
    h[20] = lang(236, "Compensation");
    h[21] = lang(230);
    h[22] = lang(143, "Comentaries");
    h[23] = lang(4, "Date");
    h[24] = lang(199, "Weight");
    h[25] = lang(128);
    h[26] = lang(125, "Diameter:");
    h[27] = lang(100, "# of teeth");
    h[28] = lang(99, "Prescaler");
    h[29] = lang(126, "Inertia:");
    h[31] = lang(81);
    h[32] = lang(183, "Time");
    h[33] = lang(108, "Type of dyno");
    h[34] = lang(228);
    h[35] = QStringLiteral("SW Date");
    h[36] = QStringLiteral("SW Version");
    h[37] = QStringLiteral("FW Version");
    h[38] = QString();
    h[39] = QStringLiteral("PID Config");
    h[40] = QStringLiteral("KVx Device");
    h[41] = QStringLiteral("Test Mode");
    h[42] = QString();
    h[43] = lang(229);
    return h;
}

// The test mode is stored as a number and shown by its name. Comments are converted by
// CommentsToText, and each "\r\n" in the result becomes one blank.
QString CellText(const kv::common::App &app, int col, const QString &stored)
{
    if (col == kTestModeCol)
        return kv::analysis::TestModeName(app, stored);
    if (col != kCommentCol)
        return stored;
    // One line in the grid: the line breaks show as blanks.
    return kv::common::CommentsToText(stored).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

// Column 0 is never compared, since the scan starts at 1. An empty or unique title comes back as
// it is. For example, if columns 10 and 11 are both titled "RPM", they become "RPM (roller speed)"
// and "RPM (roller rpm)".
QString ColumnName(const kv::analysis::TestGrid &grid, int col)
{
    const QString title = grid.TextMatrix(0, col);
    bool repeated = false;
    for (int c = 1; c < kTestColumns && !repeated; ++c)
        repeated = c != col && grid.TextMatrix(0, c) == title;
    if (title.isEmpty() || !repeated)
        return title;
    // The roller's speed in the speed unit, and its plain rpm: in engine
    // mode both are titled "RPM".
    const QString holds = col == 10   ? QStringLiteral("roller speed")
                          : col == 11 ? QStringLiteral("roller rpm")
                                      : QStringLiteral("column %1").arg(col);
    return title + QStringLiteral(" (") + holds + QLatin1Char(')');
}

bool AverageColumn(int col)
{
    return col == 5 || col == 6;
}

bool ReadOnlyCell(const kv::analysis::TestGrid &grid, int row, int col)
{
    return col == kPowerCol || col == kTorqueCol || grid.grey(row, col);
}

// The search is case-sensitive, so "RATIO:" and "Ratio:" are separate lookups. For example,
// snapshot "KP:1.5|KI:2" with field "KI:" gives "KI:2  ".
QString GetConfigField(const QString &snapshot, const QString &field)
{
    const qsizetype at = snapshot.indexOf(field, 0, Qt::CaseSensitive);
    if (at < 0)
        return {};
    const qsizetype bar = snapshot.indexOf(QLatin1Char('|'), at);
    return snapshot.mid(at, bar < 0 ? -1 : bar - at) + QStringLiteral("  ");
}

// For example, version "2" with snapshot "KP:1|KD:3" gives "Ver=2  KP=1  KD=3  ". The replace
// turns every colon into "=", including any inside the version or the values.
QString SnapshotToolTip(const QString &version, const QString &snapshot)
{
    QString tip = QStringLiteral("Ver=") + version + QStringLiteral("  ");
    for (const char *field : {"KP:", "KI:", "TI:", "KD:", "TD:", "RATIO:", "Ratio:"})
        tip += GetConfigField(snapshot, QString::fromLatin1(field));
    return tip.replace(QLatin1Char(':'), QLatin1Char('='));
}

} // namespace kv::testgrid
