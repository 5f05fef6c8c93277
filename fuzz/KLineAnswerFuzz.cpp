// Bytes an engine unit might answer on the K-line: checked, then decoded
// with every channel table only when valid, as the link does.
#include "vehicleif/kline/KLineLink.h"
#include "vehicleif/kline/KLineTables.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kv::kline;
    const int count = static_cast<int>(size > 255 ? 255 : size);
    if (KLineCheckAnswer(data, count) == 0)
        return 0;
    static std::array<std::atomic<float>, 256> values{};
    for (int type = 0; type < 4; ++type) {
        const auto table = channelTable(type).first(
            std::min(channelTable(type).size(), values.size()));
        DecodeAnswer(data, count, table, std::span(values.data(), table.size()));
    }
    return 0;
}
