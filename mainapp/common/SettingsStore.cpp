/*
 * Keeps each application's settings as an ini-style file in one folder. Each file is loaded into
 * memory on first use and searched by case-insensitive section and key names. file() loads and
 * caches an AppFile; read and find search it, while write and the remove calls change it and pass
 * through changed(). changed() saves at once, or while a Batch is open only marks the file dirty
 * until the outermost Batch ends. A file that exists but could not be read is not saved over.
 * Saves go through QSaveFile and are skipped when the bytes on disk already match.
 */
#include "SettingsStore.h"

#include "FileText.h"
#include "IniText.h"
#include "SameBytes.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

namespace kv::common
{
namespace
{

// Escaped in section and key names on save, as these characters mark headers and the key-value
// split; values are escaped with iniEscape's default set.
const QString kNameSpecials = QStringLiteral("=[]");

bool sameName(const QString &a, const QString &b)
{
    // Used by every lookup, so "Main" and "MAIN" name the same section or key.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

template <typename List, typename Name> auto findByName(List &list, const QString &name, Name get)
{
    return std::find_if(list.begin(), list.end(),
                        [&](const auto &item) { return sameName(get(item), name); });
}

} // namespace

SettingsStore::SettingsStore(QString folder) : folder_(std::move(folder))
{
    // An empty folder selects the platform's configuration folder.
    if (folder_.isEmpty())
        folder_ = QString::fromStdString(kv::platform::configDir());
}

SettingsStore::Batch::~Batch()
{
    // Nested batches share one counter; only the outermost end saves, writing every dirty file at
    // once.
    if (--store_.batchDepth_ == 0)
        store_.saveDirty();
}

QString SettingsStore::filePath(const QString &application) const
{
    // Lower-casing gives one file per application whatever case callers use, matching the cache
    // key in file().
    return QDir(folder_).filePath(application.toLower() + QStringLiteral(".ini"));
}

void SettingsStore::report(const QString &message) const
{
    if (onError_)
        onError_(message);
}

SettingsStore::AppFile &SettingsStore::file(const QString &application)
{
    const QString id = application.toLower();
    auto it = files_.find(id);
    if (it == files_.end()) {
        // Loaded only on first use; a missing file gives an empty AppFile that a later save
        // creates.
        it = files_.emplace(id, AppFile{}).first;
        load(application, it->second);
    }
    return it->second;
}

void SettingsStore::load(const QString &application, AppFile &f)
{
    const QString path = filePath(application);
    if (!QFileInfo::exists(path))
        return;
    QString text, error;
    if (!readTextFile(path, text, &error)) {
        // Marking it unreadable makes changed() refuse every save, so what little was parsed never
        // replaces the file on disk.
        f.unreadable = true;
        report(QStringLiteral("Settings file %1 cannot be read (%2); it is left untouched.")
                   .arg(path, error));
        return;
    }
    // Names met so far, case-folded, so each line costs one lookup.
    QHash<QString, std::size_t> sectionAt;
    std::vector<QSet<QString>> keysOf;
    std::size_t current = 0;
    bool inSection = false;
    // A repeated header joins the section first met with that name, keeping its first spelling;
    // keysOf holds one key set per section at the same index.
    auto enter = [&](const QString &name) {
        const QString folded = name.toCaseFolded();
        auto it = sectionAt.constFind(folded);
        if (it == sectionAt.constEnd()) {
            it = sectionAt.insert(folded, f.sections.size());
            f.sections.push_back({name, {}});
            keysOf.emplace_back();
        }
        current = *it;
        inSection = true;
    };
    for (const QString &line : splitLines(text)) {
        if (line.isEmpty())
            continue;
        // "[Main]" enters section "Main"; lines before any header go to a section with an empty
        // name, which save writes back as "[]" so it reloads the same.
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            enter(iniUnescape(line.mid(1, line.size() - 2)));
            continue;
        }
        if (!inSection)
            enter(QString());
        // A line without an unescaped "=" becomes a key with an empty value.
        const int eq = iniFindUnescaped(line, u'=');
        const QString key = iniUnescape(eq < 0 ? line : line.left(eq));
        const QString value = eq < 0 ? QString() : iniUnescape(line.mid(eq + 1));
        QSet<QString> &seen = keysOf[current];
        const QString folded = key.toCaseFolded();
        // Within a section the first occurrence of a key wins; later duplicates are dropped from
        // memory and so from the next save.
        if (!seen.contains(folded)) {
            seen.insert(folded);
            f.sections[current].entries.push_back({key, value});
        }
    }
}

bool SettingsStore::save(const QString &application, AppFile &f)
{
    QString text;
    for (const Section &s : f.sections) {
        // The whole file is rebuilt from memory in load order, each section followed by a blank
        // line, so the layout it was read from is not kept.
        text += QLatin1Char('[') + iniEscape(s.name, kNameSpecials) + QStringLiteral("]\n");
        for (const Entry &e : s.entries)
            text += iniEscape(e.key, kNameSpecials) + QLatin1Char('=') + iniEscape(e.value) +
                    QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    const QString path = filePath(application);
    kv::platform::ensureDir(folder_.toStdString());
    const QByteArray bytes = toFileBytes(text);
    // An unchanged file is not written again (nor synced to the disk).
    if (FileHolds(path, bytes)) {
        f.dirty = false;
        return true;
    }
    QSaveFile out(path);
    // On any failure dirty stays set, so the next saveDirty tries this file again.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        report(QStringLiteral("Settings file %1 cannot be written (%2).")
                   .arg(path, out.errorString()));
        return false;
    }
    f.dirty = false;
    return true;
}

bool SettingsStore::saveDirty()
{
    bool ok = true;
    for (auto &[id, f] : files_)
        if (f.dirty)
            ok = save(id, f) && ok;
    return ok;
}

bool SettingsStore::changed(const QString &application, AppFile &f)
{
    if (f.unreadable) {
        // The notice is given once per file; the change stays in memory, so reads see it, but it
        // is not written.
        if (!f.unsavedReported)
            report(QStringLiteral("Settings of %1 are not saved: the file could not be read.")
                       .arg(application));
        f.unsavedReported = true;
        return false;
    }
    f.dirty = true;
    // Inside a Batch the change waits for the outermost end and counts as success; otherwise the
    // file is saved at once and that result returned.
    return batchDepth_ > 0 || save(application.toLower(), f);
}

std::optional<QString> SettingsStore::find(const QString &application, const QString &section,
                                           const QString &key)
{
    // This may load the application's file from disk on its first access.
    AppFile &f = file(application);
    auto s = findByName(f.sections, section, [](const Section &x) { return x.name; });
    if (s == f.sections.end())
        return std::nullopt;
    auto e = findByName(s->entries, key, [](const Entry &x) { return x.key; });
    if (e == s->entries.end())
        return std::nullopt;
    return e->value;
}

QString SettingsStore::read(const QString &application, const QString &section, const QString &key,
                            const QString &defaultValue)
{
    return find(application, section, key).value_or(defaultValue);
}

bool SettingsStore::write(const QString &application, const QString &section, const QString &key,
                          const QString &value)
{
    AppFile &f = file(application);
    auto s = findByName(f.sections, section, [](const Section &x) { return x.name; });
    // A new section or key is appended after the existing ones; writing the value already held
    // returns true without marking the file dirty.
    if (s == f.sections.end()) {
        f.sections.push_back({section, {}});
        s = f.sections.end() - 1;
    }
    auto e = findByName(s->entries, key, [](const Entry &x) { return x.key; });
    if (e == s->entries.end())
        s->entries.push_back({key, value});
    else if (e->value == value)
        return true;
    else
        e->value = value;
    return changed(application, f);
}

bool SettingsStore::remove(const QString &application)
{
    AppFile &f = file(application);
    // Nothing in memory and no file means there is nothing to remove.
    if (f.sections.empty() && !QFileInfo::exists(filePath(application)))
        return false;
    f.sections.clear();
    f.dirty = false;
    // Clearing unreadable lets later writes save again, creating the file afresh.
    f.unreadable = false;
    // A failed removal counts only if the file still exists afterwards.
    if (!QFile::remove(filePath(application)) && QFileInfo::exists(filePath(application))) {
        report(QStringLiteral("Settings file %1 cannot be removed.").arg(filePath(application)));
        return false;
    }
    return true;
}

bool SettingsStore::remove(const QString &application, const QString &section)
{
    AppFile &f = file(application);
    auto s = findByName(f.sections, section, [](const Section &x) { return x.name; });
    if (s == f.sections.end())
        return false;
    f.sections.erase(s);
    return changed(application, f);
}

bool SettingsStore::remove(const QString &application, const QString &section, const QString &key)
{
    AppFile &f = file(application);
    auto s = findByName(f.sections, section, [](const Section &x) { return x.name; });
    if (s == f.sections.end())
        return false;
    auto e = findByName(s->entries, key, [](const Entry &x) { return x.key; });
    if (e == s->entries.end())
        return false;
    s->entries.erase(e);
    return changed(application, f);
}

int SettingsStore::removeKeys(const QString &application, const QString &section,
                              const std::function<bool(const QString &key)> &which)
{
    AppFile &f = file(application);
    auto s = findByName(f.sections, section, [](const Section &x) { return x.name; });
    if (s == f.sections.end())
        return 0;
    // std::erase_if returns how many keys matched; the file is marked changed only when some went,
    // and the count is returned even if that save fails.
    const auto removed =
        std::erase_if(s->entries, [&which](const Entry &e) { return which(e.key); });
    if (removed > 0)
        changed(application, f);
    return int(removed);
}

} // namespace kv::common
