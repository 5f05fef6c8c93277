/*
 * Keeps spans sorted and apart, so both calls can binary-search: add folds each span the run
 * overlaps or touches into one, and meets checks only the first span ending at or after `from`.
 */
#include "chartcontrol/model/RowSpans.h"

#include <algorithm>

namespace kv::chart
{

void RowSpans::add(std::int32_t first, std::int32_t last)
{
    if (last < first)
        return;
    // The first span that ends at or after the row before `first`.
    auto at = std::lower_bound(spans_.begin(), spans_.end(), first,
                               [](const RowSpan &s, std::int32_t row) { return s.last < row - 1; });
    // Spans {2,4} and {8,9} with add(5,7): both touch the run, so they become {2,9}.
    auto end = at;
    while (end != spans_.end() && end->first <= last + 1) {
        first = std::min(first, end->first);
        last = std::max(last, end->last);
        ++end;
    }
    at = spans_.erase(at, end);
    spans_.insert(at, {first, last});
}

bool RowSpans::meets(std::int32_t from, std::int32_t to) const
{
    const auto at = std::lower_bound(spans_.begin(), spans_.end(), from,
                                     [](const RowSpan &s, std::int32_t row) { return s.last < row; });
    return at != spans_.end() && at->first <= to;
}

} // namespace kv::chart
