#include "CellWrap.h"

#include <algorithm>

namespace kv::report
{

namespace
{

constexpr qsizetype kMinLine = 4;

// One line from `start`: the longest head clear of a CR that fits, or the
// first (up to) four characters.
class LineBreaker
{
public:
    LineBreaker(const QString &text, qsizetype start, double width, const TextMeasure &measure)
        : text_(text), start_(start), width_(width), measure_(measure)
    {
    }

    qsizetype length()
    {
        // Where single advances put the end; the whole line decides.
        qsizetype l = 0;
        double sum = 0;
        bool more = false;
        while (clear(l + 1) > l) {
            const double advance = measure_(QString(text_[start_ + l]));
            if (!(sum + advance < width_)) {
                more = true;
                break;
            }
            sum += advance;
            ++l;
        }
        if (l > 0 && !fits(l))
            l = shrink(l);
        else if (more)
            l = grow(l);
        return std::max(l, clear(kMinLine));
    }

private:
    bool fits(qsizetype length) const { return measure_(text_.mid(start_, length)) < width_; }

    // The longest head of at most `want` characters before a CR or the end.
    qsizetype clear(qsizetype want)
    {
        while (clear_ < want && start_ + clear_ < text_.size() && text_[start_ + clear_] != u'\r')
            ++clear_;
        return std::min(clear_, want);
    }

    // Longest fitting length in [lo, hi), where lo fits (or is 0) and hi does not.
    qsizetype bisect(qsizetype lo, qsizetype hi) const
    {
        while (hi - lo > 1) {
            const qsizetype mid = lo + (hi - lo) / 2;
            (fits(mid) ? lo : hi) = mid;
        }
        return lo;
    }

    // `l` does not fit: step back in doubling steps, then bisect.
    qsizetype shrink(qsizetype l) const
    {
        qsizetype hi = l, step = 1, lo = l - 1;
        while (lo > 0 && !fits(lo)) {
            hi = lo;
            step *= 2;
            lo = std::max<qsizetype>(0, l - step);
        }
        return bisect(lo, hi);
    }

    // `l` fits and more characters follow: step on in doubling steps, then bisect.
    qsizetype grow(qsizetype l)
    {
        qsizetype lo = l, step = 1;
        for (;;) {
            const qsizetype next = clear(l + step);
            if (next <= lo)
                return lo;
            if (!fits(next))
                return bisect(lo, next);
            lo = next;
            if (next < l + step)
                return lo;
            step *= 2;
        }
    }

    const QString &text_;
    const qsizetype start_;
    const double width_;
    const TextMeasure &measure_;
    qsizetype clear_ = 0; // characters from start_ known to hold no CR
};

// A line of `length` from `start` that ends inside a word ends after the
// last space in it, when it holds one.
qsizetype atSpace(const QString &text, qsizetype start, qsizetype length)
{
    const qsizetype end = start + length;
    if (end >= text.size() || text[end] == u' ' || text[end] == u'\r' || text[end - 1] == u' ')
        return length;
    const qsizetype space = text.lastIndexOf(u' ', end - 1);
    return space > start ? space + 1 - start : length;
}

} // namespace

std::vector<CellLine> WrapCell(const QString &text, double width, const TextMeasure &measure,
                               int maxLines, bool atSpaces)
{
    std::vector<CellLine> lines;
    qsizetype p = 0;
    while (p < text.size() && int(lines.size()) < maxLines) {
        qsizetype length = LineBreaker(text, p, width, measure).length();
        if (atSpaces)
            length = atSpace(text, p, length);
        lines.push_back({p, length});
        p += length;
        // A line ended by a CR, or before a space between words, drops it.
        if (p < text.size() && (text[p] == u'\r' || (atSpaces && text[p] == u' ')))
            ++p;
    }
    return lines;
}

} // namespace kv::report
