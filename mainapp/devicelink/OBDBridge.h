// The program's one binding to the OBD-II library obdbridge38: the library
// is looked up beside the program or in the install's lib/ folder at the
// first call, and each function is bound by name at its own first call.
// A missing library or function makes every call give its neutral answer;
// the first failure is reported once. Calls may come from any thread.
#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace kv::devicelink
{

constexpr std::int16_t kObdReady = 12;
constexpr int kObdSlots = 48;

class OBDBridge
{
public:
    // `folders` where obdbridge38 may lie, in order; empty: beside the
    // program, then the install's lib/ folder.
    explicit OBDBridge(QStringList folders = {});
    OBDBridge(const OBDBridge &) = delete;
    OBDBridge &operator=(const OBDBridge &) = delete;

    // Before the first call only.
    void setFolders(const QStringList &folders) { folders_ = folders; }
    // Called once, with the reason, when the library or a function is missing.
    std::function<void(const QString &why)> reportMissing;

    // Loads the library if not tried yet; false when it is missing.
    bool load();
    // True once loaded; never loads.
    bool loaded() const { return state_.load() == Loaded; }
    // Why the library is not usable, empty while it is or before a try.
    QString loadError() const;

    // The exports. Those that may wait (open, close, log file) belong on a
    // worker thread.
    void Open_Connection(std::int16_t port, std::int32_t baud, std::int16_t mode);
    void Close_Connection();
    bool Set_Log_File(const QString &path);
    // -1 when the library is missing.
    std::int16_t Get_State();
    std::int16_t Is_PID_Available(std::int16_t pid);
    std::int16_t Get_PID_Query(std::int16_t slot);
    void Set_PID_Query(std::int16_t slot, std::int16_t pid);
    // The slot's value as a single-precision copy.
    float Get_PID_Value(std::int16_t slot, std::int16_t *fresh = nullptr,
                        std::int32_t *timeTag = nullptr);
    // The PID's name; `unit` gets its unit text.
    QString Get_PID_Name(std::int16_t pid, QString &unit);
    QString Get_Protocol();

private:
    enum LoadState { Untried, Loaded, Missing };
    enum Fn {
        FnOpen,
        FnClose,
        FnLog,
        FnState,
        FnAvailable,
        FnGetQuery,
        FnSetQuery,
        FnValue,
        FnName,
        FnProtocol,
        FnCount
    };
    template <typename F> F *bind(Fn fn);
    void fail(const QString &why);

    QStringList folders_;
    QLibrary library_;
    std::atomic<int> state_{Untried};
    mutable std::mutex mutex_; // loading, binding and the error text
    QString error_;
    bool reported_ = false;
    std::array<std::atomic<void *>, FnCount> functions_{};
};

} // namespace kv::devicelink
