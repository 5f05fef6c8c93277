// The second before the start, read through the whole program against the
// bench simulator whose analog inputs send the count of their values: each
// input's last value before the press ends it, and an input slower than the
// rows repeats its first value where it had none, never zeros.
#include "BenchRun.h"
#include "HeldThread.h"

#include "chartcontrol/link/LinkReader.h"
#include "chartcontrol/model/ChartTest.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/postrun/frmExport.h"

#include <QFile>
#include <QPushButton>

#include <cmath>
#include <map>
#include <vector>

namespace kv::run::test
{
namespace
{

constexpr std::uint8_t kAnalog1 = 'J';
constexpr std::uint8_t kLambda = 'K';
constexpr std::uint8_t kAnalog6 = 'O';

class PreTrigger : public BenchRun
{
protected:
    // Connected to a model-5 controller on firmware 4 whose analog inputs
    // count their values, each input at the rate given (Hz), 0-5 V.
    void start(const std::map<std::uint8_t, int> &rates)
    {
        kv::benchsim::Config config;
        config.model = 5;
        config.firmware = 4;
        config.switches.countingInputs = true;
        begin(config);
        for (const auto &[key, hz] : rates) {
            const auto f = std::uint8_t(hz / 10);
            const std::uint8_t frame[] = {'F', key, 0, f, std::uint8_t('F' ^ key ^ f)};
            sim->sim().receive(frame, sizeof frame);
        }
        app().cfg.popup_message = 0;
        app().cfg.keep_gauges = 0;
        const kv::devicelink::DeviceLinkState &s = program.link.state;
        ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    }
    // The samples input `key` recorded in the last test.
    std::vector<float> recorded(std::uint8_t key, int hz)
    {
        kv::chart::KVView38 &chart = *app().chart;
        chart.setTestsel(0);
        const std::int16_t ch = chart.FindCh(key);
        std::vector<float> samples;
        if (ch >= 0) {
            const kv::chart::ChannelRecord &record = *chart.model().ResolveTest().channelAt(ch);
            EXPECT_EQ(record.freq(), hz);
            for (int k = 0; k < record.count(); ++k)
                samples.push_back(record.RawAt(k));
        }
        chart.setTestsel(-1);
        EXPECT_GE(ch, 0) << "input " << key << " is recorded";
        return samples;
    }
    // What input `key` reads when it sends `count`.
    float reading(std::uint8_t key, long count)
    {
        kv::chart::KVView38 &chart = *app().chart;
        const std::int16_t live = chart.FindGch(key);
        EXPECT_GE(live, 0);
        return chart.Evaluate(live, float(count) * chart.gch(live, kv::chart::chfactor).toFloat());
    }
    // A test recorded for a second, with the engine at full throttle; the
    // values each input in `rates` had sent when it started.
    std::map<std::uint8_t, long> recordASecond(const std::map<std::uint8_t, int> &rates)
    {
        kv::devicelink::DeviceLinkState &s = program.link.state;
        press();
        EXPECT_TRUE(run(2000, [&] { return sim->sim().streaming(); }));
        kv::benchsim::runConsoleLine("run", sim->sim());
        run(1500);
        std::map<std::uint8_t, long> before;
        for (const auto &[key, hz] : rates)
            before[key] = sim->sim().analogSent(char(key));
        press();
        EXPECT_TRUE(s.run.test_running);
        run(1000);
        press();
        EXPECT_TRUE(run(3000, [&] { return !s.run.test_running; }));
        kv::benchsim::runConsoleLine("lift", sim->sim());
        return before;
    }
};

// The controller sends a record's analog values before its roller frame,
// and the rows come from the roller's periods, so the last values before
// the press may stand ahead of the newest row. Each input's second before
// the start holds its last values up to the press, one a row: the 50 Hz
// input every value, the 300 and 600 Hz inputs the last value of each
// record (the live ring holds one a row); the run begins with the first
// value sent after the press.
TEST_F(PreTrigger, EachInputsSecondBeforeTheStartEndsAtThePress)
{
    const std::map<std::uint8_t, int> rates = {{kAnalog1, 50}, {kLambda, 300}, {kAnalog6, 600}};
    ASSERT_NO_FATAL_FAILURE(start(rates));
    for (int test = 0; test < 3; ++test) {
        SCOPED_TRACE(test);
        const std::map<std::uint8_t, long> before = recordASecond(rates);
        for (const auto &[key, hz] : rates) {
            SCOPED_TRACE(testing::Message() << "input " << key << " at " << hz << " Hz");
            const std::vector<float> samples = recorded(key, hz);
            const int perRow = hz / 50;
            const int pre = 50 * perRow;
            ASSERT_GT(int(samples.size()), pre);
            const long last = before.at(key);
            std::vector<float> expected, got(samples.begin(), samples.begin() + pre + 1);
            for (int k = 0; k < pre; ++k)
                expected.push_back(reading(key, last - perRow * (49 - k / perRow)));
            expected.push_back(reading(key, last + 1));
            EXPECT_EQ(got, expected);
        }
    }
}

// Arm and start pressed 1.5 s apart while the whole program is held: the
// controller streams only after the arming, so the ring holds no row at the
// start. The 10 Hz input sends one value every fifth record: its second
// before the start repeats its first value after the start, never zeros.
TEST_F(PreTrigger, ALowRateInputArmedAndStartedInOneHoldHoldsNoZero)
{
    const std::map<std::uint8_t, int> rates = {{kAnalog6, 10}};
    ASSERT_NO_FATAL_FAILURE(start(rates));
    kv::devicelink::DeviceLinkState &s = program.link.state;
    {
        kv::test::HeldThread reader(kv::chart::LinkReader::kThreadName);
        ASSERT_TRUE(reader.held());
        for (int i = 0; i < 2; ++i) {
            sim->sim().pressStartButton();
            for (int t = 0; t < 1500; t += kTickMs) {
                clock.advance(kTickMs);
                sim->step(kTickMs);
            }
        }
        reader.outlast(kv::chart::LinkReader::kHeldMs);
    }
    awaitWaitingBytes();
    ASSERT_TRUE(run(1000, [&] { return s.run.test_running; })) << "the start press started";
    run(1000);
    press();
    ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
    const std::vector<float> samples = recorded(kAnalog6, 10);
    ASSERT_GT(samples.size(), 10u);
    EXPECT_GT(samples[10], 0.0f);
    EXPECT_EQ(std::vector<float>(samples.begin(), samples.begin() + 10),
              std::vector<float>(10, samples[10]));
}

// An input the controller's list holds, switched off at the controller
// before the arming and on again 2 s after the start, has no value before
// its first value after that: neither in the second before the start nor
// in the run's rows up to it, never 0; from it on it holds what it sent.
TEST_F(PreTrigger, AnInputSwitchedOnMidRunHasNoValueBeforeItsFirstValue)
{
    ASSERT_NO_FATAL_FAILURE(start({{kAnalog6, 10}, {kLambda, 50}}));
    const auto switchLambda = [&](std::uint8_t tens) {
        const std::uint8_t frame[] = {'F', kLambda, 0, tens, std::uint8_t('F' ^ kLambda ^ tens)};
        sim->sim().receive(frame, sizeof frame);
    };
    switchLambda(0);
    kv::devicelink::DeviceLinkState &s = program.link.state;
    press();
    ASSERT_TRUE(run(2000, [&] { return sim->sim().streaming(); }));
    kv::benchsim::runConsoleLine("run", sim->sim());
    run(1500);
    press();
    ASSERT_TRUE(s.run.test_running);
    run(2000);
    const long sent = sim->sim().analogSent(char(kLambda));
    switchLambda(5);
    run(1000);
    press();
    ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
    kv::benchsim::runConsoleLine("lift", sim->sim());
    ASSERT_GT(sim->sim().analogSent(char(kLambda)), sent);

    const std::vector<float> samples = recorded(kLambda, 50);
    std::size_t first = 0;
    while (first < samples.size() && std::isnan(samples[first]))
        ++first;
    EXPECT_GE(first, 145u) << "its first value, about 2 s after the start";
    ASSERT_LT(first, samples.size());
    EXPECT_FLOAT_EQ(samples[first], reading(kLambda, sent + 1));
    for (std::size_t k = first; k < samples.size(); ++k)
        ASSERT_TRUE(std::isfinite(samples[k]) && samples[k] > 0) << "sample " << k;

    // File › Export Data: its cells are empty up to its first value.
    const QString raw = QString::fromStdString(home.root()) + "/raw.csv";
    program.dialogs.setHandler([&](const kv::common::Dialogs::Request &r) {
        kv::common::Dialogs::Reply reply;
        reply.accepted = r.kind == kv::common::Dialogs::Kind::SaveFile;
        reply.paths = {raw};
        return reply;
    });
    const QStringList lines = exportedRawLines(raw);
    ASSERT_FALSE(lines.isEmpty());
    // The title row follows the header's last blank line.
    const qsizetype title = lines.lastIndexOf(QString()) + 1;
    ASSERT_GT(title, 0);
    kv::chart::KVView38 &chart = *app().chart;
    chart.setTestsel(0);
    const qsizetype column =
        lines[title].split(';').indexOf(chart.Info(chart.FindCh(kLambda), kv::chart::chname));
    ASSERT_GT(column, 0) << lines[title].toStdString();
    ASSERT_GT(lines.size(), title + qsizetype(first) + 2);
    for (qsizetype row = 0; row <= qsizetype(first); ++row) {
        const QStringList cells = lines[title + 1 + row].split(';');
        ASSERT_GT(cells.size(), column) << "row " << row;
        EXPECT_EQ(cells[column].trimmed().isEmpty(), row < qsizetype(first))
            << "row " << row << ": " << lines[title + 1 + row].toStdString();
    }
}

} // namespace
} // namespace kv::run::test
