// An RxSink that writes every event as a line of text, for table tests.
#pragma once

#include "mainapp/devicelink/RxSink.h"

#include <string>
#include <vector>

namespace kv::devicelink::test
{

// Each callback appends one line to events, starting with a tag (S, M, FS, I, OK, BAD and so on),
// so a test compares a decoder run with a list of strings; rxContext() returns whatever the test
// put in ctx.
class RecordingSink : public RxSink
{
public:
    RxContext ctx;
    std::vector<std::string> events;

    RxContext rxContext() const override { return ctx; }
    void ProcessSample(std::int16_t key, std::int16_t low, std::int16_t high) override
    {
        add("S " + std::to_string(key) + " " + std::to_string(low) + " " + std::to_string(high));
    }
    void ProcessDeviceMessage(std::string_view line) override { add("M " + std::string(line)); }
    void ConfigFrameStart() override { add("FS"); }
    void ConfigFrameItem(std::int16_t key, std::int32_t raw) override
    {
        add("I " + std::to_string(key) + " " + std::to_string(raw));
    }
    void ConfigFrameOK(std::int16_t check) override { add("OK " + std::to_string(check)); }
    void ConfigFrameBad(std::int16_t received, std::int16_t computed) override
    {
        add("BAD " + std::to_string(received) + " " + std::to_string(computed));
    }
    // The button number is dropped: only the fact of a press is recorded.
    void ButtonPressed(std::int16_t) override { add("P"); }
    void RatioContinue() override { add("RATIO"); }
    void UpdatePIDMonitor() override { add("PID"); }
    void TableAck() override { add("ACK"); }
    void ItemCheckRuleDiffers() override { add("RULE"); }
    void NetworkAck(std::uint8_t id) override { add("NA " + std::to_string(id)); }
    void NetworkAnswer(std::uint8_t id, std::string_view value) override
    {
        std::string text = "N " + std::to_string(id);
        // Each byte is cast to uint8_t first, so bytes above 127 appear as 128 to 255 rather than
        // negative.
        for (const char c : value)
            text += " " + std::to_string(static_cast<std::uint8_t>(c));
        add(text);
    }

protected:
    // Virtual so a derived sink can see or filter each line before it is kept.
    virtual void add(std::string event) { events.push_back(std::move(event)); }
};

} // namespace kv::devicelink::test
