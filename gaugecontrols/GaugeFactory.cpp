/*
 * Maps a class name, compared without regard to case, to a constructor of one of four gauge types
 * through a fixed table.
 */
#include "GaugeFactory.h"

#include "gauge.h"
#include "number.h"
#include "scroller.h"
#include "termo.h"

namespace kv::gauges
{
namespace
{

template <typename C> GaugeBase *make(QWidget *parent)
{
    return new C(parent);
}

} // namespace

GaugeBase *CreateControl(const QString &className, QWidget *parent)
{
    static const struct {
        const char *name;
        GaugeBase *(*create)(QWidget *);
    } classes[] = {{"KVdialpack38.gauge", make<gauge>},
                   {"KVdialpack38.termo", make<termo>},
                   {"KVdialpack38.number", make<number>},
                   {"KVdialpack38.scroller", make<scroller>}};
    // The first matching entry wins; a name with no match yields null, and when a parent is given
    // it owns the new control.
    for (const auto &c : classes)
        if (className.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.create(parent);
    return nullptr;
}

} // namespace kv::gauges
