// The per-user settings store: application -> section -> key -> text.
// Each application is one INI file in the configuration folder. Section and
// key names compare without regard to case; values are kept byte for byte
// (leading blanks included). Files are read and written through the
// single-byte codec and replaced atomically.
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kv::common
{

class SettingsStore
{
public:
    using ErrorHandler = std::function<void(const QString &message)>;

    // `folder` empty: the per-user configuration folder.
    explicit SettingsStore(QString folder = {});

    void setErrorHandler(ErrorHandler handler) { onError_ = std::move(handler); }
    QString folder() const { return folder_; }
    QString filePath(const QString &application) const;

    std::optional<QString> find(const QString &application, const QString &section,
                                const QString &key);
    QString read(const QString &application, const QString &section, const QString &key,
                 const QString &defaultValue = {});
    // False when the file could not be written (the error handler was told).
    bool write(const QString &application, const QString &section, const QString &key,
               const QString &value);
    // False when the entry was absent (callers ignore that) or on a write error.
    bool remove(const QString &application);
    bool remove(const QString &application, const QString &section);
    bool remove(const QString &application, const QString &section, const QString &key);
    // Removes, in one pass, every key of the section that `which` picks;
    // the number removed.
    int removeKeys(const QString &application, const QString &section,
                   const std::function<bool(const QString &key)> &which);

    // While a Batch lives, writes are kept in memory and saved when the
    // outermost Batch ends.
    class Batch
    {
    public:
        explicit Batch(SettingsStore &store) : store_(store) { ++store_.batchDepth_; }
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        SettingsStore &store_;
    };

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    struct AppFile {
        std::vector<Section> sections;
        bool unreadable = false; // never overwritten, so nothing is lost
        bool unsavedReported = false;
        bool dirty = false;
    };

    AppFile &file(const QString &application);
    void load(const QString &application, AppFile &f);
    bool save(const QString &application, AppFile &f);
    bool saveDirty();
    bool changed(const QString &application, AppFile &f);
    void report(const QString &message) const;

    QString folder_;
    std::map<QString, AppFile> files_; // by lower-case application name
    int batchDepth_ = 0;
    ErrorHandler onError_;
};

} // namespace kv::common
