// Port number overrides as ports.ini and KORVALINT_PORTS give them.
#include "platform/PortNames.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kv::platform::parsePortOverrides(std::string_view(reinterpret_cast<const char *>(data), size));
    return 0;
}
