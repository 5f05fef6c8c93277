// The engine speed from the OBD-II library obdbridge38, bound at run time
// from the program's own folder. A missing library is reported once and the
// program goes on without it.
#pragma once

#include <QLibrary>
#include <QString>

#include <cstdint>
#include <optional>

namespace kv::postrun
{

class ObdRpm
{
public:
    // `folder`: where obdbridge38 lies (the program's folder).
    explicit ObdRpm(const QString &folder);

    // Empty when the library and its functions were found, else why not.
    QString loadError() const { return error_; }
    // True while the library reports its ready state.
    bool ready();
    // PID 12 (engine speed) when the library supports it; nothing when the
    // library is missing or the PID is not available.
    std::optional<float> engineRpm();

private:
    using IsAvailable = std::int16_t (*)(std::int16_t);
    using GetState = std::int16_t (*)();
    using GetValue = float (*)(std::int16_t, std::int16_t *, std::int32_t *);

    QLibrary library_;
    QString error_;
    IsAvailable isAvailable_ = nullptr;
    GetState getState_ = nullptr;
    GetValue getValue_ = nullptr;
};

} // namespace kv::postrun
