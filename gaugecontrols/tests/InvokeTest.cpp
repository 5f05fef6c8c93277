/*
 * Drives gauge, termo, number and scroller through their id-based Invoke dispatch, using put and
 * get wrappers around Access::Put and Access::Get. A typed suite runs the members all four share
 * against each class. Separate tests cover the dial's own members and CreateControl, which builds
 * a control from a class name. Each test reads the result back through ordinary accessors to check
 * that the dispatch reached the intended member.
 */
#include "GaugeTestUtil.h"

#include "gaugecontrols/GaugeFactory.h"
#include "gaugecontrols/gauge.h"
#include "gaugecontrols/number.h"
#include "gaugecontrols/scroller.h"
#include "gaugecontrols/termo.h"

#include <gtest/gtest.h>

using namespace kv::gauges;
using kv::dispatch::Access;
using kv::dispatch::InvokeStatus;

namespace
{

// The status starts as Ok, so a put that never sets it still reads as success; the Invoke return
// value is discarded.
template <typename C> InvokeStatus put(C &c, int id, const QVariant &v)
{
    InvokeStatus status = InvokeStatus::Ok;
    c.Invoke(id, Access::Put, {v}, &status);
    return status;
}

// The status starts as UnknownId, so a get that leaves it untouched fails the expectation.
template <typename C> QVariant get(C &c, int id)
{
    InvokeStatus status = InvokeStatus::UnknownId;
    const QVariant v = c.Invoke(id, Access::Get, {}, &status);
    EXPECT_EQ(status, InvokeStatus::Ok) << id;
    return v;
}

} // namespace

template <typename C> class Invoke : public ::testing::Test
{
};
using Controls = ::testing::Types<gauge, termo, number, scroller>;
TYPED_TEST_SUITE(Invoke, Controls);

// Put converts its argument: " 12.5 " is trimmed and parsed, 2.5 for decs lands as 2, and the text
// "2" becomes Style 2. Each member is then read back both directly and through get.
TYPED_TEST(Invoke, ReachesTheCommonMembersById)
{
    using C = TypeParam;
    C c;
    EXPECT_EQ(put(c, C::DISPID_Max, 100), InvokeStatus::Ok);
    EXPECT_EQ(c.Max(), 100);
    EXPECT_EQ(put(c, C::DISPID_Min, QString(" 12.5 ")), InvokeStatus::Ok);
    EXPECT_EQ(c.Min(), 12.5f);
    EXPECT_EQ(get(c, C::DISPID_Min).toFloat(), 12.5f);
    EXPECT_EQ(put(c, C::DISPID_decs, 2.5), InvokeStatus::Ok);
    EXPECT_EQ(c.decs(), 2);
    EXPECT_EQ(put(c, C::DISPID_speed, 4), InvokeStatus::Ok);
    EXPECT_EQ(get(c, C::DISPID_speed).toInt(), 4);
    EXPECT_EQ(put(c, C::DISPID_Caption, QString("Oil")), InvokeStatus::Ok);
    EXPECT_EQ(c.Caption(), "Oil");
    EXPECT_EQ(put(c, C::DISPID_Key, QString("B")), InvokeStatus::Ok);
    EXPECT_EQ(get(c, C::DISPID_Key).toString(), "B");
    EXPECT_EQ(put(c, C::DISPID_ForeColor, 0x00FF00), InvokeStatus::Ok);
    EXPECT_EQ(c.ForeColor(), 0x00FF00u);
    EXPECT_EQ(put(c, C::DISPID_Style, QString("2")), InvokeStatus::Ok);
    EXPECT_EQ(c.Style(), 2);
    QFont font(QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(put(c, C::DISPID_Font, font), InvokeStatus::Ok);
    EXPECT_EQ(get(c, C::DISPID_Font).template value<QFont>().family(), "DejaVu Serif");
    EXPECT_EQ(put(c, C::DISPID_value, 42.25), InvokeStatus::Ok);
    EXPECT_EQ(c.value(), 42.25f);
    EXPECT_EQ(get(c, C::DISPID_value).toFloat(), 42.25f);
    EXPECT_EQ(put(c, C::DISPID_Enabled, false), InvokeStatus::Ok);
    EXPECT_FALSE(c.Enabled());
    EXPECT_EQ(get(c, C::DISPID_Enabled).toBool(), false);
}

// A put that cannot convert leaves the old value (Max stays 50). 70000 does not fit decs. Text is
// not a font. A missing or extra argument is refused, an unknown id gives UnknownId, and
// Access::Call on a property reports Ok.
TYPED_TEST(Invoke, RefusesWhatDoesNotFit)
{
    using C = TypeParam;
    C c;
    c.setMax(50);
    EXPECT_EQ(put(c, C::DISPID_Max, QString("abc")), InvokeStatus::WrongArguments);
    EXPECT_EQ(c.Max(), 50);
    EXPECT_EQ(put(c, C::DISPID_decs, 70000), InvokeStatus::WrongArguments);
    EXPECT_EQ(put(c, C::DISPID_Font, QString("Arial")), InvokeStatus::WrongArguments);
    InvokeStatus status = InvokeStatus::Ok;
    c.Invoke(C::DISPID_Max, Access::Put, {}, &status);
    EXPECT_EQ(status, InvokeStatus::WrongArguments);
    c.Invoke(C::DISPID_Max, Access::Get, {1}, &status);
    EXPECT_EQ(status, InvokeStatus::WrongArguments);
    c.Invoke(0x12345, Access::Get, {}, &status);
    EXPECT_EQ(status, InvokeStatus::UnknownId);
    c.Invoke(C::DISPID_Max, Access::Call, {}, &status);
    EXPECT_EQ(status, InvokeStatus::Ok);
}

// DispIdOfName ignores case and returns −1 for an unknown name.
TYPED_TEST(Invoke, NamesMatchWithoutRegardToCase)
{
    using C = TypeParam;
    const struct {
        const char *name;
        int id;
    } names[] = {{"DECS", C::DISPID_decs},
                 {"Speed", C::DISPID_speed},
                 {"caption", C::DISPID_Caption},
                 {"VALUE", C::DISPID_value},
                 {"max", C::DISPID_Max},
                 {"mIN", C::DISPID_Min},
                 {"key", C::DISPID_Key},
                 {"enabled", C::DISPID_Enabled},
                 {"forecolor", C::DISPID_ForeColor},
                 {"font", C::DISPID_Font},
                 {"style", C::DISPID_Style}};
    for (const auto &n : names)
        EXPECT_EQ(C::DispIdOfName(QLatin1String(n.name)), n.id) << n.name;
    EXPECT_EQ(C::DispIdOfName("nothing"), -1);
}

// The value member has id 0. A numeric offset reads back as the text "3", and putting value2 shows
// the second needle.
TEST(InvokeDial, ItsOwnMembers)
{
    gauge g;
    g.setMax(5000);
    EXPECT_EQ(gauge::DISPID_value, 0);
    EXPECT_EQ(put(g, gauge::DISPID_unit, QString("km/h")), InvokeStatus::Ok);
    EXPECT_EQ(g.unit(), "km/h");
    EXPECT_EQ(put(g, gauge::DISPID_offset, 3), InvokeStatus::Ok);
    EXPECT_EQ(g.offset(), "3");
    EXPECT_EQ(put(g, gauge::DISPID_value2, 250), InvokeStatus::Ok);
    EXPECT_EQ(g.value2(), 250);
    EXPECT_TRUE(g.line2Visible());
    // Key "1" fills five options, so option 4 is in range.
    put(g, gauge::DISPID_Key, QString("1"));
    EXPECT_EQ(put(g, gauge::DISPID_opcion, 4), InvokeStatus::Ok);
    EXPECT_EQ(get(g, gauge::DISPID_opcion).toInt(), 4);
    EXPECT_EQ(put(g, gauge::DISPID_Background, QString("&H000000")), InvokeStatus::Ok);
    EXPECT_EQ(get(g, gauge::DISPID_Background).toString(), "&H000000");
    // Background is shared by every dial, so it is cleared before the test ends.
    g.setBackground(QString());
    EXPECT_EQ(gauge::DispIdOfName("BACKGROUND"), gauge::DISPID_Background);
    EXPECT_EQ(gauge::DispIdOfName("Opcion"), gauge::DISPID_opcion);
}

TEST(CreateControl, ByClassName)
{
    QWidget host;
    // Class names match without regard to case, and each created control becomes a child of host.
    EXPECT_TRUE(qobject_cast<gauge *>(CreateControl("KVdialpack38.gauge", &host)));
    EXPECT_TRUE(qobject_cast<termo *>(CreateControl("kvdialpack38.TERMO", &host)));
    EXPECT_TRUE(qobject_cast<number *>(CreateControl("KVdialpack38.number", &host)));
    EXPECT_TRUE(qobject_cast<scroller *>(CreateControl("KVdialpack38.scroller", &host)));
    // An unknown name returns null and creates nothing, so host ends with exactly four children.
    EXPECT_EQ(CreateControl("KVdialpack38.dial", &host), nullptr);
    EXPECT_EQ(host.children().size(), 4);
}
