/*
 * Tests how the controls save and load their design properties through MemoryPropertyBag, whose
 * three-argument write drops a value equal to the given default. design fills the shared
 * properties with non-default values, WriteProperties stores them, and a fresh control's
 * ReadProperties restores them. The controls differ in which defaults they store and which keys
 * they write: the dial writes nine, while termo, number and scroller each leave out their own
 * subset. Numbers are written with a dot and read back as their leading number, whatever the
 * locale.
 */
#include "CommaLocale.h"
#include "GaugeTestUtil.h"

#include "gaugecontrols/PropertyBag.h"
#include "gaugecontrols/gauge.h"
#include "gaugecontrols/number.h"
#include "gaugecontrols/scroller.h"
#include "gaugecontrols/termo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kv::gauges;
using kv::gauges::test::captionLabel;

namespace
{

QFont designFont()
{
    QFont f(QStringLiteral("DejaVu Serif"));
    // A fractional size checks that FontSize keeps its decimals ("11.25") through the round trip.
    f.setPointSizeF(11.25);
    return f;
}

// Fills the common design properties with values away from every default.
template <typename C> void design(C &c)
{
    c.setKey("A");
    // The design values avoid every control's defaults; −0.125 is exact in binary, while 1234.56f
    // checks the float-to-text round trip.
    c.setMax(1234.56f);
    c.setMin(-0.125f);
    c.setDecs(2);
    c.setCaption("Water 2");
    c.setForeColor(0x123456);
    c.setFont(designFont());
}

// The expected key lists are compared in the order this returns.
QStringList keysOf(const MemoryPropertyBag &bag)
{
    return bag.values().keys();
}

} // namespace

// Writing a value equal to its default stores nothing and removes an earlier value. The
// two-argument write stores even an empty string, and read then returns that string rather than
// the fallback.
TEST(PropertyBag, DefaultsAreNotStoredAndMissingKeysReadAsDefaults)
{
    MemoryPropertyBag bag;
    bag.write("a", "x", QString("x"));
    EXPECT_FALSE(bag.value("a"));
    bag.write("a", "y", QString("x"));
    EXPECT_EQ(bag.read("a", "z"), "y");
    bag.write("a", "x", QString("x")); // back to the default: the old value goes
    EXPECT_EQ(bag.read("a", "z"), "z");
    bag.write("b", "");
    EXPECT_EQ(bag.read("b", "z"), "");
}

// The round trip runs under a comma locale; max, min and FontSize must still be written with a
// dot. The font is also passed on to the caption label.
TEST(Persistence, DialRoundTripStoresEveryKey)
{
    test::CommaLocale comma;
    MemoryPropertyBag bag;
    {
        gauge g;
        design(g);
        g.WriteProperties(bag);
    }
    EXPECT_EQ(keysOf(bag),
              QString("CharSet FontName FontSize caption color decs key max min").split(' '));
    EXPECT_EQ(bag.read("max", ""), "1234.56");
    EXPECT_EQ(bag.read("min", ""), "-0.125");
    EXPECT_EQ(bag.read("FontSize", ""), "11.25");
    gauge g;
    g.ReadProperties(bag);
    EXPECT_EQ(g.Key(), "A");
    EXPECT_EQ(g.Max(), 1234.56f);
    EXPECT_EQ(g.Min(), -0.125f);
    EXPECT_EQ(g.decs(), 2);
    EXPECT_EQ(g.Caption(), "Water 2");
    EXPECT_EQ(g.ForeColor(), 0x123456u);
    EXPECT_EQ(g.Font().family(), "DejaVu Serif");
    EXPECT_EQ(captionLabel(g)->font().family(), "DejaVu Serif");

    // Defaults are stored too.
    MemoryPropertyBag fresh;
    // The dial writes all nine keys even for a fresh control.
    gauge().WriteProperties(fresh);
    EXPECT_EQ(fresh.values().size(), 9);
}

// An empty bag restores every dial default, including an empty Key that replaces the "1" set
// beforehand; ForeColor 255 is red.
TEST(Persistence, DialReadsDefaultsFromAnEmptyBag)
{
    gauge g;
    g.setKey("1");
    g.ReadProperties(MemoryPropertyBag());
    EXPECT_EQ(g.Max(), 5000);
    EXPECT_EQ(g.Min(), 0);
    EXPECT_EQ(g.ForeColor(), 255u);
    EXPECT_EQ(g.Caption(), "Roller");
    EXPECT_EQ(g.Key(), "");
    EXPECT_EQ(g.labelCount(), 11);
    EXPECT_EQ(g.font().pointSizeF(), 10); // the redraw sizes it by the width
    EXPECT_EQ(g.findChild<QObject *>("cmbOptions")->property("count").toInt(), 5);
}

// A fresh termo writes only the three font keys. After design, the stored 0x123456 (0xBBGGRR)
// shows on the value label as RGB 0x56, 0x34, 0x12.
TEST(Persistence, ThermometerLeavesDefaultsOut)
{
    MemoryPropertyBag bag;
    {
        termo fresh;
        fresh.ReadProperties(bag);
        fresh.WriteProperties(bag);
    }
    EXPECT_EQ(keysOf(bag), QString("CharSet FontName FontSize").split(' '));
    {
        termo t;
        design(t);
        t.WriteProperties(bag);
    }
    termo t;
    t.ReadProperties(bag);
    EXPECT_EQ(t.Key(), "A");
    EXPECT_EQ(t.Max(), 1234.56f);
    EXPECT_EQ(t.Min(), -0.125f);
    EXPECT_EQ(t.decs(), 2);
    EXPECT_EQ(t.ForeColor(), 0x123456u);
    EXPECT_EQ(test::valueLabel(t)->palette().color(QPalette::WindowText), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(t.Caption(), "Water 2");
    termo d;
    d.ReadProperties(MemoryPropertyBag());
    EXPECT_EQ(d.Max(), 1000);
    EXPECT_EQ(d.Caption(), "Exhaust");
    EXPECT_EQ(d.ForeColor(), 255u);
}

// "TEMP1" and 255 are number's own defaults, so only the font keys, decs and key are written. A
// second read from the bag, after the design values are written into it, replaces caption, colour
// and decs.
TEST(Persistence, NumberKeepsCaptionAndColourDefaultsOut)
{
    MemoryPropertyBag bag;
    {
        number n;
        n.setCaption("TEMP1");
        n.setForeColor(255);
        n.WriteProperties(bag);
    }
    EXPECT_EQ(keysOf(bag), QString("CharSet FontName FontSize decs key").split(' '));
    number n;
    n.ReadProperties(bag);
    EXPECT_EQ(n.Caption(), "TEMP1");
    EXPECT_EQ(n.ForeColor(), 255u);
    {
        number m;
        design(m);
        m.WriteProperties(bag);
    }
    n.ReadProperties(bag);
    EXPECT_EQ(n.Caption(), "Water 2");
    EXPECT_EQ(n.ForeColor(), 0x123456u);
    EXPECT_EQ(n.decs(), 2);
    // Max and Min are not stored.
    EXPECT_FALSE(bag.value("max"));
}

// The strip chart does not store speed, so 4 reads back as 1. An empty bag gives Max 19, Min 9 and
// caption "Roller".
TEST(Persistence, StripChartStoresScaleAndCaption)
{
    MemoryPropertyBag bag;
    {
        scroller s;
        design(s);
        s.setSpeed(4);
        s.WriteProperties(bag);
    }
    EXPECT_EQ(keysOf(bag), QString("CharSet FontName FontSize caption key max min").split(' '));
    scroller s;
    s.ReadProperties(bag);
    EXPECT_EQ(s.Max(), 1234.56f);
    EXPECT_EQ(s.Min(), -0.125f);
    EXPECT_EQ(s.Caption(), "Water 2");
    EXPECT_EQ(s.speed(), 1);
    scroller d;
    d.ReadProperties(MemoryPropertyBag());
    EXPECT_EQ(d.Max(), 19);
    EXPECT_EQ(d.Min(), 9);
    EXPECT_EQ(d.Caption(), "Roller");
}

// Reading stops at the first character that cannot continue a number: " 12.5xyz" gives 12.5 and
// "-3,5" gives −3. "abc", "" and the overflowing "1e999" give 0, which the redraw turns into 1.
// Negative decs and CharSet are kept as stored.
TEST(Persistence, StoredTextsAreReadAsTheirLeadingNumber)
{
    const struct {
        const char *stored;
        float max;
    } cases[] = {{" 12.5xyz", 12.5f}, {"abc", 1},   {"", 1},
                 {"7e2", 700},        {"-3,5", -3}, {"1e999", 1}};
    for (const auto &c : cases) {
        MemoryPropertyBag bag;
        bag.setValue("max", c.stored);
        bag.setValue("decs", "-2");
        bag.setValue("CharSet", "204");
        termo t;
        t.ReadProperties(bag);
        // A text without a number reads as 0, which the redraw turns into 1.
        EXPECT_EQ(t.Max(), c.max) << c.stored;
        EXPECT_EQ(t.decs(), -2);
        EXPECT_EQ(t.charSet(), 204);
        t.setValue(1.5f);
        // With negative decs, 1.5 is shown with no decimals as "2".
        EXPECT_EQ(test::valueLabel(t)->text(), "2") << "negative decimals show none";
    }
}

using PersistenceUnderCommaLocale = kv::test::CommaLocaleTest;

// The fixture sets the comma locale around the test, so both writing and reading happen under it.
TEST_F(PersistenceUnderCommaLocale, NumbersRoundTripWithThePoint)
{
    termo stored;
    design(stored);
    MemoryPropertyBag bag;
    stored.WriteProperties(bag);
    EXPECT_EQ(bag.values().value("max"), "1234.56");
    EXPECT_EQ(bag.values().value("min"), "-0.125");
    termo loaded;
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.Max(), 1234.56f);
    EXPECT_EQ(loaded.Min(), -0.125f);
}

// Every control stores the family the operator chose, whichever way it came
// (the control's font, the widget's font, a stored design), and draws in the
// bundled family standing in for it.
TEST(Persistence, TheChosenFontFamilyIsStoredAndTheBundledOneDrawn)
{
    // Factories create a fresh control for each combination, so no case inherits font state from
    // another.
    const std::function<std::unique_ptr<GaugeBase>()> controls[] = {
        [] { return std::make_unique<gauge>(); }, [] { return std::make_unique<termo>(); },
        [] { return std::make_unique<number>(); }, [] { return std::make_unique<scroller>(); }};
    const struct {
        const char *how;
        std::function<void(GaugeBase &, const QString &family)> give;
    } ways[] = {
        {"Font", [](GaugeBase &c, const QString &f) { c.setFont(QFont(f)); }},
        {"widget font", [](GaugeBase &c, const QString &f) { c.QWidget::setFont(QFont(f)); }},
        {"stored design",
         [](GaugeBase &c, const QString &f) {
             MemoryPropertyBag bag;
             bag.write("FontName", f);
             c.ReadProperties(bag);
         }},
    };
    const struct {
        const char *chosen, *drawn;
    } families[] = {{"Arial", "Liberation Sans"}, {"DejaVu Serif", "DejaVu Serif"}};
    for (const auto &make : controls) {
        for (const auto &way : ways) {
            for (const auto &f : families) {
                const std::unique_ptr<GaugeBase> c = make();
                SCOPED_TRACE(testing::Message() << c->metaObject()->className() << " by " << way.how
                                                << ": " << f.chosen);
                way.give(*c, QString::fromLatin1(f.chosen));
                // font() reports the family actually drawn, which for Arial is Liberation Sans.
                // Font() and the stored FontName keep the family that was chosen.
                EXPECT_EQ(c->font().family(), f.drawn);
                EXPECT_EQ(c->Font().family(), f.chosen);
                MemoryPropertyBag bag;
                c->WriteProperties(bag);
                EXPECT_EQ(bag.read("FontName", ""), f.chosen);
                // A copy of the control (a new gauge box copies the first).
                const std::unique_ptr<GaugeBase> copy = make();
                // Copying goes through Font(), not font(), so the copy stores the chosen family
                // and still draws the bundled one.
                copy->setFont(c->Font());
                MemoryPropertyBag copied;
                copy->WriteProperties(copied);
                EXPECT_EQ(copied.read("FontName", ""), f.chosen);
                EXPECT_EQ(copy->font().family(), f.drawn);
            }
        }
    }
}
