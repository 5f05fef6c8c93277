#include "CurrentTest.h"

#include "chartcontrol/KVView38.h"

#include <algorithm>

namespace kv::analysis
{

int SelectCurrentTest(kv::chart::KVView38 &chart)
{
    const int count = chart.testcount();
    if (count <= 0)
        return -1;
    const auto test = std::int16_t(std::clamp(int(chart.TestSelCUR()), 0, count - 1));
    chart.setTestsel(test);
    return test;
}

} // namespace kv::analysis
