/*
 * Loads the auxlink library once and binds each of its functions by name the first time that
 * function is called. Each pointer is kept in its own cache member. Every wrapper falls back to a
 * neutral answer (0, 0.0f, an empty status, or no call at all) when `function` gives null. A
 * failure to load or to resolve is passed to reportFailure only once.
 */
#include "AUXLINKLibrary.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace kv::auxsources
{

namespace
{

constexpr int kStatusLength = 50;

} // namespace

AuxLinkLibrary::AuxLinkLibrary(QStringList folders) : folders_(std::move(folders)) {}

// Only the first failure reaches reportFailure, and failed() stays true from then on.
void AuxLinkLibrary::report(const QString &text)
{
    if (reported_)
        return;
    reported_ = true;
    if (reportFailure)
        reportFailure(text);
}

// A bound function is returned from its cache even after another name has failed. Loading is
// attempted only on the very first lookup, because tried_ blocks any retry. If that attempt fails,
// isLoaded stays false and every later uncached lookup returns null.
void *AuxLinkLibrary::function(const char *name, void *&cache)
{
    if (cache)
        return cache;
    if (!tried_) {
        tried_ = true;
        // Folders are tried in the order given. A folder without the file is skipped, and the
        // search stops at the first file that loads.
        for (const QString &folder : std::as_const(folders_)) {
            const QString path = QDir(folder).filePath(QStringLiteral("libauxlink38.so"));
            if (!QFileInfo::exists(path))
                continue;
            library_.setFileName(path);
            if (library_.load())
                break;
        }
        if (!library_.isLoaded()) {
            report(
                QStringLiteral("The external instruments library auxlink38 cannot be loaded (%1); "
                               "the instruments stay off.")
                    .arg(library_.fileName().isEmpty() ? QStringLiteral("not found")
                                                       : library_.errorString()));
            return nullptr;
        }
    }
    // A library that lacks a call leaves the instruments off: no lookup again.
    if (!library_.isLoaded() || lacking_)
        return nullptr;
    cache = reinterpret_cast<void *>(library_.resolve(name));
    lacking_ = cache == nullptr;
    if (lacking_)
        report(QStringLiteral("The external instruments library %1 lacks %2; the instruments "
                              "stay off.")
                   .arg(library_.fileName(), QLatin1String(name)));
    return cache;
}

std::int16_t AuxLinkLibrary::COMM_Open_Connection(std::int16_t connection, std::int16_t port)
{
    using F = std::int16_t (*)(std::int16_t, std::int16_t);
    const auto f = reinterpret_cast<F>(function("COMM_Open_Connection", open_));
    return f ? f(connection, port) : 0;
}

void AuxLinkLibrary::COMM_Close_Connection(std::int16_t connection)
{
    using F = std::int16_t (*)(std::int16_t);
    if (const auto f = reinterpret_cast<F>(function("COMM_Close_Connection", close_)))
        f(connection);
}

std::int16_t AuxLinkLibrary::COMM_Is_Connected(std::int16_t connection)
{
    using F = std::int16_t (*)(std::int16_t);
    const auto f = reinterpret_cast<F>(function("COMM_Is_Connected", connected_));
    return f ? f(connection) : 0;
}

float AuxLinkLibrary::COMM_Get_CH_Value(std::int16_t connection, std::int16_t channel)
{
    using F = float (*)(std::int16_t, std::int16_t);
    const auto f = reinterpret_cast<F>(function("COMM_Get_CH_Value", value_));
    return f ? f(connection, channel) : 0.0f;
}

QString AuxLinkLibrary::COMM_Get_Status(std::int16_t connection)
{
    using F = std::int16_t (*)(std::int16_t, char *);
    const auto f = reinterpret_cast<F>(function("COMM_Get_Status", status_));
    if (!f)
        return {};
    // The buffer is 51 chars: 50 spaces plus a terminator.
    std::array<char, kStatusLength + 1> buffer{};
    buffer.fill(' ');
    buffer[kStatusLength] = '\0';
    f(connection, buffer.data());
    // The terminator is set again after the call, so text that fills all 50 chars still ends.
    // trimmed() then removes the space padding: a status "OK" comes back as "OK", and an untouched
    // buffer comes back empty.
    buffer[kStatusLength] = '\0';
    return QString::fromLatin1(buffer.data()).trimmed();
}

void AuxLinkLibrary::COMM_Send_Command(std::int16_t connection, std::int16_t command)
{
    using F = std::int16_t (*)(std::int16_t, std::int16_t);
    if (const auto f = reinterpret_cast<F>(function("COMM_Send_Command", command_)))
        f(connection, command);
}

} // namespace kv::auxsources
