// A PID monitor over a device link, offscreen, with its dialogs answered by
// the test, the live table extended by the loop's channels, and the bench
// simulator on the controller port when a test opens it.
#pragma once

#include "DeviceLinkFixture.h"

#include "BenchSimHarness.h"
#include "WaitUntil.h"

#include "mainapp/common/Dialogs.h"
#include "mainapp/devicelink/PidParamTabs.h"
#include "mainapp/devicelink/frmPIDMonitor.h"

#include "chartcontrol/link/LinkTypes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace kv::devicelink::test
{

class PidMonitorTest : public DeviceLinkTest
{
protected:
    static constexpr int kCom = 15;

    PidMonitorTest()
    {
        // Rows for the loop's channels: target, brake output, calculated rpm.
        std::int16_t row = app.channels.ch_count;
        for (const int key : {60, 61, 53}) {
            chart.setGch(row, kv::chart::chkey, key);
            chart.setGch(row, kv::chart::chfactor, 1.0f);
            chart.setGch(row, kv::chart::chmaxv, 100000.0f);
            chart.setGch(row, kv::chart::chname, QStringLiteral("ch") + QString::number(key));
            ++row;
        }
        app.channels.ch_count = row;
        for (std::int16_t r = 0; r < row; ++r)
            chart.setGch(r, kv::chart::chdecs, 0);
        chart.Process(-1, -1);
        link.state.link.connected = -1;
        dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            asked.push_back(r);
            kv::common::Dialogs::Reply reply;
            reply.accepted = !answer.isEmpty();
            if (reply.accepted)
                reply.paths << answer;
            return reply;
        });
        hooks.SetLinkState = [this] { ++linkRequests; };
        hooks.handshakeRunning = [this] { return handshake; };
        hooks.ShowBoxProperties = [this](kv::gauges::GaugeBase *box) { propertiesOf = box; };
        link.hooks.UpdatePIDMonitor = [this] {
            if (w)
                w->UpdateChannels(false);
        };
        link.hooks.PIDMonitorClear = [this] {
            if (w)
                w->Clear();
        };
    }

    ~PidMonitorTest() override
    {
        w.reset();
        chart.PortClose();
    }

    void open()
    {
        w = std::make_unique<frmPIDMonitor>(app, dialogs, link, stepTest, hooks);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->Form_Load();
    }

    // The simulator of a model-5 controller on the controller port.
    void startSim(int model = 5)
    {
        kv::benchsim::Config config;
        config.model = model;
        config.firmware = 5;
        config.switches.idleChatter = false;
        kv::benchsim::normalize(config);
        sim = kv::test::BenchSimHarness::onPty(kCom, config);
        ASSERT_TRUE(sim);
        chart.setSocket(0, 0);
        ASSERT_EQ(chart.PortOpen(kCom), 1);
        link.state.link.port_open = true;
    }

    // Lets `ms` of controller time pass and decodes all the simulator sent.
    void run(int ms)
    {
        for (int t = 0; t < ms; t += 20) {
            sim->step(20);
            clock.advance(20);
            ASSERT_TRUE(kv::test::waitUntil(
                [this] {
                    for (int b = chart.PortInput(); b >= 0; b = chart.PortInput()) {
                        ++decoded;
                        link.decoder.feed(std::uint8_t(b), clock.nowMs());
                    }
                    return decoded >= sim->sentBytes();
                },
                2000));
        }
    }

    // Parameter writes the simulator received since the last call, as
    // "key=value"; other bytes as their letter.
    std::vector<std::string> received()
    {
        sim->pump();
        const auto bytes = sim->receivedBytes();
        std::vector<std::string> out;
        for (std::size_t i = seen; i < bytes.size();) {
            if (bytes[i] >= 128 && i + 3 < bytes.size() &&
                (bytes[i] ^ bytes[i + 1] ^ bytes[i + 2]) == bytes[i + 3]) {
                const int key = (bytes[i] & 0x7F) | 0x80;
                const float v =
                    chart.GetConvertedCommand(std::int16_t(key), bytes[i + 1] + 256 * bytes[i + 2]);
                out.push_back(std::to_string(key) + "=" + QString::number(double(v)).toStdString());
                i += 4;
            } else {
                out.push_back(std::string(1, char(bytes[i])));
                ++i;
            }
        }
        seen = bytes.size();
        return out;
    }

    // Moves the focus off every field (a field that loses it sends again)
    // and forgets what was sent so far.
    void focusAway()
    {
        w->cmdRecall->setFocus();
        received();
    }
    // Types `text` into the field and moves the focus on.
    void type(QLineEdit *field, const QString &text)
    {
        focusAway();
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, text);
        w->cmdRecall->setFocus();
    }
    // A key pressed in the field.
    void press(QLineEdit *field, Qt::Key key)
    {
        focusAway();
        field->setFocus();
        QTest::keyClick(field, key);
    }

    void stored(int key, float value)
    {
        chart.SetConfig(kv::chart::CFG_CURR_VALUE, std::int16_t(key), value);
    }

    kv::common::Dialogs dialogs;
    std::vector<kv::common::Dialogs::Request> asked;
    QString answer;
    PidMonitorHooks hooks;
    StepTestSettings stepTest;
    int linkRequests = 0;
    bool handshake = false;
    kv::gauges::GaugeBase *propertiesOf = nullptr;
    std::unique_ptr<frmPIDMonitor> w;
    std::unique_ptr<kv::test::BenchSimHarness> sim;
    std::size_t seen = 0;
    std::uint64_t decoded = 0;
};

} // namespace kv::devicelink::test
