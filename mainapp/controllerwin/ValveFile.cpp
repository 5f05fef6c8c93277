/*
 * Reads and writes the valve table as comma-separated text. LoadValveTable fills a ValveTable cell
 * by cell, counting across commas and line ends alike, and can report the positions of cells that
 * are not numbers. SaveValveTable writes every row back through a QSaveFile.
 */
#include "ValveFile.h"

#include "mainapp/common/FileText.h"
#include "mainapp/common/NumberText.h"

#include <QFileInfo>
#include <QSaveFile>

namespace kv::controllerwin
{

ValveRead LoadValveTable(const QString &path, ValveTable &table, ValveCells *notNumbers)
{
    if (!QFileInfo::exists(path))
        return ValveRead::Missing;
    QString text;
    if (!kv::common::readTextFile(path, text))
        return ValveRead::Unreadable;
    if (notNumbers != nullptr)
        notNumbers->clear();
    // The file is the whole table: rows and values it lacks are empty.
    table = ValveTable{};
    bool anyNumber = false;
    int n = 0;
    // Cells run on across lines: n counts every item read, so cell 9 lands in row 2 (9 / 4) and
    // column a (9 % 4 = 1), whatever line it came from.
    for (const QString &line : kv::common::splitLines(text)) {
        for (const QString &item : line.split(QLatin1Char(','))) {
            // Items beyond kValveRows * 4 cells are ignored.
            if (n >= kValveRows * 4)
                return ValveRead::Read;
            ValveRow &row = table[static_cast<std::size_t>(n / 4)];
            float *cells[] = {&row.pct, &row.a, &row.b, &row.c};
            *cells[n % 4] = kv::common::readSingle(item);
            const bool number = kv::common::beginsWithNumber(item);
            anyNumber = anyNumber || number;
            // An empty item still takes a cell but is not listed.
            if (!number && !item.trimmed().isEmpty() && notNumbers != nullptr)
                notNumbers->push_back(n);
            ++n;
        }
    }
    return anyNumber ? ValveRead::Read : ValveRead::Empty;
}

bool SaveValveTable(const QString &path, const ValveTable &table, QString &error)
{
    using kv::common::plainSingle;
    QString text;
    for (const ValveRow &row : table)
        text += plainSingle(row.pct) + QLatin1Char(',') + plainSingle(row.a) + QLatin1Char(',') +
                plainSingle(row.b) + QLatin1Char(',') + plainSingle(row.c) +
                QStringLiteral("\r\n");
    QSaveFile file(path);
    // Later steps are skipped once one fails, and the error text comes from the failing step; a
    // QSaveFile that is not committed leaves the existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(kv::common::toFileBytes(text)) < 0 ||
        !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace kv::controllerwin
