// The sensor presets: the whole lines of ch_presets.ini in file order, each
// under its id (the text before its first "|"); ids compare without regard
// to case.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace kv::channels
{

class PresetList
{
public:
    void clear()
    {
        lines_.clear();
        index_.clear();
    }
    // A second line with an id already held is dropped.
    void add(const QString &line);
    int size() const { return static_cast<int>(lines_.size()); }
    const QString &line(int index) const { return lines_[index]; }
    // Position of the line with that id, or -1.
    int indexOf(const QString &id) const;
    // The line of that id, or "".
    QString find(const QString &id) const;

    static QString idOf(const QString &line);
    // Field n (1 = the id) of a line, "" when it has fewer fields.
    static QString field(const QString &line, int n);
    // What follows the first `n` fields.
    static QString tail(const QString &line, int n);

private:
    static QString indexKey(const QString &id) { return id.toCaseFolded(); }

    QStringList lines_;
    // Position of each line by its case-folded id.
    QHash<QString, int> index_;
};

} // namespace kv::channels
