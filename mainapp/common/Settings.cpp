#include "Settings.h"

#include "FileText.h"

#include <QFileInfo>

namespace kv::common
{
namespace
{

const QString kSep = QStringLiteral("\t|");

// The field before the next "|" (consumed), or all that remains.
QString takeField(QString &rest)
{
    const qsizetype bar = rest.indexOf(u'|');
    QString field = bar < 0 ? rest : rest.left(bar);
    rest = bar < 0 ? QString() : rest.mid(bar + 1);
    return field;
}

} // namespace

void Settings::setNotifiers(Notify information, Notify error)
{
    information_ = std::move(information);
    error_ = std::move(error);
}

void Settings::fail(const QString &what, const QString &reason)
{
    if (error_)
        error_(QStringLiteral("%1: %2 (%3)").arg(what, cfg_path_, reason));
}

bool Settings::SettingsBeginFile(const QString &path, int mode)
{
    SettingsEndFile();
    cfg_path_ = QFileInfo(path).absoluteFilePath();
    if (mode == 0)
        return beginImport();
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
    std::map<QString, QString> table;
    QString report;
    for (QString rest : splitLines(text)) {
        rest.remove(u'\t');
        takeField(rest); // application: files of another application read the same
        const QString section = takeField(rest);
        const QString key = takeField(rest);
        const QString value = takeField(rest);
        if (!table.emplace((section + u'_' + key).toLower(), value).second)
            report += key + QStringLiteral(": duplicate key, the first value is kept\r\n");
    }
    lookup_ = std::move(table);
    redirecting_ = true;
    if (!report.isEmpty() && information_)
        information_(report);
    return true;
}

bool Settings::SettingsEndFile()
{
    bool ok = true;
    if (lookup_) {
        lookup_.reset();
    } else if (export_) {
        if (!export_->commit()) {
            ok = false;
            fail(QStringLiteral("Configuration file cannot be written"), export_->errorString());
        }
        export_.reset();
    }
    redirecting_ = false;
    return ok;
}

bool Settings::fileHolds(const QString &section, const QString &key) const
{
    return lookup_ && lookup_->count((section + u'_' + key).toLower()) != 0;
}

QString Settings::GetSettingEx(const QString &application, const QString &section,
                               const QString &key, const QString &defaultValue)
{
    if (lookup_) {
        const auto it = lookup_->find((section + u'_' + key).toLower());
        return it == lookup_->end() ? defaultValue : it->second;
    }
    return store_.read(application, section, key, defaultValue);
}

void Settings::SaveSettingEx(const QString &application, const QString &section, const QString &key,
                             const QString &value)
{
    if (export_) {
        // A line break inside the value would end its line early: it becomes a blank.
        QString whole = value;
        whole.replace(u'\r', u' ').replace(u'\n', u' ');
        export_->write(toFileBytes(application + kSep + section + kSep + key + kSep + whole +
                                   QStringLiteral("\r\n")));
        return;
    }
    store_.write(application, section, key, value);
}

} // namespace kv::common
