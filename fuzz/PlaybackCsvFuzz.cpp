// A playback file in both field forms: its rows stay in step and a usable
// file has a positive, finite frequency.
#include "mainapp/automation/CsvPlayback.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    for (const char *separator : {";", ","}) {
        const kv::automation::PlaybackRead r =
            kv::automation::ReadPlaybackCsv(bytes, QString::fromLatin1(separator));
        const kv::automation::PlaybackRows &rows = r.rows;
        if (rows.rpm.size() != rows.size() || rows.throttle.size() != rows.size())
            std::abort();
        if (r.error.isEmpty() && !(r.frequency > 0 && std::isfinite(r.frequency)))
            std::abort();
        if (!r.error.isEmpty() && rows.size() != 0)
            std::abort();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!std::isfinite(rows.time[i]) || !std::isfinite(rows.rpm[i]) ||
                !std::isfinite(rows.throttle[i]))
                std::abort();
    }
    return 0;
}
