// The wheel, losses and engine figures of a power or torque maximum. The
// coast-down leaves a run's largest loss in its channel's minimum as a
// negative value; a minimum above 0 (an average's, which has no coast-down)
// is no loss, so the engine figure is never below the wheel's.
#pragma once

#include <algorithm>

namespace kv::common
{

struct MaxFigures {
    double wheel = 0, losses = 0, engine = 0;
};

// `lossesAdded`: the curves already hold the losses (AddLosses 1).
inline MaxFigures maxFigures(double max, double min, bool lossesAdded)
{
    const double loss = std::min(min, 0.0);
    return lossesAdded ? MaxFigures{max + loss, loss, max} : MaxFigures{max, loss, max - loss};
}

} // namespace kv::common
