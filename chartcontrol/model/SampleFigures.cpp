/*
 * Measures a range by a direct scan the first time and keeps per-block figures only from the
 * second measure on, each block rescanned only when marked stale.
 */
#include "chartcontrol/model/SampleFigures.h"

#include <algorithm>

namespace kv::chart
{

namespace
{

// A sample that is not a finite number counts for no figure.
void takeFinite(SampleFigures::Figures &f, std::int32_t i, float v)
{
    if (std::isfinite(v))
        SampleFigures::take(f, i, v);
}

} // namespace

void SampleFigures::resize(std::int32_t samples)
{
    // Dropping the blocks and the measured flag makes the next measure a direct scan again.
    samples_ = std::max(samples, 0);
    blocks_.reset();
    measured_ = false;
}

void SampleFigures::takeRange(Figures &f, const float *raw, std::int32_t from, std::int32_t to)
{
    for (std::int32_t i = from; i < to; ++i)
        takeFinite(f, i, raw[i]);
}

void SampleFigures::writtenAll()
{
    // Before the blocks exist no figures are kept, so nothing needs marking.
    if (!blocks_)
        return;
    for (std::int32_t b = 0; b < blockCount(); ++b)
        blocks_[static_cast<std::size_t>(b)].stale = true;
}

const SampleFigures::Figures &SampleFigures::blockFigures(const float *raw, std::int32_t b)
{
    Block &block = blocks_[static_cast<std::size_t>(b)];
    if (block.stale) {
        block.figures = {};
        takeRange(block.figures, raw, b * kBlock, std::min((b + 1) * kBlock, samples_));
        block.stale = false;
    }
    return block.figures;
}

SampleFigures::Figures SampleFigures::measure(const float *raw, std::int32_t from, std::int32_t to)
{
    Figures f;
    to = std::min(to, samples_);
    from = std::max(from, 0);
    if (!blocks_) {
        // Measured again: from now on by blocks, each measured when read.
        if (measured_) {
            // Every new block starts stale, so each is scanned the first time it is read.
            blocks_ = std::make_unique<Block[]>(static_cast<std::size_t>(blockCount()));
        } else {
            measured_ = true;
            takeRange(f, raw, from, to);
            return f;
        }
    }
    for (std::int32_t i = from; i < to;) {
        const std::int32_t b = i / kBlock;
        const std::int32_t end = std::min((b + 1) * kBlock, samples_);
        // With 600 samples, measure(100, 600) scans 100 to 255 directly and takes blocks 256 to
        // 511 and 512 to 599 from their figures, since the last block ends at samples_.
        if (i == b * kBlock && end <= to) {
            // Blocks in ascending order: the first position of the largest stays.
            const Figures &g = blockFigures(raw, b);
            if (g.max > f.max) {
                f.max = g.max;
                f.maxAT = g.maxAT;
            }
            // A block holding no reading but zero leaves the smallest as it is.
            if (g.min != 0.0f && (f.min == 0.0f || g.min < f.min))
                f.min = g.min;
            i = end;
            continue;
        }
        const std::int32_t stop = std::min(end, to);
        takeRange(f, raw, i, stop);
        i = stop;
    }
    return f;
}

} // namespace kv::chart
