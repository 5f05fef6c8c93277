// The settings wrappers: reads and writes that go to the store, or, while a
// configuration file is exported or imported, to and from that file.
// Lines of a configuration file: application TAB "|" section TAB "|" key
// TAB "|" value CR LF, in the order the settings were written.
#pragma once

#include "SettingsStore.h"

#include <QSaveFile>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace kv::common
{

inline const QString kAppSettings = QStringLiteral("kv1_38");
inline const QString kAppCounters = QStringLiteral("zr_common");
inline const QString kAppDistributor = QStringLiteral("kv1");

class Settings
{
public:
    using Notify = std::function<void(const QString &text)>;

    explicit Settings(SettingsStore &store) : store_(store) {}

    SettingsStore &store() { return store_; }

    // `information` shows the duplicate report of an import; `error` reports
    // a configuration file that cannot be opened, read or written.
    void setNotifiers(Notify information, Notify error);

    // mode != 0 exports, mode 0 imports. False (and still direct) when the
    // file cannot be created or read.
    bool SettingsBeginFile(const QString &path, int mode);
    // Ends the redirection; false when an export could not be completed
    // (the file on disk is then left as it was).
    bool SettingsEndFile();

    QString GetSettingEx(const QString &application, const QString &section, const QString &key,
                         const QString &defaultValue);
    // While importing, writes reach the store (there is no file to take them);
    // a line of the file naming such a setting that was not read is named
    // as one the program does not take from a file.
    void SaveSettingEx(const QString &application, const QString &section, const QString &key,
                       const QString &value);

    bool redirecting() const { return redirecting_; }
    bool exporting() const { return export_ != nullptr; }
    bool importing() const { return lookup_.has_value(); }
    // True while importing a file that holds `key` of `section`.
    bool fileHolds(const QString &section, const QString &key) const;
    // While importing: the value of `key` of `section` is refused, `why`
    // ("is not a plain number: 6 stays.") telling the operator why; the
    // message names the file's line.
    void refuse(const QString &section, const QString &key, const QString &why);
    // While importing: true when the file holds `key` of `section` and its
    // value was refused.
    bool refused(const QString &section, const QString &key) const;
    // While importing: a line of the file naming `key` of `section` is named
    // as a setting the program does not take from a file.
    void keep(const QString &section, const QString &key)
    {
        written_.insert(lookupKey(section, key));
    }
    // While importing: one message per refused value, and per line that is
    // no setting the import read, in the file's order; then one line naming
    // every line of a setting the program keeps for this computer alone.
    QStringList importReport() const;
    // While importing: true once a line of the file was read as a setting.
    bool importReadASetting() const { return !consulted_.empty(); }
    QString cfg_path() const { return cfg_path_; }

private:
    bool beginImport();
    void fail(const QString &what, const QString &reason);

    SettingsStore &store_;
    bool redirecting_ = false;
    QString cfg_path_;
    struct FileLine {
        QString value;
        int line; // 1 for the file's first
        QString section, key;
    };
    const FileLine *held(const QString &section, const QString &key) const;
    static QString lookupKey(const QString &section, const QString &key);

    // The import table, by lower-case lookup key (section "_" key); the
    // keys the import looked up; the lines that are no setting, and the
    // refusals, by line.
    std::optional<std::map<QString, FileLine>> lookup_;
    mutable std::set<QString> consulted_;
    std::set<QString> written_; // what the program wrote, or keeps, while importing
    std::set<int> unreadable_;
    std::map<int, QString> refused_;
    std::unique_ptr<QSaveFile> export_;
    Notify information_;
    Notify error_;
};

} // namespace kv::common
