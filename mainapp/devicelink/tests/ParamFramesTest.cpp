// Parameter frames from the controller: comparison, resend, history and the
// configuration log.
#include "DeviceLinkFixture.h"

#include "mainapp/common/FileText.h"

#include "chartcontrol/link/LinkTypes.h"

#include <algorithm>
#include <map>
#include <string>

namespace kv::devicelink::test
{
namespace
{

using namespace kv::chart;

class ParamFrames : public DeviceLinkTest
{
protected:
    ParamFrames()
    {
        openPort();
        logPath = QString::fromStdString(home.stateDir()) + "/config.log";
        app.config_log.open(logPath);
        app.wallClock = [this] { return now; };
        link.state.windows.frmConnecting_open = true;
        link.hooks.ConnectingUpdate = [this](int item, const QString &text) {
            progress.push_back(std::to_string(item) + " " + text.toStdString());
        };
    }

    // The program's copy: every key absent, then `values`.
    void setCopy(const std::map<int, float> &values)
    {
        for (std::int16_t key = CTRL_MIN_KEY; key <= CTRL_MAX_KEY; ++key)
            link.SetParamLocal(key, -999999);
        for (const auto &[key, value] : values)
            link.SetParamLocal(static_cast<std::int16_t>(key), value);
    }

    // A parameter frame of raw values, with a right check byte unless told.
    void frame(const std::map<int, int> &raws, int checkFlip = 0)
    {
        std::vector<int> bytes = {254};
        for (const auto &[key, raw] : raws) {
            bytes.push_back(key);
            bytes.push_back(raw & 0xFF);
            bytes.push_back((raw >> 8) & 0xFF);
        }
        bytes.push_back(255);
        int x = 0;
        for (int b : bytes)
            x ^= b;
        bytes.push_back(x ^ checkFlip);
        for (int b : bytes)
            feed({b});
    }

    QStringList log()
    {
        QString text;
        kv::common::readTextFile(logPath, text);
        return text.split("\r\n");
    }

    QString history(int n)
    {
        return app.store.read("kv1_38", "config", "cfg" + QString::number(n));
    }

    float stored(int key)
    {
        return chart.ReadConfig(CFG_CURR_VALUE, static_cast<std::int16_t>(key));
    }

    QString logPath;
    QDateTime now{QDate(2026, 12, 12), QTime(10, 31, 7)};
    std::vector<std::string> progress;
    const std::map<int, float> copy{{192, 4711}, {206, 110}, {218, 40000}};
    const std::map<int, int> equalFrame{{192, 4711}, {206, 110}, {218, 40000}};
};

TEST_F(ParamFrames, AnEqualFrameIsAccepted)
{
    setCopy(copy);
    frame(equalFrame);
    const QStringList lines = log();
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"12/12/2026    10:31:07", "START FRAME", "",
                                            "C0( 4711), CE( 110), DA( 40000), "}));
    EXPECT_TRUE(lines.contains("KVx and PC config ARE EQUAL"));
    EXPECT_TRUE(lines.contains("Accept Frame. (CFG_ID = 4711)"));
    EXPECT_TRUE(lines.contains(QString(26, '-')));
    EXPECT_EQ(link.state.params.config_answered, -1);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(history(0), "12/12/2026 10:31:07|C0| 4711|CE| 110|DA| 40000|FD| 0|");
    EXPECT_EQ(stored(CTRL_KP), -1000000) << "keys missing from the frame become absent";
}

// The controller sent its frame at once; the program read half of it, was
// held 0.6 s, and read the rest. The bytes' arrivals hold no pause: one
// frame, no failed check, no noise.
TEST_F(ParamFrames, AFrameReadAcrossAStallOfTheProgramIsOneFrame)
{
    app.cfg.device_model = 5;
    app.cfg.frame_checksum = 1;
    setCopy(copy);
    std::vector<std::uint8_t> bytes = {254};
    for (const auto &[key, raw] : equalFrame)
        bytes.insert(bytes.end(), {std::uint8_t(key), std::uint8_t(raw), std::uint8_t(raw >> 8)});
    bytes.push_back(255);
    std::uint8_t x = 0;
    for (const std::uint8_t b : bytes)
        x ^= b;
    bytes.push_back(x);
    pty.send(bytes);
    ASSERT_TRUE(
        kv::test::waitUntil([&] { return chart.link().BytesWaiting() == bytes.size(); }, 100));
    const auto take = [&](std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const int b = chart.PortInput();
            ASSERT_GE(b, 0);
            link.deliver(std::uint8_t(b), chart.link().InputArrival());
        }
    };
    take(5);
    clock.advance(600);
    take(bytes.size() - 5);
    EXPECT_TRUE(log().contains("Accept Frame. (CFG_ID = 4711)"));
    EXPECT_EQ(link.decoder.shared.count_k, 0);
    EXPECT_FALSE(link.decoder.noisy());
}

TEST_F(ParamFrames, ADifferingFrameIsAnsweredAndAskedAgain)
{
    setCopy({{192, 4711}, {206, 120}, {218, 40001.5f}});
    frame(equalFrame);
    const QStringList lines = log();
    EXPECT_TRUE(lines.contains("Compare: CE 'Teeth'\t120 != 110\t10\t2"));
    EXPECT_EQ(lines.filter("Compare:").size(), 1);
    EXPECT_TRUE(lines.contains("KVx DOES NOT MATCH PC config!"));
    EXPECT_TRUE(lines.contains("PC sends config"));
    EXPECT_EQ(lines.filter(">Resend: ").size(), 2);
    finishResend();
    // Resent: every compared key off by more than its accuracy, as its
    // nearest whole count (40001.5 goes out as 40002, halves to even).
    EXPECT_EQ(sent(), (std::vector<std::string>{"206=120", "218=40002", "&"}));
    EXPECT_EQ(link.state.params.config_tries, 1);
    EXPECT_EQ(stored(206), 120) << "the program's copy stays";
    EXPECT_EQ(link.state.params.config_answered, 0);
}

TEST_F(ParamFrames, ResentKeysKeepTheirSpacingWithoutHoldingTheThread)
{
    // What goes out when the frame is handled, then after each further
    // step of the test clock: 10 ms between keys on models up to 4, and
    // the new request 250 ms after the last pause.
    struct Step {
        int advanceMs;
        std::vector<std::string> sent;
    };
    const std::vector<std::pair<int, std::vector<Step>>> cases = {
        {4, {{0, {"206=120"}}, {9, {}}, {1, {"218=40002"}}, {259, {}}, {1, {"&"}}}},
        {5, {{0, {"206=120", "218=40002"}}, {249, {}}, {1, {"&"}}}},
    };
    for (const auto &[model, steps] : cases) {
        app.cfg.device_model = static_cast<std::int16_t>(model);
        setCopy({{192, 4711}, {206, 120}, {218, 40002}});
        frame(equalFrame);
        for (const Step &step : steps) {
            clock.advance(step.advanceMs);
            link.resendSteps.poll();
            EXPECT_EQ(sent(), step.sent) << "model " << model << ", +" << step.advanceMs;
        }
        EXPECT_FALSE(link.resendSteps.busy());
    }
}

TEST_F(ParamFrames, AResendSendsTheCopyAsItIsWhenItsTurnComes)
{
    app.cfg.device_model = 4;
    setCopy({{192, 4711}, {206, 120}, {218, 40002}});
    frame(equalFrame);
    EXPECT_EQ(sent(), std::vector<std::string>{"206=120"});
    link.SetParamLocal(218, -999999); // gone before its turn: not sent
    finishResend();
    EXPECT_EQ(sent(), std::vector<std::string>{"&"});
}

TEST_F(ParamFrames, ResendLineLayout)
{
    setCopy({{192, 4711}, {206, 120}, {218, 40000}});
    frame(equalFrame);
    const QStringList resend = log().filter(">Resend: ");
    ASSERT_EQ(resend.size(), 1);
    // Name cut or padded to 25, values to 9; difference and accuracy at the
    // next 14-character print zones.
    const std::string head = ">Resend: CE\tTeeth" + std::string(20, ' ') + "\t 110     \t 120     ";
    ASSERT_EQ(head.size(), 57u);
    EXPECT_EQ(resend[0].toStdString(),
              head + std::string(13, ' ') + "-10 " + std::string(10, ' ') + " 1");
}

TEST_F(ParamFrames, FirmwareThreeOnlyResends)
{
    app.cfg.firmware_ver = 3;
    setCopy({{192, 4711}, {206, 120}, {218, 40000}});
    frame(equalFrame);
    finishResend();
    EXPECT_EQ(sent(), std::vector<std::string>{"206=120"});
}

TEST_F(ParamFrames, AtMostThreeRequestsPerConnection)
{
    setCopy({{192, 4711}, {206, 120}, {218, 40000}});
    for (int i = 0; i < 4; ++i)
        frame(equalFrame);
    finishResend();
    const std::vector<std::string> out = sent();
    EXPECT_EQ(std::count(out.begin(), out.end(), "&"), 3);
    EXPECT_EQ(progress.back(), "8 MAX TRIES exceeded!");
}

TEST_F(ParamFrames, AVoidConfigurationGetsANewId)
{
    setCopy({{192, 4711}, {206, 110}, {218, 40000}});
    frame({{192, 0}, {206, 110}, {218, 40000}});
    const QStringList lines = log();
    EXPECT_TRUE(lines.contains("KVx: BAD CONTENTS!"));
    const QStringList ids = lines.filter("New ID: ");
    ASSERT_EQ(ids.size(), 1);
    const int id = ids[0].mid(8).toInt();
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 10000);
    EXPECT_EQ(history(0), "") << "no history entry";
    finishResend();
    EXPECT_EQ(sent(), (std::vector<std::string>{"192=" + std::to_string(id), "&"}));
}

TEST_F(ParamFrames, KeysAboveTheModelAreNeverComparedNorResent)
{
    app.cfg.device_model = 4;
    setCopy({{192, 4711}, {206, 110}, {218, 40000}, {230, 1}});
    frame({{192, 4711}, {206, 110}, {218, 40000}, {230, 4}});
    EXPECT_TRUE(log().contains("Accept Frame. (CFG_ID = 4711)"));
    EXPECT_TRUE(sent().empty());
}

TEST_F(ParamFrames, TheEleventhGoodFramePushesOutTheFirst)
{
    setCopy(copy);
    for (int i = 0; i < 11; ++i) {
        now = now.addSecs(1);
        frame(equalFrame);
    }
    EXPECT_TRUE(history(9).startsWith("12/12/2026 10:31:09|")) << history(9).toStdString();
    EXPECT_TRUE(history(0).startsWith("12/12/2026 10:31:18|"));
}

TEST_F(ParamFrames, AFreshCopyTakesTheControllersFrame)
{
    // A program that never held a configuration has a copy of zeros.
    for (std::int16_t key = CTRL_MIN_KEY; key <= CTRL_MAX_KEY; ++key)
        link.SetParamLocal(key, 0);
    frame(equalFrame);
    EXPECT_EQ(stored(206), 110);
    EXPECT_EQ(stored(218), 40000);
    EXPECT_TRUE(log().contains("Accept Frame. (CFG_ID = 4711)"));
    EXPECT_TRUE(sent().empty()) << "the controller is not overwritten with zeros";
}

TEST_F(ParamFrames, AnAbsentKeyTakesTheControllersValue)
{
    setCopy({{192, 4711}, {218, 40000}});
    frame(equalFrame);
    EXPECT_EQ(stored(206), 110);
    EXPECT_TRUE(sent().empty());
}

TEST_F(ParamFrames, BadFramesAreAskedAgainAtMostThreeTimesInARow)
{
    setCopy(copy);
    for (int i = 0; i < 4; ++i)
        frame(equalFrame, 1);
    const std::vector<std::string> out = sent();
    EXPECT_EQ(std::count(out.begin(), out.end(), "&"), 3);
    EXPECT_EQ(link.decoder.shared.count_k, 4);
    EXPECT_EQ(log().filter("Frame BAD! ").size(), 4);
    EXPECT_EQ(link.state.params.config_answered, -1);
    frame(equalFrame);
    frame(equalFrame, 1);
    EXPECT_EQ(sent(), std::vector<std::string>{"&"}) << "a good frame starts the count again";
}

TEST_F(ParamFrames, SingleReportsReplaceTheCopy)
{
    setCopy(copy);
    std::vector<std::string> shown;
    struct Window : ParamWindow {
        std::vector<std::string> *out;
        void Update(std::int16_t &key, float &value) override
        {
            out->push_back(std::to_string(key) + "=" + QString::number(value).toStdString());
        }
    } window;
    window.out = &shown;
    link.windows.open(ParamWindowSlot::PIDConfiguration, &window);
    const auto item = [this](int key, int raw) { feed({key, raw & 0xFF, raw >> 8}); };
    item(218, 40000);
    item(193, 65535);
    item(207, 400);
    item(177, 0xFB);
    item(178, 3);
    EXPECT_EQ(stored(218), 40000) << "unsigned";
    EXPECT_EQ(stored(193), -0.5f) << "the ramp rate is signed";
    EXPECT_EQ(link.state.params.termo_offset1, -5);
    EXPECT_EQ(link.state.params.termo_offset2, 3);
    EXPECT_EQ(shown,
              (std::vector<std::string>{
                  "218=40000", "193=-0.5",
                  "207=" + QString::number(chart.GetConvertedCommand(207, 400)).toStdString(),
                  "177=-5", "178=3"}));
    EXPECT_TRUE(sent().empty());
}

// 254 then a data frame spoils the parameter frame: its items are ignored
// and its end is reported to nobody, whatever its check byte.
TEST_F(ParamFrames, ASpoiledFrameIsIgnored)
{
    setCopy(copy);
    const int good = 254 ^ 'A' ^ 1 ^ 2 ^ 206 ^ 5 ^ 0 ^ 255;
    for (const int check : {good, good ^ 1}) {
        clock.advance(2000);
        feed({254, 'A', 1, 2, 206, 5, 0, 255, check});
        EXPECT_EQ(link.decoder.shared.config_frame_state, 0);
        EXPECT_EQ(stored(206), 110) << check;
        EXPECT_TRUE(log().filter("START FRAME").isEmpty());
        EXPECT_TRUE(log().filter("Frame ").isEmpty());
        EXPECT_TRUE(sent().empty());
    }
}

// Noise can move a frame's bytes and leave its check right (a 0 taken as a
// value byte): a frame holding a value its key cannot hold is asked again,
// and no more than that: it is no bad frame.
TEST_F(ParamFrames, AFrameHoldingAValueItsKeyCannotHoldIsAskedAgain)
{
    app.cfg.device_model = 4;
    setCopy({{192, 4711}, {197, 1}, {206, 110}, {218, 40000}});
    // The controller sent 197 = 1; a 0 came in after the key.
    std::vector<int> bytes = {254, 192, 4711 & 0xFF, 4711 >> 8, 197, 0, 1, 0, 206, 110, 0, 255};
    int check = 0;
    for (const int b : bytes)
        check ^= b;
    bytes.push_back(check);
    for (const int b : bytes)
        feed({b});
    EXPECT_EQ(stored(197), 1);
    EXPECT_TRUE(log().filter("Frame BAD! ").isEmpty());
    EXPECT_TRUE(log().filter("Accept Frame").isEmpty());
    EXPECT_EQ(sent(), std::vector<std::string>{"&"});
    EXPECT_EQ(link.decoder.shared.count_k, 0);
}

// The same value above its key's maximum in the next frame is the
// controller's: the frame is taken and the copy brought to the key's
// maximum (sent to the controller as the difference it is); a different
// value is judged afresh, and a frame within the keys is taken at once.
TEST_F(ParamFrames, AValueAboveItsKeysMaximumTwiceInARowIsTakenAtTheMaximum)
{
    app.cfg.device_model = 5;
    const std::map<int, int> above{{192, 4711}, {206, 300}, {218, 40000}};
    const std::map<int, int> otherAbove{{192, 4711}, {206, 280}, {218, 40000}};
    struct Case {
        const char *name;
        std::vector<std::map<int, int>> frames;
        std::size_t asked; // frames asked again before the last is taken
        float teeth;       // the copy's teeth at the end
        std::string sent;  // what goes back to the controller then
    };
    // The copy holds no teeth: it takes the controller's.
    const std::vector<Case> cases = {
        {"once, then within the keys", {above, equalFrame}, 1, 110, ""},
        {"twice in a row", {above, above}, 1, 255, "206=255"},
        {"twice, a different value", {above, otherAbove, otherAbove}, 2, 255, "206=255"},
        {"after a frame within the keys, the copy's own", {above, equalFrame, above, above}, 2,
         110, "206=110"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setCopy({{192, 4711}, {218, 40000}});
        link.state.params.bad_frame_tries = 0;
        link.state.params.config_tries = 0;
        clock.advance(2000);
        sent();
        std::size_t asked = 0;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            frame(c.frames[i]);
            const std::vector<std::string> out = sent();
            if (i + 1 < c.frames.size())
                asked += out == std::vector<std::string>{"&"} ? 1 : 0;
            else if (!c.sent.empty())
                EXPECT_NE(std::find(out.begin(), out.end(), c.sent), out.end());
            else
                EXPECT_TRUE(out.empty());
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_FLOAT_EQ(link.ReadParam(206), c.teeth);
        EXPECT_TRUE(log().filter("Frame BAD! ").isEmpty());
        EXPECT_EQ(link.decoder.shared.count_k, 0);
        EXPECT_EQ(link.state.params.config_answered, c.sent.empty() ? -1 : 0);
    }
}

// Thermocouple offsets inside a frame count only with the frame: a frame
// whose check fails, or that noise broke into, leaves them as they were.
TEST_F(ParamFrames, OffsetsInAFrameAreKeptOnlyWithTheFrame)
{
    setCopy(copy);
    link.state.params.termo_offset1 = 2;
    frame({{177, 0xFB}}, 1);
    EXPECT_EQ(link.state.params.termo_offset1, 2) << "a bad frame";
    feed({254, 177, 0xFA, 0, 7, 255, 0});
    EXPECT_EQ(link.state.params.termo_offset1, 2) << "a frame broken by noise";
    clock.advance(2000);
    frame({{177, 0xFB}});
    EXPECT_EQ(link.state.params.termo_offset1, -5) << "a good frame";
}

// A frame is made when it is asked for: it cannot show a write that went
// out after its request, and that key keeps the program's value, in the
// copy and in the windows. Frames answer requests in order; one nobody
// asked for shows what was written before it; a handshake leaves no earlier
// request to answer. Steps: A the request, W the throttle written, H a
// handshake begins, F a frame reporting the throttle shut and the second
// throttle open (never written: always taken).
TEST_F(ParamFrames, AFrameShowsNoWriteMadeAfterItsRequest)
{
    struct Case {
        const char *steps;
        std::vector<bool> keptAfterEachFrame;
    };
    const Case cases[] = {
        {"AWF", {true}},          {"WAF", {false}},         {"AWAFF", {true, false}},
        {"WF", {false}},          {"AAWFF", {true, true}},  {"AWHAF", {false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.steps);
        setCopy({{192, 4711}, {206, 110}, {CTRL_THR1, 0}, {CTRL_THR2, 0}});
        std::vector<float> shown;
        struct Window : ParamWindow {
            std::vector<float> *out;
            void Update(std::int16_t &key, float &value) override
            {
                if (key == CTRL_THR1)
                    out->push_back(value);
            }
        } window;
        window.out = &shown;
        link.windows.open(ParamWindowSlot::Throttle, &window);
        float written = 0;
        std::vector<bool> kept;
        for (const char *step = c.steps; *step != 0; ++step) {
            clock.advance(50);
            switch (*step) {
            case 'A':
                link.InquiryConfig();
                break;
            case 'W': {
                const auto by = link.sentByOperator();
                link.SendParamValue(CTRL_THR1, 40);
                written = link.ReadParam(CTRL_THR1);
                break;
            }
            case 'H':
                link.HandshakeBegins();
                break;
            case 'F':
                shown.clear();
                frame({{192, 4711}, {206, 110}, {CTRL_THR1, 0}, {CTRL_THR2, 51}});
                kept.push_back(link.ReadParam(CTRL_THR1) == written);
                EXPECT_EQ(shown.empty() ? written : shown.back(), link.ReadParam(CTRL_THR1))
                    << "the window shows the copy";
                EXPECT_FLOAT_EQ(link.ReadParam(CTRL_THR2), chart.GetConvertedCommand(CTRL_THR2, 51))
                    << "the second throttle taken";
                break;
            }
        }
        EXPECT_GT(written, 0);
        EXPECT_EQ(kept, c.keptAfterEachFrame);
        link.windows.close(ParamWindowSlot::Throttle);
        // The next case begins with a handshake: nothing asked stays.
        link.HandshakeBegins();
    }
}

} // namespace
} // namespace kv::devicelink::test
