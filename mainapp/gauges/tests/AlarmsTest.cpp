// The alarm table: loading its lines and switches, and every action of an
// evaluation pass at its limit, beyond it and back.
#include "mainapp/gauges/Alarms.h"

#include "mainapp/common/Settings.h"
#include "mainapp/common/SettingsStore.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace kv::gaugewin::test
{
namespace
{

using kv::common::kAppSettings;

class AlarmsTest : public kv::test::TempHomeTest
{
protected:
    // Each hook the alarms call adds one string to calls, so a pass can be compared as the list of
    // its calls in order.
    AlarmsTest()
    {
        alarms.hooks.SetRelay = [this](int bit, bool on) {
            calls << QStringLiteral("relay%1=%2").arg(bit).arg(on ? 1 : 0);
        };
        alarms.hooks.SendParam = [this](std::int16_t key, float v) {
            calls << QStringLiteral("param%1=%2").arg(key).arg(v);
        };
        alarms.hooks.RequestRecord = [this] { calls << QStringLiteral("D"); };
        alarms.hooks.BroadcastRelays = [this] { calls << QStringLiteral("broadcast"); };
        alarms.hooks.ShowWarning = [this] { calls << QStringLiteral("show"); };
        alarms.hooks.HideWarning = [this] { calls << QStringLiteral("hide"); };
    }
    void put(const QString &key, const QString &value)
    {
        store.write(kAppSettings, kAlarmsSection, key, value);
    }
    // A pass with channel `code` at `v` while streaming; the calls it made.
    QStringList pass(int code, float v, std::int16_t linkState = 4)
    {
        calls.clear();
        values[std::size_t(code)] = v;
        alarms.CheckAlarms(values, linkState);
        return calls;
    }

    kv::common::SettingsStore store;
    Alarms alarms;
    std::array<float, 256> values{};
    QStringList calls;
};

TEST_F(AlarmsTest, LoadReadsSwitchesAndLinesUntilTheFirstMissingOne)
{
    put("alarm_enabled", "1");
    // The leading space is tolerated: " 1" reads as 1.
    put("auto_clear", " 1");
    put("alarm1", "A,Exhaust,Higher,850.5,3-Fan 1 Relay ON,Lower,10,1-Ignition OFF,,");
    put("alarm2", ",,,,,,,,,"); // an empty channel: the entry stays empty
    // "abc" has no leading number, giving limit 0 (level off); "9-none" gives action 9; "1e2"
    // gives 100; "2.6" rounds to action 3.
    put("alarm3", "B,Water,Lower,abc,9-none,Higher,1e2,2.6,,");
    put("alarm5", "C,never read,Higher,1,0,Higher,2,0,,");
    // Loading clears entries it does not read: alarm4 is missing, so loading stops there and entry
    // 4's 'Z' is reset to 0.
    alarms.alarm_table[4].code = 'Z';
    alarms.LoadAlarms(store);

    EXPECT_EQ(alarms.alarm_enabled, 1);
    EXPECT_EQ(alarms.auto_clear, 1);
    EXPECT_EQ(alarms.no_warning, 0);
    const AlarmEntry &a = alarms.alarm_table[0];
    EXPECT_EQ(a.code, 'A');
    // "Higher" reads as direction 1 and "Lower" as -1.
    EXPECT_EQ(a.warn_dir, 1);
    EXPECT_FLOAT_EQ(a.warn_limit, 850.5f);
    EXPECT_EQ(a.warn_action, 3);
    EXPECT_EQ(a.alarm_dir, -1);
    EXPECT_FLOAT_EQ(a.alarm_limit, 10);
    EXPECT_EQ(a.alarm_action, 1);
    EXPECT_EQ(alarms.alarm_table[1].code, 0);
    const AlarmEntry &b = alarms.alarm_table[2];
    EXPECT_EQ(b.code, 'B');
    EXPECT_EQ(b.warn_dir, -1);
    EXPECT_FLOAT_EQ(b.warn_limit, 0) << "no leading number: the level is off";
    EXPECT_EQ(b.warn_action, 9);
    EXPECT_FLOAT_EQ(b.alarm_limit, 100);
    EXPECT_EQ(b.alarm_action, 3) << "rounded to the nearest integer";
    EXPECT_EQ(alarms.alarm_table[4].code, 0) << "after the gap nothing is loaded";
}

TEST(AlarmLineTest, ChannelKeysAreBytes)
{
    AlarmEntry e;
    // U+00E9 fits in a byte and becomes code 0xE9 (233).
    EXPECT_TRUE(ReadAlarmLine(QString(QChar(0xE9)) + ",x,Lower,1,0,Lower,0,0,,", e));
    EXPECT_EQ(e.code, 0xE9) << "a high byte is a channel code, not a negative number";
    // U+0100 does not fit in a byte, so the line is rejected and the code left at 0.
    EXPECT_FALSE(ReadAlarmLine(QString(QChar(0x100)) + ",x,Lower,1,0,Lower,0,0,,", e));
    EXPECT_EQ(e.code, 0);
}

TEST_F(AlarmsTest, DisabledPassDoesNothing)
{
    alarms.alarm_table[0] = {'A', 1, 10, 3, 0, 1, 20, 4, 0};
    // alarm_enabled stays 0, so even a non-streaming link state requests no record.
    EXPECT_TRUE(pass('A', 50, 0).isEmpty());
    EXPECT_EQ(alarms.alarm_table[0].warn_state, 0);
}

TEST_F(AlarmsTest, RecordIsAskedOnlyWhileTheControllerDoesNotStream)
{
    alarms.alarm_enabled = 1;
    // With an empty table, a pass only requests a record ("D") in states 0 to 3.
    for (std::int16_t state : {0, 1, 2, 3})
        EXPECT_EQ(pass('A', 0, state), QStringList{"D"}) << state;
    EXPECT_TRUE(pass('A', 0, 4).isEmpty());
}

struct ActionCase {
    std::int16_t action;
    QStringList on;  // calls when the alarm level trips
    QStringList off; // calls when it clears
};

class AlarmActions : public AlarmsTest, public ::testing::WithParamInterface<ActionCase>
{
};

TEST_P(AlarmActions, FireAtTheLimitAndClearBelowIt)
{
    const ActionCase &c = GetParam();
    alarms.alarm_enabled = 1;
    alarms.alarm_table[0] = {'T', 0, 0, 0, 0, 1, 100, c.action, 0};
    EXPECT_TRUE(pass('T', 100).isEmpty()) << "a value equal to the limit does not trip";
    // A change of state counts as an action run, whatever the action does.
    EXPECT_EQ(pass('T', 100.5f), QStringList(c.on) << "broadcast"
                                                   << "show");
    EXPECT_EQ(alarms.alarm_table[0].alarm_state, -1);
    EXPECT_EQ(pass('T', 120), QStringList{"show"}) << "no action while the state holds";
    // At 99 the level clears without auto_clear. The release calls come, then a broadcast, but no
    // hide.
    EXPECT_EQ(pass('T', 99), QStringList(c.off) << "broadcast");
    EXPECT_EQ(alarms.alarm_table[0].alarm_state, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryAction, AlarmActions,
                         ::testing::Values(ActionCase{0, {}, {}},
                                           ActionCase{1, {"relay7=0"}, {"relay7=0"}},
                                           ActionCase{2, {"param212=0"}, {"param212=0"}},
                                           ActionCase{3, {"relay5=1"}, {"relay5=0"}},
                                           ActionCase{4, {"relay4=1"}, {"relay4=0"}},
                                           ActionCase{5, {"relay3=1"}, {"relay3=0"}},
                                           ActionCase{6, {"relay2=1"}, {"relay2=0"}},
                                           ActionCase{7, {"relay1=1"}, {"relay1=0"}},
                                           ActionCase{8, {"relay0=1"}, {"relay0=0"}},
                                           ActionCase{9, {}, {}}));

TEST_F(AlarmsTest, WarningLatchesUntilClearedWithoutAutoClear)
{
    alarms.alarm_enabled = 1;
    alarms.alarm_table[0] = {'W', -1, 5, 3, 0, 0, 0, 0, 0};
    EXPECT_EQ(pass('W', 4), QStringList({"relay5=1", "broadcast", "show"}));
    // Without auto_clear a tripped warning stays at -1 after the value recovers, and that pass
    // calls nothing, not even show.
    EXPECT_TRUE(pass('W', 6).isEmpty()) << "latched: no action, the window stays as it is";
    EXPECT_EQ(alarms.alarm_table[0].warn_state, -1);
    alarms.ClearWarnings();
    // ClearWarnings resets the state without any call, so the next pass past the limit trips anew.
    EXPECT_TRUE(pass('W', 6).isEmpty()) << "Clear runs no action";
    EXPECT_EQ(pass('W', 4), QStringList({"relay5=1", "broadcast", "show"}));
}

TEST_F(AlarmsTest, AutoClearFollowsTheConditionAndHidesWhenNothingTrips)
{
    alarms.alarm_enabled = 1;
    alarms.auto_clear = 1;
    alarms.alarm_table[0] = {'W', 1, 5, 4, 0, 0, 0, 0, 0};
    EXPECT_EQ(pass('W', 6), QStringList({"relay4=1", "broadcast", "show"}));
    EXPECT_EQ(pass('W', 6), QStringList{"show"});
    // 5 equals the limit, which is not beyond it, so with auto_clear the warning releases relay 4
    // and hides the window.
    EXPECT_EQ(pass('W', 5), QStringList({"relay4=0", "broadcast", "hide"}));
    EXPECT_EQ(pass('W', 1), QStringList{"hide"});
}

TEST_F(AlarmsTest, NoWarningRunsTheActionButShowsOnlyAlarms)
{
    alarms.alarm_enabled = 1;
    alarms.no_warning = 1;
    alarms.alarm_table[0] = {'W', 1, 5, 8, 0, 1, 10, 7, 0};
    // no_warning still runs the warning's action, but only a tripped alarm level shows the window.
    EXPECT_EQ(pass('W', 6), QStringList({"relay0=1", "broadcast"}));
    EXPECT_EQ(pass('W', 11), QStringList({"relay1=1", "broadcast", "show"}));
}

TEST_F(AlarmsTest, BothLevelsInOnePassRunWarningFirst)
{
    alarms.alarm_enabled = 1;
    alarms.alarm_table[0] = {'W', 1, 5, 3, 0, 1, 10, 4, 0};
    // When both levels trip in one pass, the warning's relay comes before the alarm's, and the
    // pass ends with a single broadcast and show.
    EXPECT_EQ(pass('W', 11), QStringList({"relay5=1", "relay4=1", "broadcast", "show"}));
}

TEST_F(AlarmsTest, EntriesAfterTheFirstEmptyOneAreNotEvaluated)
{
    alarms.alarm_enabled = 1;
    alarms.alarm_table[1] = {'W', 1, 5, 3, 0, 0, 0, 0, 0};
    // Entry 0 is empty, so evaluation stops before entry 1.
    EXPECT_TRUE(pass('W', 50).isEmpty());
}

} // namespace
} // namespace kv::gaugewin::test
