/*
 * Loads the displacement-to-inertia table from a text file of comma items and looks up inertia by
 * displacement. LoadInertiaTable finds the file in the data folders and warns when it cannot be
 * read.
 */
#include "InertiaTable.h"

#include "App.h"
#include "platform/Paths.h"

#include "FileText.h"
#include "NumberText.h"
#include "TextHelpers.h"

namespace kv::common
{
namespace
{

// Accepts an optional sign, then a digit or a dot followed by a digit: "-5", ".5" and "+3|1" pass,
// while "." and "x5" do not.
bool startsWithNumber(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype at = (t.startsWith(u'-') || t.startsWith(u'+')) ? 1 : 0;
    return at < t.size() &&
           (t[at].isDigit() || (t[at] == u'.' && at + 1 < t.size() && t[at + 1].isDigit()));
}

} // namespace

bool InertiaTable::load(const QString &path)
{
    QString text;
    if (!readTextFile(path, text))
        return false;
    int i = 0;
    for (const QString &line : splitLines(text)) {
        if (line.trimmed().isEmpty())
            continue;
        for (QString item : inputItems(line)) {
            // Scanning continues after the table is full, so rows past kMaxRows are dropped rather
            // than written; i counts only stored rows.
            if (i == kMaxRows || !startsWithNumber(item))
                continue;
            const QString head = NextToken(item, QStringLiteral("|"));
            inertia_table[i++] = {readSingle(head), readSingle(item)};
        }
    }
    inertia_rows = i;
    return true;
}

QString InertiaTable::EquivalentInertia(int cc) const
{
    // The first match wins, so the rows must ascend by displacement; a cc above every row yields
    // an empty string.
    for (int i = 0; i < inertia_rows; ++i)
        if (inertia_table[i].cc >= cc)
            return paddedSingle(inertia_table[i].inertia);
    return {};
}

void LoadInertiaTable(App &app, QString path)
{
    if (path.isEmpty())
        path = QString::fromStdString(kv::platform::findDataFile("inertia.ini"));
    if (path.isEmpty() || !app.inertia.load(path))
        app.warning(QStringLiteral("file: INERTIA.INI not found!"));
}

} // namespace kv::common
