// The exported functions: thin calls into the one library object.
#include "klinebridge.h"

#include "KLineLibrary.h"

#include <cstring>

namespace
{

using namespace kv::kline;

// A function-local static, so the one object is built on the first call and every export shares
// it.
KLineLibrary &library()
{
    static KLineLibrary lib;
    return lib;
}

// Loads the library object with the library, so unloading joins its worker.
const bool loaded = (library(), true);

} // namespace

// Returns the open status the type's link held before this call; a started worker runs on its own
// thread.
std::int16_t KLD_Open_Connection(std::int16_t port, std::int16_t type)
{
    return library().open(port, type);
}

std::int16_t KLD_Send_Command(std::int16_t port, std::int32_t)
{
    return library().sendCommand(port);
}

std::int16_t KLD_Close_Connection()
{
    // Closing always reports 1, even when nothing was open.
    library().close();
    return 1;
}

float KLD_Get_CH_Value(std::int16_t channel)
{
    return library().value(channel);
}

// Rows come from the table of the type last given to KLD_Open_Connection. The unit is written
// before the name is checked, so a null name still fills the unit; the result is the name's
// length, e.g. 10 for "Engine RPM".
std::int16_t KLD_Get_CH_Name(std::int16_t channel, char *name, char *unit)
{
    const auto table = channelTable(library().type());
    if (channel < 0 || static_cast<std::size_t>(channel) >= table.size())
        return 0;
    const ChannelRow &row = table[static_cast<std::size_t>(channel)];
    if (unit)
        std::strcpy(unit, row.unit);
    if (!name)
        return 0;
    std::strcpy(name, row.name);
    return static_cast<std::int16_t>(std::strlen(row.name));
}

std::int32_t KLD_Get_Status(char *text)
{
    // The status is returned even without a buffer; an unknown status leaves the text untouched.
    const int status = library().status();
    if (text)
        if (const char *t = statusText(status))
            std::strcpy(text, t);
    return status;
}

std::int16_t KLD_Get_Nr_Channels()
{
    return static_cast<std::int16_t>(library().channelCount());
}
