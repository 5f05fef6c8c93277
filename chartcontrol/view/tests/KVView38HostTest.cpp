// The control as a host sees it: process-wide state such as the clock is
// the host's own, whichever side of the library boundary reads it.
#include "chartcontrol/KVView38.h"

#include "LoopbackPeers.h"

#include "platform/MonoClock.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>

using namespace kv::chart;
using kv::chart::test::Bytes;
using kv::chart::test::TcpListener;
using kv::chart::test::WaitFor;

TEST(KVView38HostTest, TheHostsTestClockDrivesTheControlsIdleDeadline)
{
    // Starts at 0, far behind the system's steady clock.
    kv::platform::TestClock clock(0);
    TcpListener listener;
    KVView38 control;
    auto *timer = control.findChild<QTimer *>(QStringLiteral("pollTimer"));
    ASSERT_NE(timer, nullptr);
    const auto tick = [timer] { QMetaObject::invokeMethod(timer, "timeout"); };

    control.setSocket(SC_Socket_Type, kSocketTypeTcp);
    control.setSocket(SC_TCP_port, static_cast<std::int16_t>(listener.port()));
    control.setRemoteHost(QStringLiteral("127.0.0.1"));
    ASSERT_EQ(control.PortOpen(0), 1);
    ASSERT_TRUE(listener.accept());
    ASSERT_TRUE(WaitFor([&] { return control.PortState() == 1; }));
    tick(); // the library's poll reads the same clock the host set
    ASSERT_EQ(control.PortState(), 1);

    QSignalSpy oncom(&control, &KVView38::Oncom);
    listener.send(Bytes{0x41});
    ASSERT_TRUE(WaitFor([&] {
        tick();
        return !oncom.isEmpty();
    }));
    EXPECT_EQ(control.PortInput(), 0x41);

    clock.advance(PortLink::kIdleMs);
    tick();
    EXPECT_EQ(control.PortState(), 1);
    clock.advance(1);
    tick();
    EXPECT_EQ(control.PortState(), 0);
}
