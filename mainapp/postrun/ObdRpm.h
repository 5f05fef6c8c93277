// The engine speed from the OBD-II library obdbridge38, through the
// program's binding to it. A missing library is reported once and the
// program goes on without it.
#pragma once

#include "mainapp/devicelink/OBDBridge.h"

#include <QString>

#include <optional>

namespace kv::postrun
{

class ObdRpm
{
public:
    // Tries to load the library.
    explicit ObdRpm(kv::devicelink::OBDBridge &bridge);

    // Empty when the library was found, else why not.
    QString loadError() const { return bridge_.loadError(); }
    // True while the library reports its ready state.
    bool ready();
    // PID 12 (engine speed) when the library supports it; nothing when the
    // library is missing or the PID is not available.
    std::optional<float> engineRpm();

private:
    kv::devicelink::OBDBridge &bridge_;
};

} // namespace kv::postrun
