/*
 * Binds the OBD-II library on demand and turns each export into a call that gives a neutral value
 * when the library or the function is missing. load() tries the folders once, checking the atomic
 * state before and again under the mutex. bind() keeps each resolved address in an atomic slot, so
 * later calls skip the lock. fail() records the reason and calls reportMissing only for the first
 * failure. Library text arrives in fixed char buffers that fromBuffer cuts at the first NUL.
 */
#include "OBDBridge.h"

#include "mainapp/common/LibraryFolders.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace kv::devicelink
{

namespace
{

// bind indexes this table by Fn, so the names must stay in the enum's order.
constexpr const char *kNames[] = {"OBDII_Open_Connection",  "OBDII_Close_Connection",
                                  "OBDII_Set_Log_File",     "OBDII_Get_State",
                                  "OBDII_Is_PID_Available", "OBDII_Get_PID_Query",
                                  "OBDII_Set_PID_Query",    "OBDII_Get_PID_Value",
                                  "OBDII_Get_PID_Name",     "OBDII_Get_Protocol"};

// Buffers larger than the library's longest texts.
constexpr int kNameSize = 50;
constexpr int kUnitSize = 4;
constexpr int kProtocolSize = 100;

// Reads at most `size` bytes and stops at the first NUL, so a buffer the library left unterminated
// still gives at most `size` Latin-1 characters.
QString fromBuffer(const char *buffer, int size)
{
    const char *end = std::find(buffer, buffer + size, '\0');
    return QString::fromLatin1(buffer, end - buffer);
}

} // namespace

OBDBridge::OBDBridge(QStringList folders) : folders_(std::move(folders)) {}

bool OBDBridge::load()
{
    if (state_.load() != Untried)
        return loaded();
    QString why;
    {
        std::lock_guard lock(mutex_);
        // Checked again under the lock: another thread may have finished the load while this one
        // waited.
        if (state_.load() != Untried)
            return loaded();
        // The first folder that loads wins; `why` keeps only the last folder's error.
        const QStringList folders = folders_.isEmpty() ? kv::common::LibraryFolders() : folders_;
        for (const QString &folder : folders) {
            library_.setFileName(QDir(folder).filePath(QStringLiteral("obdbridge38")));
            if (library_.load()) {
                state_.store(Loaded);
                return true;
            }
            why = library_.errorString();
        }
    }
    // Called after the lock is released, because fail() takes mutex_ itself and std::mutex is not
    // recursive.
    fail(
        QStringLiteral("The OBD-II library obdbridge38 could not be loaded (%1). OBD-II stays off.")
            .arg(why));
    return false;
}

QString OBDBridge::loadError() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

void OBDBridge::fail(const QString &why)
{
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        state_.store(Missing);
        error_ = why;
        // reported_ limits reportMissing to one call, whether the failure came from load() or
        // bind().
        first = !reported_;
        reported_ = true;
    }
    if (first && reportMissing)
        reportMissing(why);
}

template <typename F> F *OBDBridge::bind(Fn fn)
{
    // An address bound earlier is returned without the lock, even after a later failure.
    if (void *f = functions_[fn].load())
        return reinterpret_cast<F *>(f);
    if (!load())
        return nullptr;
    void *f = nullptr;
    {
        std::lock_guard lock(mutex_);
        f = reinterpret_cast<void *>(library_.resolve(kNames[fn]));
    }
    // A missing function sets the state to Missing, so load() now returns false and any function
    // not yet bound gives up.
    if (!f) {
        fail(QStringLiteral("The OBD-II library %1 lacks %2. OBD-II stays off.")
                 .arg(library_.fileName(), QLatin1String(kNames[fn])));
        return nullptr;
    }
    functions_[fn].store(f);
    return reinterpret_cast<F *>(f);
}

void OBDBridge::Open_Connection(std::int16_t port, std::int32_t baud, std::int16_t mode)
{
    if (auto *f = bind<std::int16_t(std::int16_t, std::int32_t, std::int16_t)>(FnOpen))
        f(port, baud, mode);
}

void OBDBridge::Close_Connection()
{
    if (auto *f = bind<void()>(FnClose))
        f();
}

bool OBDBridge::Set_Log_File(const QString &path)
{
    auto *f = bind<std::int32_t(const char *)>(FnLog);
    return f && f(QFile::encodeName(path).constData()) != 0;
}

std::int16_t OBDBridge::Get_State()
{
    auto *f = bind<std::int16_t()>(FnState);
    // -1 tells a missing library apart; Get_PID_Query gives 0 instead.
    return f ? f() : -1;
}

std::int16_t OBDBridge::Is_PID_Available(std::int16_t pid)
{
    auto *f = bind<std::int16_t(std::int16_t)>(FnAvailable);
    return f ? f(pid) : -1;
}

std::int16_t OBDBridge::Get_PID_Query(std::int16_t slot)
{
    auto *f = bind<std::int16_t(std::int16_t)>(FnGetQuery);
    return f ? f(slot) : 0;
}

void OBDBridge::Set_PID_Query(std::int16_t slot, std::int16_t pid)
{
    if (auto *f = bind<void(std::int16_t, std::int16_t)>(FnSetQuery))
        f(slot, pid);
}

float OBDBridge::Get_PID_Value(std::int16_t slot, std::int16_t *fresh, std::int32_t *timeTag)
{
    // The library always gets valid out-pointers, even when the caller passes null.
    std::int16_t freshFlag = 0;
    std::int32_t tag = 0;
    auto *f = bind<float(std::int16_t, std::int16_t *, std::int32_t *)>(FnValue);
    const float value = f ? f(slot, &freshFlag, &tag) : 0.0f;
    if (fresh)
        *fresh = freshFlag;
    if (timeTag)
        *timeTag = tag;
    return value;
}

QString OBDBridge::Get_PID_Name(std::int16_t pid, QString &unit)
{
    unit.clear();
    auto *f = bind<std::int32_t(std::int16_t, char *, char *)>(FnName);
    if (!f)
        return {};
    char name[kNameSize] = {};
    char unitText[kUnitSize] = {};
    // A negative return becomes 0 and one above 50 becomes 50, so the name is never read past its
    // buffer.
    const std::int32_t length = std::clamp(f(pid, name, unitText), 0, kNameSize);
    unit = fromBuffer(unitText, kUnitSize);
    return fromBuffer(name, length);
}

QString OBDBridge::Get_Protocol()
{
    auto *f = bind<void(char *)>(FnProtocol);
    if (!f)
        return {};
    char text[kProtocolSize] = {};
    f(text);
    return fromBuffer(text, kProtocolSize);
}

} // namespace kv::devicelink
