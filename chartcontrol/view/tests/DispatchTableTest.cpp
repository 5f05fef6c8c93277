/*
 * Checks DispatchTable against a small Sample type whose members are registered once, by id and
 * name, in a static table. Each test calls invoke with an id, an access kind (Get, Put or Call)
 * and a QVariantList of arguments, and reads the outcome from the InvokeStatus out-parameter. The
 * cases cover typed reads and writes, indexed properties whose first argument is the index,
 * conversion of the argument variants, and refusals that must leave the object untouched. idOfName
 * is checked on its own for lookup without regard to case.
 */
#include "chartcontrol/view/DispatchTable.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace kv::chart;
using kv::dispatch::Access;
using kv::dispatch::InvokeStatus;

namespace
{

// Fields start at known values so the refusal test can see that nothing changed; calls counts
// every run of Join or Touch.
struct Sample {
    std::int16_t level = 3;
    float gain = 1.5f;
    float cells[4] = {};
    QString label;
    int calls = 0;

    std::int16_t Level() const { return level; }
    void setLevel(std::int16_t v) { level = v; }
    // An index outside 0..3 reads 0, and setCell ignores it.
    float Cell(std::int16_t i) const { return i >= 0 && i < 4 ? cells[i] : 0; }
    void setCell(std::int16_t i, float v)
    {
        if (i >= 0 && i < 4)
            cells[i] = v;
    }
    float Gain() const { return gain; }
    QString Join(const QString &a, std::int32_t n)
    {
        ++calls;
        return a + QString::number(n);
    }
    void Touch() { ++calls; }

    // Built once as a function-local static; it holds a plain property, one indexed by its first
    // argument, two read-only ones that differ only in how a Put is answered, and two methods, one
    // under a negative id.
    static const DispatchTable<Sample> &table()
    {
        using T = DispatchTable<Sample>;
        static const T t({
            T::property<&Sample::Level, &Sample::setLevel>(1, "Level"),
            T::property<&Sample::Cell, &Sample::setCell>(2, "Cell"),
            T::readOnly<&Sample::Gain>(3, "Gain", PutRule::Refused),
            T::readOnly<&Sample::Gain>(4, "GainIgnored", PutRule::Ignored),
            T::method<&Sample::Join>(5, "Join"),
            T::method<&Sample::Touch>(-550, "Touch"),
        });
        return t;
    }
};

} // namespace

TEST(DispatchTable, ReachesTypedMembersById)
{
    Sample s;
    const auto &t = Sample::table();
    InvokeStatus st = InvokeStatus::UnknownId;
    EXPECT_EQ(t.invoke(s, 1, Access::Get, {}, &st), QVariant(3));
    EXPECT_EQ(st, InvokeStatus::Ok);
    t.invoke(s, 1, Access::Put, {QVariant(7.5)}, &st); // half to even
    EXPECT_EQ(st, InvokeStatus::Ok);
    EXPECT_EQ(s.level, 8);
    // For the indexed property the index comes first and the value last; the string "2.25" is
    // converted to float.
    t.invoke(s, 2, Access::Put, {2, QStringLiteral("2.25")}, &st);
    EXPECT_FLOAT_EQ(s.cells[2], 2.25f);
    EXPECT_EQ(t.invoke(s, 2, Access::Get, {2}, &st).toFloat(), 2.25f);
    EXPECT_EQ(t.invoke(s, 5, Access::Call, {QStringLiteral("a"), 4}, &st),
              QVariant(QStringLiteral("a4")));
    // Touch returns void, so the result is an invalid QVariant while the status is still Ok; calls
    // is 2 after Join and Touch.
    EXPECT_FALSE(t.invoke(s, -550, Access::Call, {}, &st).isValid());
    EXPECT_EQ(st, InvokeStatus::Ok);
    EXPECT_EQ(s.calls, 2);
}

// 40000 does not fit in int16, "1,5" is refused as a number, Cell needs its index, Refused answers
// SetNotSupported while Ignored answers Ok yet still needs a value, and a method cannot be
// written.
TEST(DispatchTable, RefusesWhatItCannotServe)
{
    Sample s;
    const auto &t = Sample::table();
    const struct {
        int id;
        Access access;
        QVariantList args;
        InvokeStatus want;
    } cases[] = {
        {99, Access::Get, {}, InvokeStatus::UnknownId},
        {1, Access::Put, {}, InvokeStatus::WrongArguments},
        {1, Access::Put, {40000}, InvokeStatus::WrongArguments},
        {1, Access::Put, {QStringLiteral("1,5")}, InvokeStatus::WrongArguments},
        {2, Access::Get, {}, InvokeStatus::WrongArguments},
        {3, Access::Put, {2.0}, InvokeStatus::SetNotSupported},
        {4, Access::Put, {2.0}, InvokeStatus::Ok},
        {4, Access::Put, {}, InvokeStatus::WrongArguments},
        {5, Access::Put, {QStringLiteral("a"), 1}, InvokeStatus::SetNotSupported},
    };
    for (const auto &c : cases) {
        // Starting at Ok means every expected refusal must be set by invoke itself.
        InvokeStatus st = InvokeStatus::Ok;
        t.invoke(s, c.id, c.access, c.args, &st);
        EXPECT_EQ(st, c.want) << c.id;
    }
    // No refusal and not the ignored write touched the fields or ran a method.
    EXPECT_EQ(s.level, 3);
    EXPECT_FLOAT_EQ(s.gain, 1.5f);
    EXPECT_EQ(s.calls, 0);
}

// Lookup ignores case but needs the whole name: "Levels" gives -1.
TEST(DispatchTable, NamesMatchWithoutCase)
{
    const auto &t = Sample::table();
    EXPECT_EQ(t.idOfName(QStringLiteral("level")), 1);
    EXPECT_EQ(t.idOfName(QStringLiteral("GAINIGNORED")), 4);
    EXPECT_EQ(t.idOfName(QStringLiteral("touch")), -550);
    EXPECT_EQ(t.idOfName(QStringLiteral("Levels")), -1);
}
