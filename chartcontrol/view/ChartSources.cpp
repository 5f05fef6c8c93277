#include "ChartSources.h"

namespace kv::chart
{

const ChannelRecord *ChartSources::recordedChannel(int key)
{
    const int cursor = drawSettings().TestSelCUR;
    for (int step = -1; step < testCount(); ++step) {
        if (step == cursor)
            continue;
        const ChartTest *test = loadedTest(step < 0 ? cursor : step);
        if (const ChannelRecord *c = test ? test->channelAt(test->FindChannel(key)) : nullptr)
            return c;
    }
    return nullptr;
}

} // namespace kv::chart
