// libFuzzer target of the controller byte decoder. The first byte chooses
// the program's state the framing depends on; then each pair of bytes is a
// gap code and a stream byte, so the 0.5 s and 0.1 s windows are reached.
// Every event is checked against what the decoder may hand on.
#include "mainapp/devicelink/ByteDecoder.h"

#include <cstdlib>

namespace
{

using namespace kv::devicelink;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

class CheckingSink final : public RxSink
{
public:
    RxContext ctx;
    ByteDecoder *decoder = nullptr;
    int depth = 0;

    RxContext rxContext() const override { return ctx; }
    void ProcessSample(std::int16_t key, std::int16_t low, std::int16_t high) override
    {
        check((key >= 32 && key < 128) || key == -2 || key == -3 || key == -4);
        check(low >= 0 && low < 256 && high >= 0 && high < 256);
        // A nested drain feeds the decoder from inside a callback.
        if (depth++ == 0 && decoder != nullptr && (low & 0x0F) == 0x0F)
            decoder->feed(static_cast<std::uint8_t>(high), 0);
        --depth;
    }
    void ProcessDeviceMessage(std::string_view line) override
    {
        check(!line.empty() && line.size() <= ByteDecoder::kMaxLine);
        check(line[0] == '$' || line[0] == '%');
        // During a run "$" and "%" are data keys: no bytes make a message.
        check(!ctx.test_running);
    }
    void ConfigFrameStart() override { check(decoder->shared.config_frame_state == 3); }
    void ConfigFrameItem(std::int16_t key, std::int32_t raw) override
    {
        check(key >= 128 && key <= 253);
        check(raw >= 0 && raw <= 65535);
    }
    void ConfigFrameOK(std::int16_t check_) override { check(check_ >= 0 && check_ < 256); }
    void ConfigFrameBad(std::int16_t received, std::int16_t computed) override
    {
        check(received != computed && received >= 0 && computed >= 0 && computed < 256);
    }
    void ButtonPressed(std::int16_t) override {}
    void NetworkAnswer(std::uint8_t id, std::string_view value) override
    {
        check(value.size() == id && (id == 1 || id == 2 || id == 4 || id == 6));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    CheckingSink sink;
    const std::uint8_t c = data[0];
    sink.ctx.test_running = (c & 1) != 0;
    sink.ctx.firmware_ver = static_cast<std::int16_t>(1 + ((c >> 1) & 7));
    sink.ctx.frame_checksum = (c >> 4) & 1;
    sink.ctx.device_model = (c & 0x20) != 0 ? 5 : 3;
    sink.ctx.frmRatio_open = (c & 0x40) != 0;
    sink.ctx.tool_window_open = (c & 0x80) != 0;
    // Requests waiting for an answer, in either state of a run.
    sink.ctx.table_ack_waiting = (c & 0x02) != 0;
    sink.ctx.network_answer_waiting = (c & 0x04) != 0;
    ByteDecoder decoder(sink);
    sink.decoder = &decoder;
    std::int64_t ms = 0;
    for (std::size_t i = 1; i + 1 < size; i += 2) {
        const std::uint8_t gap = data[i];
        ms += gap < 8 ? gap * 80 : 0;
        decoder.feed(data[i + 1], ms);
        check(decoder.shared.count_k >= 0 && decoder.shared.count_k <= ByteDecoder::kMaxCountK);
        check(decoder.shared.config_frame_state >= 0 && decoder.shared.config_frame_state <= 3);
    }
    return 0;
}
