// The exported functions: thin calls into the one set of links.
#include "auxlink38.h"

#include "AuxLinks.h"

#include <algorithm>
#include <cstring>

namespace
{

// One AuxLinks for the whole library, built on first use; every exported call goes through it, so
// a link opened by one call is the one later calls see.
kv::auxlink::AuxLinks &links()
{
    static kv::auxlink::AuxLinks l;
    return l;
}

} // namespace

std::int16_t COMM_Open_Connection(std::int16_t connection, std::int16_t port)
{
    return links().open(connection, port);
}

std::int16_t COMM_Close_Connection(std::int16_t connection)
{
    // The result is always 0, whatever the connection.
    links().close(connection);
    return 0;
}

std::int16_t COMM_Is_Connected(std::int16_t connection)
{
    return links().status(connection);
}

float COMM_Get_CH_Value(std::int16_t connection, std::int16_t channel)
{
    return links().value(connection, channel);
}

// Writes nothing and returns 0 when text is null.
std::int16_t COMM_Get_Status(std::int16_t connection, char *text)
{
    if (!text)
        return 0;
    const std::string status = links().statusText(connection);
    const std::size_t n = std::min<std::size_t>(status.size(), kv::auxlink::kStatusLength);
    // The whole kStatusLength bytes are blanked first, and no terminator is added. A short status
    // such as "No data" fills 7 bytes, leaves 43 spaces and returns 7.
    std::memset(text, ' ', kv::auxlink::kStatusLength);
    std::memcpy(text, status.data(), n);
    return static_cast<std::int16_t>(n);
}

std::int16_t COMM_Send_Command(std::int16_t connection, std::int16_t command)
{
    links().command(connection, command);
    return 0;
}
