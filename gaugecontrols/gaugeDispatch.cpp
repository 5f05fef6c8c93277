// Late-bound access to the dial's members by dispatch id.
#include "MemberTable.h"
#include "gauge.h"

namespace kv::gauges
{
namespace
{

using detail::property;
using G = gauge;

// One table serves both Invoke and DispIdOfName. A new property needs an entry here with its name,
// and an id in gauge.h.
const detail::Member<gauge> kMembers[] = {
    property<G, &G::decs, &G::setDecs>("decs", G::DISPID_decs),
    property<G, &G::offset, &G::setOffset>("offset", G::DISPID_offset),
    property<G, &G::unit, &G::setUnit>("unit", G::DISPID_unit),
    property<G, &G::speed, &G::setSpeed>("speed", G::DISPID_speed),
    property<G, &G::Caption, &G::setCaption>("Caption", G::DISPID_Caption),
    property<G, &G::value, &G::setValue>("value", G::DISPID_value),
    property<G, &G::value2, &G::setValue2>("value2", G::DISPID_value2),
    property<G, &G::Max, &G::setMax>("Max", G::DISPID_Max),
    property<G, &G::Min, &G::setMin>("Min", G::DISPID_Min),
    property<G, &G::Key, &G::setKey>("Key", G::DISPID_Key),
    property<G, &G::Enabled, &G::setEnabled>("Enabled", G::DISPID_Enabled),
    property<G, &G::ForeColor, &G::setForeColor>("ForeColor", G::DISPID_ForeColor),
    property<G, &G::opcion, &G::setOpcion>("opcion", G::DISPID_opcion),
    property<G, &G::Font, &G::setFont>("Font", G::DISPID_Font),
    property<G, &G::Style, &G::setStyle>("Style", G::DISPID_Style),
    property<G, &G::Background, &G::setBackground>("Background", G::DISPID_Background),
};

} // namespace

QVariant gauge::Invoke(int dispid, kv::dispatch::Access access, const QVariantList &args,
                       kv::dispatch::InvokeStatus *status)
{
    // Looks up the id in kMembers and calls the getter or setter that `access` asks for.
    return detail::invokeMember<gauge>(kMembers, *this, dispid, access, args, status);
}

int gauge::DispIdOfName(const QString &name)
{
    // Finds a name's dispatch id in the same table.
    return detail::dispIdOfName<gauge>(kMembers, name);
}

} // namespace kv::gauges
