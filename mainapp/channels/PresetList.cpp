/*
 * Holds the preset lines in file order next to an index from case-folded id to position. Lines are
 * split into fields at "|" with NextToken on a copy, so the stored line is never consumed.
 */
#include "PresetList.h"

#include "mainapp/common/TextHelpers.h"

namespace kv::channels
{

using kv::common::NextToken;

void PresetList::add(const QString &line)
{
    const QString key = indexKey(idOf(line));
    if (index_.contains(key))
        return;
    // The new line's position is the size before it is appended, which keeps index_ and lines_
    // aligned.
    index_.insert(key, size());
    lines_ << line;
}

int PresetList::indexOf(const QString &id) const
{
    return index_.value(indexKey(id), -1);
}

QString PresetList::find(const QString &id) const
{
    const int i = indexOf(id);
    return i < 0 ? QString() : lines_[i];
}

QString PresetList::idOf(const QString &line)
{
    QString rest = line;
    return NextToken(rest, QStringLiteral("|"));
}

QString PresetList::field(const QString &line, int n)
{
    QString rest = line;
    QString f;
    // Calls NextToken n times and keeps the last token. An n of 0 or less returns "".
    for (int i = 0; i < n; ++i)
        f = NextToken(rest, QStringLiteral("|"));
    return f;
}

QString PresetList::tail(const QString &line, int n)
{
    QString rest = line;
    // Discards n fields. What is left of the copy is the tail.
    for (int i = 0; i < n; ++i)
        NextToken(rest, QStringLiteral("|"));
    return rest;
}

} // namespace kv::channels
