// Windows that show controller parameters receive every change while they
// are open, in a fixed order; each may correct the value, and the
// correction is what the later windows, the stored copy and the controller
// receive.
#pragma once

#include <array>
#include <cstdint>

namespace kv::devicelink
{

class ParamWindow
{
public:
    virtual ~ParamWindow() = default;
    virtual void Update(std::int16_t &key, float &value) = 0;
};

// The broadcast order.
enum class ParamWindowSlot {
    Main,             // frmMain (relay buttons)
    Configuration,    // frmConfiguration
    PIDMonitor,       // frmPIDMonitor
    TestData,         // frmTestData in the gauges frame
    PIDConfiguration, // frmPIDConfiguration
    Throttle,         // frmThrottle
    Count
};

class ParamWindows
{
public:
    // A window joins while open and leaves when it closes.
    void open(ParamWindowSlot slot, ParamWindow *window) { slots_[index(slot)] = window; }
    void close(ParamWindowSlot slot) { slots_[index(slot)] = nullptr; }

    void broadcast(std::int16_t &key, float &value) const
    {
        for (ParamWindow *w : slots_) {
            if (w != nullptr)
                w->Update(key, value);
        }
    }

private:
    static std::size_t index(ParamWindowSlot slot) { return static_cast<std::size_t>(slot); }

    std::array<ParamWindow *, static_cast<std::size_t>(ParamWindowSlot::Count)> slots_{};
};

} // namespace kv::devicelink
