/*
 * Holds the rules for controller parameters by configuration key and controller model. It decides
 * how a typed value is normalised before it is held, and which decimals and range its setting box
 * allows. It also decides whether and how a model keeps the value, and which values model 5
 * forces. The rules draw on the link's configuration key table and held spans.
 */
#include "ParamHold.h"

#include "DynoProfiles.h"
#include "NumberText.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"

#include <algorithm>
#include <cmath>

namespace kv::common
{
namespace
{

// HeldParam passes values at or below this through unchanged.
constexpr float kNoValue = -999999.0f;
constexpr float kRelaysMost = 255;
constexpr double kCountMost = 32767;
constexpr std::int16_t kTeethCapModel = 4;
constexpr std::int16_t kCellParamModel = 3;
constexpr std::int16_t kEveryKeyModel = 5;

} // namespace

float HeldParam(std::int16_t key, float value, std::int16_t model, int decimals)
{
    using namespace kv::chart;
    // The no-value mark, keys outside the table and the load cell scale pass through as given;
    // other keys go to HeldValue.
    if (value <= kNoValue || !IsConfigKey(key) || key == CTRL_LC_SCALE)
        return value;
    // A relay value outside 0..255, or NaN (both comparisons fail), is held as 0.
    if (key == CTRL_RELAYS && !(value >= 0 && value <= kRelaysMost))
        return 0;
    // Below model 4, teeth are held as a whole count: 12.5 rounds half to even to 12, and 40000
    // clamps to 32767.
    if (key == CTRL_TEETH && model < kTeethCapModel)
        return toSingle(std::clamp(std::nearbyint(double(value)), 0.0, kCountMost));
    return toSingle(HeldValue(key, value, decimals));
}

int ParamBoxDecimals(int key)
{
    using namespace kv::chart;
    switch (key) {
    case CTRL_KP:
    case CTRL_TI:
    case CTRL_TD:
        return 2;
    case CTRL_BRAKE_PANIC:
    case CTRL_BRAKE_OFFSET:
        return 1;
    case CTRL_AIR_SPEED_MIN:
    case CTRL_AIR_SPEED_MAX:
    case CTRL_ABS_MIN_ROLLER:
    case CTRL_ABS_MAX_ROLLER:
        return 0;
    default:
        return -1;
    }
}

SettingRange HeldWholeRange(int key, const char *meaning, double offset)
{
    const kv::chart::ParameterSpan span = kv::chart::HeldSpan(key);
    // The span is narrowed to whole numbers after the offset, but the least never rises above
    // min(least, 0): least 0.5 gives 1, while least -2.5 with offset 1 keeps -2.5.
    return {meaning, std::max(std::ceil(span.least - offset), std::min(span.least, 0.0)),
            std::floor(span.most - offset)};
}

SettingRange ParamBoxRange(int key)
{
    using namespace kv::chart;
    const ParameterSpan span = HeldSpan(key);
    SettingRange range{"a value its controller parameter holds", span.least, span.most};
    // The range is whole only when the key's table scale is exactly 1.
    range.whole = ConfigKeyTable(key).scale == 1.0f;
    if (key == CTRL_TEETH)
        range.least = kRollerTeeth.least;
    // A load cell scale of 0 measures nothing; the first cell's keeps its
    // sign. The second cell's 0 is a bench without one.
    if (key == CTRL_LC_SCALE)
        range.least = -span.most;
    range.notZero = key == CTRL_LC_SCALE;
    // Id 0 marks a void configuration: the controller's would be replaced.
    if (key == CTRL_CONFIG_ID)
        range.least = 1;
    return range;
}

ParamKept HowParamKept(int key, std::int16_t model)
{
    using namespace kv::chart;
    const int level = ConfigKeyTable(key).level;
    // A table level of 0 or below means the parameter is not kept on any model.
    if (level <= 0)
        return ParamKept::No;
    if (model < kTeethCapModel && (key == CTRL_TEETH || key == CTRL_PRESCALER))
        return ParamKept::BySetUp;
    // Model 5 takes every named key; the load cell's calibration goes out
    // as parameters from model 3.
    const bool byKey = level <= model || model >= kEveryKeyModel ||
                       (model >= kCellParamModel && (key == CTRL_LC_ZERO || key == CTRL_LC_SCALE));
    return byKey ? ParamKept::ByKey : ParamKept::No;
}

bool ParamStoredOn(int key, std::int16_t model)
{
    return HowParamKept(key, model) != ParamKept::No;
}

std::optional<float> ModelForcedParam(std::int16_t model, int key)
{
    using namespace kv::chart;
    // Only model 5 forces values: the prescaler to 1 and the listed tuning keys to 0.
    if (model != 5)
        return std::nullopt;
    switch (key) {
    case CTRL_PRESCALER:
        return 1.0f;
    case CTRL_KPR:
    case CTRL_TIR:
    case CTRL_TDR:
    case CTRL_DERIV_TIME:
    case CTRL_THR2_MIN:
    case CTRL_THR2_MAX:
        return 0.0f;
    default:
        return std::nullopt;
    }
}

} // namespace kv::common
