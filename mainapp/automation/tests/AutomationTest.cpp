// The stop request that every stop of a run goes through.
#include "mainapp/automation/Automation.h"

#include "mainapp/common/App.h"
#include "mainapp/devicelink/DeviceLink.h"

#include "TempHome.h"

#include <gtest/gtest.h>

namespace kv::automation::test
{
namespace
{

// The fixture counts EnableStopTimer calls instead of starting a real timer.
class AutomationTest : public kv::test::TempHomeTest
{
protected:
    AutomationTest()
    {
        automation.hooks.EnableStopTimer = [this] { ++timerStarts; };
    }

    kv::common::App app{QString::fromStdString(home.configDir())};
    kv::devicelink::DeviceLink link{app};
    Automation automation{app, link};
    int timerStarts = 0;
};

TEST_F(AutomationTest, StopRequestCountsPostSamplesAtLeastOneAndStartsTheTimer)
{
    struct Case {
        int post_count;
        int left;
    };
    // post_count is copied to post_count_left, but any value below 1 becomes 1: 10 stays 10, while
    // 0 and -5 give 1. Each request starts the timer once.
    for (const Case c : {Case{10, 10}, Case{1, 1}, Case{0, 1}, Case{-5, 1}}) {
        link.state.run.test_running = true;
        link.state.run.post_count_left = 0;
        app.cfg.post_count = static_cast<std::int16_t>(c.post_count);
        const int before = timerStarts;
        automation.SeqRequestStop();
        EXPECT_EQ(link.state.run.post_count_left, c.left) << c.post_count;
        EXPECT_EQ(timerStarts, before + 1);
    }
}

// With no test running, the request changes nothing. seq_running() only mirrors
// link.state.windows.seq_running.
TEST_F(AutomationTest, StopRequestWithoutARunningTestDoesNothing)
{
    link.state.run.test_running = false;
    automation.SeqRequestStop();
    EXPECT_EQ(link.state.run.post_count_left, 0);
    EXPECT_EQ(timerStarts, 0);
    EXPECT_FALSE(automation.seq_running());
    link.state.windows.seq_running = true;
    EXPECT_TRUE(automation.seq_running());
}

} // namespace
} // namespace kv::automation::test
