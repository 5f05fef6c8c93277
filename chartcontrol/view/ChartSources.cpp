#include "ChartSources.h"

namespace kv::chart
{

const ChannelRecord *ChartSources::recordedChannel(int key)
{
    const int cursor = drawSettings().TestSelCUR;
    // A drawn test first: the one whose curve the axis stands over.
    for (const bool drawnOnly : {true, false}) {
        for (int step = -1; step < testCount(); ++step) {
            if (step == cursor)
                continue;
            const ChartTest *test = loadedTest(step < 0 ? cursor : step);
            if (test == nullptr || (drawnOnly && test->header.visible == 0))
                continue;
            if (const ChannelRecord *c = test->channelAt(test->FindChannel(key)))
                return c;
        }
    }
    return nullptr;
}

} // namespace kv::chart
