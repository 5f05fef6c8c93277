/*
 * Routes the program's setting reads and writes either to the SettingsStore or to a configuration
 * file. Between SettingsBeginFile and SettingsEndFile, an export appends each written setting as
 * one line through a QSaveFile. An import instead answers reads from a table built from the file's
 * lines. During an import, held() records every key looked up, refuse() records rejected values by
 * line, and written_ marks keys the program writes or keeps. importReport() combines these with
 * the table to name refused, unread and kept lines, so it needs the table that SettingsEndFile
 * drops.
 */
#include "Settings.h"

#include "FileText.h"

#include "platform/QuotedText.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace kv::common
{
namespace
{

// Written between the four fields on export; import removes every tab and splits on the bars, so a
// file with or without the tabs reads the same.
const QString kSep = QStringLiteral("\t|");

// The field before the next "|" (consumed), or all that remains.
QString takeField(QString &rest)
{
    const qsizetype bar = rest.indexOf(u'|');
    QString field = bar < 0 ? rest : rest.left(bar);
    // With no bar left the rest is emptied, so later calls give empty fields: "a|b" gives "a",
    // then "b", then "".
    rest = bar < 0 ? QString() : rest.mid(bar + 1);
    return field;
}

} // namespace

QString Settings::lookupKey(const QString &section, const QString &key)
{
    // All matching of file lines against the program's names rests on this lower-casing: section
    // "Main" and key "Temperature" give "main_temperature".
    return (section + u'_' + key).toLower();
}

void Settings::setNotifiers(Notify information, Notify error)
{
    information_ = std::move(information);
    error_ = std::move(error);
}

void Settings::fail(const QString &what, const QString &reason)
{
    // Messages read "what: absolute path (reason)"; with no error notifier set, the caller's false
    // result is the only sign of the failure.
    if (error_)
        error_(QStringLiteral("%1: %2 (%3)").arg(what, cfg_path_, reason));
}

bool Settings::SettingsBeginFile(const QString &path, int mode)
{
    // Ending first commits a pending export or drops an earlier import table, so a begin that then
    // fails leaves the object direct, with redirecting_ false.
    SettingsEndFile();
    cfg_path_ = QFileInfo(path).absoluteFilePath();
    if (mode == 0)
        return beginImport();
    // export_ is set only after the open succeeds, so exporting() is true only for a file that was
    // opened.
    auto file = std::make_unique<QSaveFile>(cfg_path_);
    if (!file->open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("Configuration file cannot be created"), file->errorString());
        return false;
    }
    export_ = std::move(file);
    redirecting_ = true;
    return true;
}

bool Settings::beginImport()
{
    QString text, error;
    if (!readTextFile(cfg_path_, text, &error)) {
        fail(QStringLiteral("Configuration file cannot be read"), error);
        return false;
    }
    std::map<QString, FileLine> table;
    // These are cleared only once the new file has been read; after a read failure the previous
    // import's sets remain.
    consulted_.clear();
    unreadable_.clear();
    refused_.clear();
    written_.clear();
    QString report;
    int number = 0;
    for (QString rest : splitLines(text)) {
        ++number;
        // Application, section, key and value need three bars, and a setting
        // a section and a key; a line short of them is still entered as it
        // reads, and named in the report.
        const bool blank = rest.trimmed().isEmpty();
        // Counted before the tabs go: "kv1_38\t|main\t|temperature\t|25" has three bars and splits
        // into kv1_38, main, temperature and 25, keyed "main_temperature".
        const bool bars = rest.count(u'|') >= 3;
        rest.remove(u'\t');
        takeField(rest); // application: files of another application read the same
        const QString section = takeField(rest);
        const QString key = takeField(rest);
        const QString value = takeField(rest);
        if (!blank && (!bars || section.trimmed().isEmpty() || key.trimmed().isEmpty()))
            unreadable_.insert(number);
        // emplace keeps the first line for a key; a later line with the same lower-cased section
        // and key only appears in the report and never answers a read.
        if (!table.emplace(lookupKey(section, key), FileLine{value, number, section, key}).second)
            report += key + QStringLiteral(": duplicate key, the first value is kept\r\n");
    }
    lookup_ = std::move(table);
    // An import still succeeds with unreadable or duplicate lines; those are reported through the
    // information notifier or by importReport.
    redirecting_ = true;
    if (!report.isEmpty() && information_)
        information_(report);
    return true;
}

const Settings::FileLine *Settings::held(const QString &section, const QString &key) const
{
    if (!lookup_)
        return nullptr;
    const QString name = lookupKey(section, key);
    const auto it = lookup_->find(name);
    if (it == lookup_->end())
        return nullptr;
    // Recording the key here means any lookup, including fileHolds and refused, keeps this table
    // entry from being reported as unread or kept.
    consulted_.insert(name);
    return &it->second;
}

void Settings::refuse(const QString &section, const QString &key, const QString &why)
{
    // Nothing is recorded for a setting the file lacks; refusals are keyed by line, and emplace
    // keeps the first reason given for a line.
    if (const FileLine *line = held(section, key))
        refused_.emplace(line->line,
                         QStringLiteral("Line %1 of the file: the setting %2/%3 = \"%4\" %5")
                             .arg(QString::number(line->line), section, key,
                                  kv::platform::QuotedStart(line->value), why));
}

bool Settings::refused(const QString &section, const QString &key) const
{
    const FileLine *line = held(section, key);
    return line && refused_.count(line->line) != 0;
}

namespace
{

// "3, 7, 9 to 12 and 40".
QString lineList(const std::vector<int> &numbers)
{
    QStringList spans;
    // Runs of three or more consecutive numbers become one span, shorter runs are listed singly:
    // 3,7,9,10,11,12,40 gives "3, 7, 9 to 12 and 40", and 5,6 gives "5 and 6".
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        if (j >= i + 2) {
            spans << QStringLiteral("%1 to %2").arg(numbers[i]).arg(numbers[j]);
            i = j + 1;
        } else {
            spans << QString::number(numbers[i++]);
        }
    }
    // An empty list gives an empty string, and a single entry gives that entry alone.
    if (spans.size() < 2)
        return spans.join(QString());
    const QString last = spans.takeLast();
    return spans.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

QStringList Settings::importReport() const
{
    // A map by line number, so the messages come out in the file's order whatever order they were
    // added in.
    std::map<int, QString> lines = refused_;
    std::vector<int> kept;
    const auto unread = [&lines](int number) {
        // emplace leaves an existing message in place, so a refused line, or one both unreadable
        // and unconsulted, is named once.
        lines.emplace(
            number,
            QStringLiteral("Line %1 of the file holds no setting the program reads.").arg(number));
    };
    // Only entries never looked up count here; after SettingsEndFile the table is gone and this
    // part adds nothing.
    if (lookup_)
        for (const auto &[name, line] : *lookup_) {
            if (consulted_.count(name))
                continue;
            if (written_.count(name))
                kept.push_back(line.line);
            else
                unread(line.line);
        }
    for (const int number : unreadable_)
        unread(number);
    QStringList report;
    for (const auto &entry : lines)
        report << entry.second;
    // The settings kept for this computer alone are no fault of the file:
    // one line after the refusals names them all.
    std::sort(kept.begin(), kept.end());
    if (kept.size() == 1)
        report << QStringLiteral("Line %1 of the file holds a setting the program keeps for this "
                                 "computer alone: it is not taken from a configuration file; the "
                                 "value in force stays.")
                      .arg(kept.front());
    else if (!kept.empty())
        report << QStringLiteral("%1 lines of the file (%2) hold settings the program keeps for "
                                 "this computer alone: they are not taken from a configuration "
                                 "file; the values in force stay.")
                      .arg(kept.size())
                      .arg(lineList(kept));
    return report;
}

bool Settings::SettingsEndFile()
{
    bool ok = true;
    if (lookup_) {
        lookup_.reset();
    } else if (export_) {
        // QSaveFile replaces the target only on a successful commit.
        if (!export_->commit()) {
            ok = false;
            fail(QStringLiteral("Configuration file cannot be written"), export_->errorString());
        }
        export_.reset();
    }
    // Cleared in every case, including when nothing was redirected.
    redirecting_ = false;
    return ok;
}

bool Settings::fileHolds(const QString &section, const QString &key) const
{
    return held(section, key) != nullptr;
}

QString Settings::GetSettingEx(const QString &application, const QString &section,
                               const QString &key, const QString &defaultValue)
{
    // While importing, the application argument is ignored, and a setting missing from the file
    // gives the default, never the store's value.
    if (lookup_) {
        const FileLine *line = held(section, key);
        return line ? line->value : defaultValue;
    }
    return store_.read(application, section, key, defaultValue);
}

void Settings::SaveSettingEx(const QString &application, const QString &section, const QString &key,
                             const QString &value)
{
    if (export_) {
        // A line break inside the value would end its line early: it becomes a blank.
        QString whole = value;
        // "a\r\nb" becomes "a  b".
        whole.replace(u'\r', u' ').replace(u'\n', u' ');
        export_->write(toFileBytes(application + kSep + section + kSep + key + kSep + whole +
                                   QStringLiteral("\r\n")));
        return;
    }
    // A line of the file naming a setting the program writes but does not
    // read from it is told apart from a line naming nothing.
    if (lookup_)
        written_.insert(lookupKey(section, key));
    store_.write(application, section, key, value);
}

} // namespace kv::common
