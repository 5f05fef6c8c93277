// A run-up of the bench simulator with line noise at every place of it, in
// either row mode: the rows the noise leaves are written and drawn, the test
// knows them, and the power and torque computed from them hold no value, so
// no maximum rises above the clean run's.
#include "DeviceLinkFixture.h"
#include "SimRecording.h"

#include "mainapp/common/Units.h"

#include "chartcontrol/model/ChartTest.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace kv::devicelink::test
{
namespace
{

using kv::test::SimRecording;

// Length of the recorded run in milliseconds. The burst offsets in the table stay within it.
constexpr int kRunMs = 7000;

// A window of noise, measured from the first chunk after the handshake.
struct Burst {
    int atMs; // after the run began
    int lengthMs;
};

// What a played recording left in its test.
struct Played {
    // Maxima of the resolved test's power and torque curves.
    float power = 0, torque = 0;
    // First and last row of each span that the bridge reported writing.
    std::vector<std::pair<std::int32_t, std::int32_t>> spans;
    // The row spans that the resolved test marks as written.
    std::vector<kv::chart::RowSpan> written;
    // The test's smoothing delay in rows, and the number of rows recorded.
    std::int32_t delay = 0, rows = 0;
    // Raw per-row values for rows 0 to rows − 1.
    std::vector<float> roller, powerRows, torqueRows;
};

class NoiseMaxima : public DeviceLinkTest
{
protected:
    // The run is recorded once and kept in a function-local static, so every play replays the same
    // bytes.
    static const SimRecording &recording()
    {
        static const SimRecording rec = kv::test::recordRun(5, 5, kRunMs);
        return rec;
    }

    // The recording into a fresh program, random bytes spliced into each
    // 20 ms of a burst as 115200 baud carries them; then the test's power.
    Played play(bool periods, std::int16_t filter, std::int16_t lowPass2,
                const std::vector<Burst> &bursts, unsigned seed)
    {
        // Each play builds its own App, chart and link, so no state carries over from an earlier
        // play.
        const SimRecording &rec = recording();
        kv::common::App a{QString::fromStdString(home.configDir())};
        kv::chart::KVView38 c;
        DeviceLink l{a};
        configureRig(a, c, l);
        a.cfg.device_model = 1;
        a.cfg.firmware_ver = 0;
        a.cfg.device_clock = 0;
        a.cfg.roller_teeth = static_cast<std::int16_t>(rec.teeth);
        a.cfg.prescaler = rec.prescaler;
        // Periods mode turns interpolation on. The RPM constant is recomputed after the teeth and
        // prescaler change.
        a.cfg.rec_interpolation = periods ? 1 : 0;
        kv::common::UpdateRpmConstant(a);
        c.setFilterA(filter);
        c.setLowPass2(lowPass2);
        std::mt19937 random(seed);
        // The time of the first chunk after the handshake. Recording starts at that chunk, and
        // burst times are measured from it.
        const std::int64_t runFrom = rec.chunks[SimRecording::kHandshakeChunks].ms;
        for (std::size_t i = 0; i < rec.chunks.size(); ++i) {
            if (i == SimRecording::kHandshakeChunks)
                startRecording(c, l);
            const kv::test::SimChunk &chunk = rec.chunks[i];
            clock.set(1'000'000 + chunk.ms);
            std::vector<std::uint8_t> bytes = chunk.bytes;
            const std::int64_t t = chunk.ms - runFrom;
            for (const Burst &b : bursts)
                if (t >= b.atMs && t < b.atMs + b.lengthMs) {
                    // 230 bytes is 20 ms at 115200 baud with ten bits per byte: 11520 bytes/s ×
                    // 0.02 s ≈ 230.
                    std::vector<std::uint8_t> noise(230);
                    for (std::uint8_t &n : noise)
                        n = std::uint8_t(random());
                    // The remainder runs over 0 to size inclusive, so noise can also be appended
                    // at the end. Overlapping bursts each add their own 230 bytes.
                    bytes.insert(bytes.begin() + std::ptrdiff_t(random() % (bytes.size() + 1)),
                                 noise.begin(), noise.end());
                }
            l.decoder.feed(bytes.data(), bytes.size(), clock.nowMs());
        }
        Played p;
        p.rows = l.state.rows.sample_pos;
        p.spans = l.state.bridge.spans;
        c.setTestsel(0);
        // The chart is told how many rows there are before HPcalculate computes power and torque.
        c.setCount(p.rows);
        c.HPcalculate();
        const kv::chart::ChartTest &test = c.model().ResolveTest();
        p.written = test.writtenRows.spans();
        p.delay = test.state.delay;
        p.power = test.power()->max();
        p.torque = test.torque()->max();
        for (std::int32_t i = 0; i < p.rows; ++i) {
            p.roller.push_back(test.roller()->RawAt(i));
            p.powerRows.push_back(test.power()->RawAt(i));
            p.torqueRows.push_back(test.torque()->RawAt(i));
        }
        c.PortClose();
        return p;
    }
};

TEST_F(NoiseMaxima, NoMaximumTakesARowTheNoiseLeft)
{
    // The table holds 13 bursts of 200 ms from 200 to 5000, 6 bursts of 1000 ms from 600 to 4600,
    // 3 bursts of 3000 ms, and two multi-burst runs.
    std::vector<std::vector<Burst>> table;
    for (int at = 200; at <= 5000; at += 400)
        table.push_back({{at, 200}});
    for (int at = 600; at <= 4600; at += 800)
        table.push_back({{at, 1000}});
    for (int at = 400; at <= 2400; at += 1000)
        table.push_back({{at, 3000}});
    table.push_back({{200, 200}, {1800, 200}, {3400, 200}});
    table.push_back({{1400, 200}, {2800, 1000}, {5000, 200}});
    // Each noisy play adds 3 to the seed, so every case gets different noise. The clean play
    // inserts none, so its seed has no effect.
    unsigned seed = 5;
    for (const bool periods : {true, false})
        for (const auto &[filter, lowPass2] : {std::pair<std::int16_t, std::int16_t>{7, 0}, {10, 1}}) {
            const Played clean = play(periods, filter, lowPass2, {}, seed);
            // The clean run must leave no spans and must yield power for the 0.5 % bounds below to
            // compare against.
            ASSERT_TRUE(clean.spans.empty());
            ASSERT_GT(clean.power, 0.0f);
            for (const std::vector<Burst> &bursts : table) {
                testing::Message name;
                name << (periods ? "rows from periods" : "rows from frames") << ", HF "
                     << filter << ", second low pass " << lowPass2;
                for (const Burst &b : bursts)
                    name << ", " << b.lengthMs << " ms at " << b.atMs;
                SCOPED_TRACE(name);
                const Played got = play(periods, filter, lowPass2, bursts, seed += 3);
                // Each burst must produce exactly one bridged span.
                ASSERT_EQ(got.spans.size(), bursts.size()) << testing::PrintToString(got.spans);
                EXPECT_LE(got.power, clean.power * 1.005f);
                EXPECT_LE(got.torque, clean.torque * 1.005f);
                // The test knows exactly the rows the bridge wrote.
                kv::chart::RowSpans told;
                for (const auto &[first, last] : got.spans)
                    told.add(first, last);
                EXPECT_EQ(got.written, told.spans());
                // With the second low pass on, the power reaches one row further.
                const std::int32_t update = lowPass2 != 0 ? 2 : 1;
                for (const auto &[first, last] : got.spans) {
                    for (std::int32_t i = first; i <= last; ++i) {
                        EXPECT_TRUE(std::isfinite(got.roller[std::size_t(i)]) &&
                                    got.roller[std::size_t(i)] > 0)
                            << "the span's row " << i << " is drawn";
                    }
                    // Rows whose power and torque must be NaN. For a span 100..110 with delay 4
                    // and update 2, that is rows 96 to 116, capped at rows − delay − 1.
                    const std::int32_t from = std::max(first - got.delay, 0);
                    // Up to where the smoothing reaches.
                    const std::int32_t to =
                        std::min(last + got.delay + update, got.rows - got.delay - 1);
                    for (std::int32_t i = from; i <= to; ++i) {
                        EXPECT_TRUE(std::isnan(got.powerRows[std::size_t(i)]))
                            << "power of row " << i;
                        EXPECT_TRUE(std::isnan(got.torqueRows[std::size_t(i)]))
                            << "torque of row " << i;
                    }
                }
            }
        }
}

} // namespace
} // namespace kv::devicelink::test
