// Runs of a test's rows that the program wrote over a gap in what the bench
// sent (first and last row of each), kept in row order. Such a row is drawn
// but measures nothing: no power, torque or figure is taken from it.
#pragma once

#include <cstdint>
#include <vector>

namespace kv::chart
{

struct RowSpan {
    std::int32_t first = 0;
    std::int32_t last = 0;
    bool operator==(const RowSpan &) const = default;
};

class RowSpans
{
public:
    // Rows `first` to `last` join the spans; spans that meet or touch merge.
    void add(std::int32_t first, std::int32_t last);
    void clear() { spans_.clear(); }
    bool empty() const { return spans_.empty(); }
    const std::vector<RowSpan> &spans() const { return spans_; }
    // Whether any row from `from` to `to` lies in a span.
    bool meets(std::int32_t from, std::int32_t to) const;

private:
    std::vector<RowSpan> spans_;
};

} // namespace kv::chart
