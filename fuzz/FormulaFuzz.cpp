// A formula of a calculated channel, compiled and evaluated over a few
// samples of a test with a roller and an engine channel.
#include "chartcontrol/model/ChartModel.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kv::chart;
    ChartModel m;
    m.AddTest(8);
    m.setTest(TD_Recalculable, 1);
    m.AddCh(CH_ROLLER, 0);
    m.AddCh(CH_ENGINE, 0);
    const std::int16_t calc = m.AddCh(116, 0);
    for (int i = 0; i < 8; ++i) {
        m.setDataMatrix(i, m.FindCh(CH_ROLLER), 100.0f * static_cast<float>(i));
        m.setDataMatrix(i, m.FindCh(CH_ENGINE), 250.0f * static_cast<float>(i % 3));
    }
    m.setInfo(calc, chcalculated, 1);
    m.setInfo(
        calc, chformula,
        QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    m.HPcalculate();
    return 0;
}
