// A test file's sample block read into a test whose channels the input's
// first bytes announce: byte 0 the channel count (1..4) and the file form,
// then two bytes per channel for its count (0xFFFF: the largest count a
// header can announce). The rest is the file.
#include "FuzzFiles.h"

#include "chartcontrol/model/ChartModel.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kv::chart;
    if (size < 1)
        return 0;
    const int channels = 1 + (data[0] & 3);
    const bool oldForm = (data[0] & 4) != 0;
    if (size < 1 + 2 * static_cast<std::size_t>(channels))
        return 0;
    ChartModel m;
    m.AddTest(0);
    m.setTest(TD_Version, oldForm ? 2.0f : 3.5f);
    m.setTest(TD_Recalculable, (data[0] & 8) ? 1 : 0);
    static const std::int16_t keys[] = {CH_ROLLER, CH_ENGINE, CH_LCELL, 116};
    for (int c = 0; c < channels; ++c) {
        const int raw = data[1 + 2 * c] | (data[2 + 2 * c] << 8);
        m.AddCh(keys[c], raw == 0xFFFF ? INT_MAX : raw);
    }
    const std::size_t skip = 1 + 2 * static_cast<std::size_t>(channels);
    m.Load(kv::fuzz::writeInput(QStringLiteral("test.kv1"), data + skip, size - skip));
    return 0;
}
