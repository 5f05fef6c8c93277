// The road simulation without its window: the input's first line holds the
// road-load coefficients a, b, c and the roller diameter (as the boxes and
// the settings hold them, separated by ","), the rest is the valve table's
// file. The tables the controller is given, the brake map and the three
// charts are computed from them.
#include "FuzzFiles.h"

#include "mainapp/common/NumberText.h"
#include "mainapp/controllerwin/RoadCharts.h"
#include "mainapp/controllerwin/ValveFile.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kv::controllerwin;
    const char *bytes = reinterpret_cast<const char *>(data);
    std::size_t end = 0;
    while (end < size && bytes[end] != '\n')
        ++end;
    const QStringList fields =
        QString::fromLatin1(bytes, static_cast<qsizetype>(end)).split(QLatin1Char(','));
    const auto number = [&fields](int i) {
        return i < fields.size() ? static_cast<float>(kv::common::readNumber(fields[i])) : 0.0f;
    };
    const RoadModel model{number(0), number(1), number(2), number(3)};
    const std::size_t rest = end < size ? end + 1 : size;
    const QString path =
        kv::fuzz::writeInput(QStringLiteral("valve.txt"), data + rest, size - rest);

    ValveTable valves{};
    LoadValveTable(path, valves);
    RoadTableT road{};
    float maxTorque = 1;
    const QSize chart(620, 250);
    PlotRoadLoad(chart, model, road, maxTorque);
    PlotValveCurves(chart, valves, road, maxTorque, model.diameter);
    PlotPreview(chart, valves, model);
    RoadTableValues(model, road);
    // The brake map holds valve outputs of 10 bits.
    for (const int v : BrakeMapValues(valves))
        if (v < 0 || v > 1023)
            std::abort();
    return 0;
}
