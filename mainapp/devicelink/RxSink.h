// What the byte decoder hands on, and what it reads of the program's state.
// The main program implements it; tests implement it to record events.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kv::devicelink
{

// The program's state the framing depends on, read once per byte.
struct RxContext {
    bool test_running = false;
    std::int16_t firmware_ver = 0;
    std::int16_t frame_checksum = 0;
    std::int16_t device_model = 1;
    bool frmRatio_open = false;
    bool tool_window_open = false;
    bool frmPIDMonitor_open = false;
    // A table transfer waits for the controller's acknowledgement (byte 64).
    bool table_ack_waiting = false;
    // A network settings enquiry or frame waits for the controller's answer
    // (opened by ")") or acknowledgement (opened by "(").
    bool network_answer_waiting = false;
    // The program awaits the answer to a "C" it sent (the channel list).
    bool channel_list_waiting = false;
    // The data keys of the controller's channel list, one bit per key
    // (none: no list, any key may come).
    std::array<std::uint64_t, 2> streamed{};

    // The keys of the program's channel table (none: any key).
    std::array<std::uint64_t, 2> channels{};

    // True when the controller may send a data frame of `key` (32..127).
    bool streams(std::uint8_t key) const { return holds(streamed, key); }
    // True when `key` is a channel the program knows, which the controller
    // may stream whether its list holds it or not.
    bool isChannel(std::uint8_t key) const { return holds(channels, key); }

private:
    static bool holds(const std::array<std::uint64_t, 2> &keys, std::uint8_t key)
    {
        const bool listed = (keys[key / 64] >> (key % 64)) & 1u;
        return listed || key == '0' || (keys[0] == 0 && keys[1] == 0);
    }
};

class RxSink
{
public:
    virtual ~RxSink() = default;

    virtual RxContext rxContext() const = 0;
    // The one value of rxContext() a roller frame reads.
    virtual bool pidMonitorOpen() const { return rxContext().frmPIDMonitor_open; }

    // A byte other than 0 and 255 arrived (before it is decoded): the link
    // state machine starts its handshake or probes from here.
    virtual void LinkByte(std::uint8_t, std::int64_t) {}

    // A data frame: key 32..127, or -2, -3, -4 for the special keys.
    virtual void ProcessSample(std::int16_t key, std::int16_t low, std::int16_t high) = 0;
    // One text line without its CR and LF; bytes as received.
    virtual void ProcessDeviceMessage(std::string_view line) = 0;

    virtual void ConfigFrameStart() = 0;
    virtual void ConfigFrameItem(std::int16_t key, std::int32_t raw) = 0;
    virtual void ConfigFrameOK(std::int16_t check) = 0;
    virtual void ConfigFrameBad(std::int16_t received, std::int16_t computed) = 0;

    // A sign of noise arrived at `ms`: what was taken shortly before it may
    // be noise too.
    virtual void NoiseSign(std::int64_t) {}

    // The controller's checked items keep failing their check on a quiet
    // line while its parameter frames pass: told once.
    virtual void ItemCheckRuleDiffers() {}

    // A start-button press with no tool window open.
    virtual void ButtonPressed(std::int16_t) = 0;
    // A start-button press while the ratio tool is open: its "Continue".
    virtual void RatioContinue() {}
    // A start-button press dropped while another tool window is open.
    virtual void PressHeldByToolWindow() {}
    // A roller frame while the PID monitor is open.
    virtual void UpdatePIDMonitor() {}

    // The controller acknowledged a table value or start marker (byte 64),
    // while one was waited for.
    virtual void TableAck() {}
    // The controller answered a network settings enquiry: the id and its
    // value bytes, check byte verified.
    virtual void NetworkAnswer(std::uint8_t, std::string_view) {}
    // The controller acknowledged a network setting frame: its id.
    virtual void NetworkAck(std::uint8_t) {}
};

} // namespace kv::devicelink
