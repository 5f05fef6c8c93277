// Text an ELM327 adapter might answer: read as a bitmap, a PID value and a
// voltage, as the session does with every answer it takes.
#include "vehicleif/obd/ElmAnswer.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kv::obd;
    std::string answer(reinterpret_cast<const char *>(data), size);
    if (answer.size() >= kAnswerSize)
        answer.resize(kAnswerSize - 1);
    parseBitmap(answer);
    isVoltageAnswer(answer);
    parsePidAnswer(answer);
    dropFirstLine(answer);
    return 0;
}
