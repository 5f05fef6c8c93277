#include "ObdRpm.h"

#include <QDir>

namespace kv::postrun
{

namespace
{
constexpr std::int16_t kEngineSpeedPid = 12;
constexpr std::int16_t kReadyState = 12;
} // namespace

ObdRpm::ObdRpm(const QString &folder)
    : library_(QDir(folder).filePath(QStringLiteral("obdbridge38")))
{
    if (!library_.load()) {
        error_ = library_.errorString();
        return;
    }
    isAvailable_ = reinterpret_cast<IsAvailable>(library_.resolve("OBDII_Is_PID_Available"));
    getState_ = reinterpret_cast<GetState>(library_.resolve("OBDII_Get_State"));
    getValue_ = reinterpret_cast<GetValue>(library_.resolve("OBDII_Get_PID_Value"));
    if (!isAvailable_ || !getState_ || !getValue_) {
        error_ = QStringLiteral("%1 lacks the OBD-II functions.").arg(library_.fileName());
        isAvailable_ = nullptr;
        getState_ = nullptr;
        getValue_ = nullptr;
    }
}

bool ObdRpm::ready()
{
    return getState_ && getState_() == kReadyState;
}

std::optional<float> ObdRpm::engineRpm()
{
    if (!isAvailable_)
        return std::nullopt;
    const std::int16_t slot = isAvailable_(kEngineSpeedPid);
    if (slot < 0)
        return std::nullopt;
    std::int16_t fresh = 0;
    std::int32_t timeTag = 0;
    return getValue_(slot, &fresh, &timeTag);
}

} // namespace kv::postrun
