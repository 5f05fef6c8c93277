// Decoded bytes per second through the controller byte decoder and the
// sample path (live values, rows into the chart's live ring, processing),
// for a stream recorded from the simulated bench during a run, against the
// serial line's 11,520 bytes/s. Heap allocations made while decoding are
// counted and reported per data frame.
#include "AllocationCount.h"
#include "SimRecording.h"

#include "mainapp/common/App.h"
#include "mainapp/common/Units.h"
#include "mainapp/devicelink/DeviceLink.h"

#include "chartcontrol/KVView38.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdlib>

namespace
{

constexpr double kSerialLimit = 11520.0;

const kv::test::SimRecording &recording()
{
    static const kv::test::SimRecording rec = kv::test::recordRun(5, 5, 20000, 9000);
    return rec;
}

void BM_DecodeAndProcess(benchmark::State &state)
{
    QTemporaryDir settings;
    kv::common::App app(settings.path());
    kv::chart::KVView38 chart;
    kv::devicelink::DeviceLink link(app);
    app.chart = &chart;
    std::int16_t row = 0;
    for (const int key : {48, 49, 65, 66, 73, 74, 75, 50, 51}) {
        chart.setGch(row, kv::chart::chkey, key);
        chart.setGch(row, kv::chart::chfactor, 1.0f);
        chart.setGch(row, kv::chart::chmaxv, 100000.0f);
        ++row;
    }
    app.channels.ch_count = row;
    const kv::test::SimRecording &rec = recording();
    app.cfg.roller_teeth = static_cast<std::int16_t>(rec.teeth);
    app.cfg.prescaler = rec.prescaler;
    kv::common::UpdateRpmConstant(app);
    link.state.link.link_state = 4;
    chart.Process(-1, -1);

    // The handshake once; then the run, again and again.
    const std::size_t first = kv::test::SimRecording::kHandshakeChunks;
    for (std::size_t i = 0; i < first; ++i)
        link.decoder.feed(rec.chunks[i].bytes.data(), rec.chunks[i].bytes.size(), rec.chunks[i].ms);
    std::int64_t base = rec.chunks.back().ms + 1000;
    long frames = 0;
    long allocated = 0;
    for (auto _ : state) {
        const long before = kv::bench::allocationCount();
        for (std::size_t i = first; i < rec.chunks.size(); ++i) {
            const kv::test::SimChunk &c = rec.chunks[i];
            link.decoder.feed(c.bytes.data(), c.bytes.size(), base + c.ms);
        }
        allocated += kv::bench::allocationCount() - before;
        frames += static_cast<long>(rec.runSize() / 3);
        base += rec.chunks.back().ms + 1000;
    }
    const double bytes =
        static_cast<double>(state.iterations()) * static_cast<double>(rec.runSize());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["x_serial_line"] =
        benchmark::Counter(bytes / kSerialLimit, benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocated) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_DecodeAndProcess)->Unit(benchmark::kMillisecond);

} // namespace
