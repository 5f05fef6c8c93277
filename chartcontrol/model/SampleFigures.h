// The figures of a channel's samples over a range (the largest above 0 and
// its first position, the smallest reading but zero), kept by blocks: a
// rewritten sample only marks its block, and a measure reads each block's
// figures once, measuring again only the blocks written since. The first
// measure reads the samples themselves; the blocks are made when the
// figures are measured again, so a test that is opened and only read holds
// nothing beside its samples.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

namespace kv::chart
{

class SampleFigures
{
public:
    struct Figures {
        float max = 0.0f;
        std::int32_t maxAT = 0;
        float min = 0.0f;
    };

    // Sample `i` with value `v` taken in ascending order.
    static void take(Figures &f, std::int32_t i, float v)
    {
        if (v > f.max) {
            f.max = v;
            f.maxAT = i;
        }
        if (std::isfinite(v) && v != 0.0f && (f.min == 0.0f || v < f.min))
            f.min = v;
    }

    // Figures for `samples` samples, all of them 0.
    void resize(std::int32_t samples);
    void written(std::int32_t i)
    {
        if (i >= 0 && i < samples_ && blocks_)
            blocks_[static_cast<std::size_t>(i / kBlock)].stale = true;
    }
    void writtenAll();
    // The figures of samples `from` to `to` (not included) of `raw`, which
    // holds the samples the blocks are kept for.
    Figures measure(const float *raw, std::int32_t from, std::int32_t to);

private:
    static constexpr std::int32_t kBlock = 256;
    struct Block {
        Figures figures;
        bool stale = true;
    };
    const Figures &blockFigures(const float *raw, std::int32_t b);
    std::int32_t blockCount() const { return (samples_ + kBlock - 1) / kBlock; }
    // Takes samples `from` to `to` (not included) into `f`.
    static void takeRange(Figures &f, const float *raw, std::int32_t from, std::int32_t to);

    // One pointer: each channel record holds these figures, most never measured
    // again; blockCount() tells the length.
    std::unique_ptr<Block[]> blocks_;
    std::int32_t samples_ = 0;
    bool measured_ = false;
};

} // namespace kv::chart
