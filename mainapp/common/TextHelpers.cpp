/*
 * String helpers that parse fields, extensions, test names and dialog paths, and build a channel
 * caption from the chart's channel data. Several of them work in place on a QString passed by
 * reference, cutting the parsed part out of the caller's text.
 */
#include "TextHelpers.h"

#include "SettingsState.h"
#include "chartcontrol/KVView38.h"
#include "platform/Cp1252.h"

namespace kv::common
{

QString NextToken(QString &text, const QString &separator)
{
    const qsizetype pos = text.indexOf(separator);
    if (pos < 0) {
        QString all = text;
        text.clear();
        return all;
    }
    QString head = text.left(pos);
    text = text.mid(pos + 1);
    return head;
}

QString FileExtension(const QString &name)
{
    // A name of four characters or fewer has no extension. Example: "a.KV1" gives ".kv1", and
    // "data.json" gives "" because its last four characters are "json".
    if (name.size() <= 4)
        return {};
    const QString tail = name.right(4).toLower();
    return tail.startsWith(u'.') ? tail : QString();
}

QString TestNameFromFile(const QString &name)
{
    const QString upper = name.toUpper();
    // The extension is compared in lower case, so "run.KV1" gives "RUN", while "RUN.TXT" keeps its
    // extension.
    return FileExtension(name) == QLatin1String(".kv1") ? upper.left(upper.size() - 4) : upper;
}

void NextTestName(QString &test_name)
{
    // Short names are padded with zeros first, so "7" becomes "700" and then "701".
    while (test_name.size() < 3)
        test_name += u'0';
    const QString tail = test_name.right(3);
    bool number = true;
    for (QChar c : tail)
        number = number && c >= u'0' && c <= u'9';
    // Only the last three characters are tested. Width 3 is a minimum, so 999 + 1 gives "1000" and
    // not "000".
    if (number)
        test_name = test_name.left(test_name.size() - 3) +
                    QStringLiteral("%1").arg(tail.toInt() + 1, 3, 10, QLatin1Char('0'));
    else
        test_name += QStringLiteral("001");
}

void SplitPath(QString &path, QString &folder)
{
    // Only the first NUL splits, so after a multiple selection `path` still holds the remaining
    // names, NUL-separated.
    const qsizetype nul = path.indexOf(QChar(0));
    if (nul >= 0) {
        folder = path.left(nul);
        path = path.mid(nul + 1);
        return;
    }
    const qsizetype slash = path.lastIndexOf(u'/');
    // With no "/" lastIndexOf gives -1, so `folder` becomes "" and `path` stays whole.
    folder = path.left(slash + 1);
    path = path.mid(slash + 1);
}

QString ChannelCaption(kv::chart::KVView38 &chart, const ChannelRows &rows, const QString &key)
{
    using namespace kv::chart;
    // A key is one byte of the file codec.
    const int byte = key.size() == 1 ? kv::platform::unicodeToCp1252(key[0].unicode()) : -1;
    const bool tests = chart.testcount() != 0;
    // With tests loaded, the selected test's channel info is read; otherwise the live channel
    // table and the row count kept in `rows`.
    const auto item = [&](std::int16_t ch, CHTYPE i) {
        return tests ? chart.Info(ch, i) : chart.gch(ch, i);
    };
    const int count = tests ? chart.Test(TD_Channels).toInt() : rows.ch_count;
    // The first channel whose code matches wins.
    for (std::int16_t ch = 0; ch < count; ++ch) {
        if (item(ch, chkey).toInt() != byte)
            continue;
        return item(ch, chname).toString() + u'\r' + u'(' + item(ch, chunit).toString() + u')';
    }
    return {};
}

QString VersionText()
{
    return QStringLiteral("date: ") + kBuildDate + QStringLiteral(" (") + kVersion +
           QStringLiteral(")");
}

} // namespace kv::common
