/*
 * Tests the usage log and its counters. OpenUsageLog writes a header to zr.log in the state
 * directory and loads the test count and hour counter from the zr_common store. LogLine and
 * CountTest add to the log and the count, HourMeterTick counts seconds of use, and CloseUsageLog
 * writes the end line and saves. The fixture fixes wallClock so every line's time is known.
 */
#include "mainapp/common/UsageLog.h"
#include "AppFixture.h"
#include "mainapp/common/NumberText.h"
#include "platform/MonoClock.h"

#include <QDir>
#include <QLocale>

using namespace kv::common;
using kv::common::test::AppTest;

namespace
{

class UsageLogTest : public AppTest
{
protected:
    UsageLogTest()
    {
        // A fixed clock makes every logged time 14:05:07.
        app.wallClock = [] { return QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7)); };
    }
    QString logText() const
    {
        QString text;
        readTextFile(QString::fromStdString(home.stateDir()) + "/zr.log", text);
        return text;
    }
    QString date() const
    {
        // The header's date uses the system locale's short format, so the expected text is built
        // the same way.
        return QLocale::system().toString(QDate(2024, 3, 9), QLocale::ShortFormat);
    }
};

} // namespace

TEST_F(UsageLogTest, FirstRunAndOneTest)
{
    OpenUsageLog(app);
    LogLine(app, 1, "#" + QString::number(app.usage.number_of_tests) + " Start_test: TEST_001");
    CountTest(app);
    CloseUsageLog(app);
    // Each line starts with a three-digit level (0 for the header, the level given to LogLine, 3
    // at close) and the time; a new log opens with a separator.
    EXPECT_EQ(logText(), "\r\n\r\n-----------------------------\r\n\r\n"
                         "000 14:05:07: " +
                             date() +
                             " # Korvalint Start Ver: 14-DEC-2015/3.8.28.5\r\n"
                             "000 14:05:07: Number of tests: 0\r\n"
                             "000 14:05:07: Run time (hours): 0.00\r\n"
                             "000 14:05:07: \r\n"
                             "001 14:05:07: #0 Start_test: TEST_001\r\n"
                             "003 14:05:07: Korvalint End\r\n");
    EXPECT_EQ(app.store.read("zr_common", "log", "number_of_tests"), "1");
    // The hour counter is stored with a leading space, as " 0".
    EXPECT_EQ(app.store.read("zr_common", "log", "hour_counter"), " 0");
}

TEST_F(UsageLogTest, HourMeterSavesEverySixtyTicksAndAtExit)
{
    app.store.write("zr_common", "log", "hour_counter", " 2");
    app.store.write("zr_common", "log", "number_of_tests", "41");
    OpenUsageLog(app);
    EXPECT_TRUE(logText().contains("Number of tests: 41\r\n"));
    EXPECT_TRUE(logText().contains("Run time (hours): 2.00\r\n"));
    // Fifty-nine ticks do not save. The sixtieth saves the hours plus 60 seconds, and closing
    // saves the one tick after it.
    for (int i = 0; i < 59; ++i)
        HourMeterTick(app);
    EXPECT_EQ(app.store.read("zr_common", "log", "hour_counter"), " 2");
    HourMeterTick(app);
    EXPECT_EQ(app.store.read("zr_common", "log", "hour_counter"), paddedSingle(2 + 60 / 3600.0f));
    HourMeterTick(app);
    CloseUsageLog(app);
    EXPECT_EQ(app.store.read("zr_common", "log", "hour_counter"), paddedSingle(2 + 61 / 3600.0f));
}

TEST_F(UsageLogTest, HourMeterCountsTicksNotClockTime)
{
    // Each tick stands for one second of roller motion as the samples tell
    // it; time without ticks (roller at rest) is not counted.
    kv::platform::TestClock clock;
    OpenUsageLog(app);
    clock.advance(3600 * 1000);
    // An hour of clock time without ticks adds nothing.
    EXPECT_EQ(app.usage.hour_seconds, 0);
    for (int i = 0; i < 90; ++i)
        HourMeterTick(app);
    EXPECT_EQ(app.usage.hour_seconds, 90);
}

TEST_F(UsageLogTest, HourMeterKeepsCountingOnALongLife)
{
    // A second added to a single-precision hour count is rounded to 1.76 s
    // past 4096 h and lost entirely past 8192 h.
    app.store.write("zr_common", "log", "hour_counter", " 9000");
    OpenUsageLog(app);
    // Starting at 9000 hours, 3600 ticks must add exactly one hour, which the integer hour_seconds
    // keeps.
    for (int i = 0; i < 3600; ++i)
        HourMeterTick(app);
    EXPECT_EQ(app.usage.hour_seconds, 9001LL * 3600);
    EXPECT_EQ(app.store.read("zr_common", "log", "hour_counter"), " 9001");
}

TEST_F(UsageLogTest, CountersOutsideTheirRangeAreClampedAndStop)
{
    // Stored counts out of range are clamped: too many tests or hours become the largest values
    // and stop growing. A negative test count still goes up by one, and negative hours restart
    // from zero, giving 60 after 60 ticks.
    const struct {
        const char *tests, *hours;
        std::int32_t testsAfter;
        std::int64_t secondsAfter;
    } cases[] = {{"99999999999", "1e999", INT32_MAX, INT64_MAX},
                 {"2147483647", "1e30", INT32_MAX, INT64_MAX},
                 {"-5", "-1e999", -4, 60}};
    for (const auto &c : cases) {
        app.store.write("zr_common", "log", "number_of_tests", c.tests);
        app.store.write("zr_common", "log", "hour_counter", c.hours);
        OpenUsageLog(app);
        CountTest(app);
        for (int i = 0; i < 60; ++i)
            HourMeterTick(app);
        EXPECT_EQ(app.usage.number_of_tests, c.testsAfter) << c.tests;
        EXPECT_EQ(app.usage.hour_seconds, c.secondsAfter) << c.hours;
        CloseUsageLog(app);
    }
}

TEST_F(UsageLogTest, ResetOfTheConfigurationKeepsTheCounters)
{
    OpenUsageLog(app);
    CountTest(app);
    // Removing the kv1_38 configuration must leave zr_common's test count in place.
    app.store.write("kv1_38", "main", "x", "1");
    app.store.remove("kv1_38");
    EXPECT_EQ(app.store.read("zr_common", "log", "number_of_tests"), "1");
}

TEST_F(UsageLogTest, LogThatCannotBeOpenedIsReportedAndCountingGoesOn)
{
    // A directory at the log's path makes opening fail; one warning is raised and the test count
    // is still saved.
    QDir().mkpath(QString::fromStdString(home.stateDir()) + "/zr.log");
    OpenUsageLog(app);
    EXPECT_EQ(warnings.size(), 1);
    LogLine(app, 1, "ignored");
    CountTest(app);
    CloseUsageLog(app);
    EXPECT_EQ(app.store.read("zr_common", "log", "number_of_tests"), "1");
}
