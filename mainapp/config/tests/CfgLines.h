// The lines of a configuration file, and the files an import test makes of
// an export: every number it holds written plainly, or spoiled one way.
#pragma once

#include "mainapp/common/FileText.h"
#include "mainapp/common/ImportedNumber.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kv::config::test
{

struct CfgLine {
    QString section, key, value;
    bool operator==(const CfgLine &) const = default;
};

// The lines of `after` that differ from `before`'s, one a line ("" when the
// files hold the same).
inline std::string changedLines(const std::vector<CfgLine> &before,
                                const std::vector<CfgLine> &after)
{
    std::string changed;
    for (std::size_t n = 0; n < std::max(before.size(), after.size()); ++n) {
        const CfgLine was = n < before.size() ? before[n] : CfgLine{};
        const CfgLine is = n < after.size() ? after[n] : CfgLine{};
        if (!(was == is))
            changed += QStringLiteral("%1/%2 \"%3\" -> %4/%5 \"%6\"\n")
                           .arg(was.section, was.key, was.value, is.section, is.key, is.value)
                           .toStdString();
    }
    return changed;
}

inline std::vector<CfgLine> readCfg(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    std::vector<CfgLine> lines;
    for (const QString &line :
         kv::common::fromFileBytes(f.readAll()).split("\r\n", Qt::SkipEmptyParts)) {
        const QStringList fields = line.split("\t|");
        EXPECT_EQ(fields.size(), 4) << line.toStdString();
        if (fields.size() == 4)
            lines.push_back({fields[1], fields[2], fields[3]});
    }
    return lines;
}

inline void writeCfg(const QString &path, const std::vector<CfgLine> &lines)
{
    QString text;
    for (const CfgLine &l : lines)
        text += "kv1_38\t|" + l.section + "\t|" + l.key + "\t|" + l.value + "\r\n";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(kv::common::toFileBytes(text));
}

// The lines an import reads that hold a number: settings that hold text are
// left out, even where their text is a number, and so are the lines the
// export writes for the store alone (the profiles, the prescaler the teeth
// and the model give, the gauge scales, the sequencer's status window, the
// OBD-II options read at start-up).
inline std::vector<CfgLine> numberLines(const std::vector<CfgLine> &lines)
{
    static const QStringList texts = {"menu|channels"};
    static const QStringList storeOnly = {"main|prescaler",
                                          "main|number_dynos",
                                          "menu|des",
                                          "sequencer|ShowSequencerStatus",
                                          "scale|max_sec",
                                          "scale|max_pot",
                                          "scale|max_par",
                                          "scale|min_rpm1",
                                          "scale|max_rpm1",
                                          "scale|min_rpm2",
                                          "scale|max_rpm2",
                                          "scale|max_rpm_motor",
                                          "OBDII|show_simulation",
                                          "OBDII|show_WIFI",
                                          "OBDII|interpolation"};
    std::vector<CfgLine> numbers;
    for (const CfgLine &l : lines) {
        const QString name = l.section + '|' + l.key;
        if (kv::common::PlainNumber(l.value) && !texts.contains(name) &&
            !storeOnly.contains(name) && !l.section.startsWith("dyno"))
            numbers.push_back(l);
    }
    return numbers;
}

// A value no setting takes: a comma decimal, text, characters after the
// number, nothing, a number beyond what any setting holds.
struct Spoiled {
    const char *name;
    std::function<QString(const QString &)> value;
};
inline const std::vector<Spoiled> &spoiledValues()
{
    static const std::vector<Spoiled> kinds = {
        {"comma decimal",
         [](const QString &v) {
             const QString t = v.trimmed();
             return t.contains('.') ? QString(t).replace('.', ',') : t + ",5";
         }},
        {"text", [](const QString &) { return QStringLiteral("abc"); }},
        {"characters after", [](const QString &v) { return v.trimmed() + "x"; }},
        {"empty", [](const QString &) { return QString(); }},
        {"beyond", [](const QString &) { return QStringLiteral("1e39"); }},
    };
    return kinds;
}

// The lines with `value` made of each one's own.
inline std::vector<CfgLine> withValues(std::vector<CfgLine> lines,
                                       const std::function<QString(const QString &)> &value)
{
    for (CfgLine &l : lines)
        l.value = value(l.value);
    return lines;
}

// The import's report names line n + 1 for each of `lines`, and no other.
inline void expectEachLineRefused(const QString &report, const std::vector<CfgLine> &lines)
{
    const QStringList told = report.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(told.size(), qsizetype(lines.size())) << report.toStdString();
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const QString head = QStringLiteral("Line %1 of the file: the setting %2/%3 = ")
                                 .arg(n + 1)
                                 .arg(lines[n].section, lines[n].key);
        EXPECT_EQ(told.filter(head).size(), 1) << head.toStdString();
    }
}

} // namespace kv::config::test
