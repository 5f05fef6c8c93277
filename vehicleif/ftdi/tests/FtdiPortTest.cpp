/*
 * Tests FtdiPort with FakeFtdiDevice passed as its driver. Devices are attached by description,
 * and the fake's call record, opened description, baud, read count and failure switches show what
 * the port asked of the driver. The cases cover choosing the own or the generic device, an absent
 * device, closing through flag 0, a failing close, a failing setting, reads with their time-out,
 * purging, and break control.
 */
#include "FtdiPort.h"
#include "FakeFtdiDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using kv::ftdi::FtdiPort;
using kv::test::FakeFtdiDevice;
namespace ft = kv::ftdi;

constexpr const char *kOwn = "PELVARSTONIX OBDII";

TEST(FtdiPortTest, OpensItsOwnDeviceAndConfiguresIt)
{
    FakeFtdiDevice dev;
    // The generic converter is attached as well, to show that the own description wins when both
    // are present.
    dev.attach(FtdiPort::kGenericDescription);
    dev.attach(kOwn);
    FtdiPort port(kOwn, dev);
    ASSERT_EQ(port.Open(1, 38400), ft::kFtOk);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(dev.openedDescription(), kOwn);
    EXPECT_EQ(dev.baud(), 38400u);
    auto calls = dev.calls();
    // The calls ListDevices makes come before the open, so the record is cut at the open of kOwn
    // and only the open and configuration steps are compared, in order.
    calls.erase(calls.begin(), std::find(calls.begin(), calls.end(), std::string("open ") + kOwn));
    const std::vector<std::string> expected{std::string("open ") + kOwn, "setBaudRate",
                                            "setDataCharacteristics 8 0 0", "setLatencyTimer 1",
                                            "setTimeouts 1 0"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(port.Close(), ft::kFtOk);
}

TEST(FtdiPortTest, FallsBackToTheGenericConverter)
{
    FakeFtdiDevice dev;
    // Only the generic converter is present, so the first openByDescription fails and the fallback
    // succeeds.
    dev.attach(FtdiPort::kGenericDescription);
    FtdiPort port(kOwn, dev);
    ASSERT_EQ(port.Open(1, 10400), ft::kFtOk);
    EXPECT_EQ(dev.openedDescription(), FtdiPort::kGenericDescription);
    port.Close();
}

TEST(FtdiPortTest, WithoutADeviceReportsNotFoundAndStaysClosed)
{
    FakeFtdiDevice dev;
    FtdiPort port(kOwn, dev);
    EXPECT_EQ(port.Open(1, 10400), ft::kFtDeviceNotFound);
    EXPECT_FALSE(port.isOpen());
    // On a closed port ReadByte passes a null handle and still yields -1.
    EXPECT_EQ(port.ReadByte(), -1);
}

TEST(FtdiPortTest, OpenWithFlagZeroClosesAndReportsNotOpened)
{
    FakeFtdiDevice dev;
    dev.attach(kOwn);
    FtdiPort port(kOwn, dev);
    ASSERT_EQ(port.Open(1, 10400), ft::kFtOk);
    EXPECT_EQ(port.Open(0, 10400), ft::kFtDeviceNotOpened);
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(dev.isOpen());
    // The port is already closed, so flag 0 must not reach the driver at all: Open calls Close
    // only while a handle is held.
    dev.clearRecord();
    EXPECT_EQ(port.Open(0, 10400), ft::kFtDeviceNotOpened);
    EXPECT_TRUE(dev.calls().empty());
}

TEST(FtdiPortTest, AFailingCloseStillForgetsTheDevice)
{
    FakeFtdiDevice dev;
    dev.attach(kOwn);
    dev.failClose(true);
    FtdiPort port(kOwn, dev);
    ASSERT_EQ(port.Open(1, 10400), ft::kFtOk);
    EXPECT_NE(port.Close(), ft::kFtOk);
    EXPECT_FALSE(port.isOpen());
}

TEST(FtdiPortTest, AFailingSettingIsReportedAndTheDeviceStaysOpen)
{
    FakeFtdiDevice dev;
    dev.attach(kOwn);
    // Open fails at the latency step and returns before setTimeouts, while the handle stays set.
    dev.failStep("setLatencyTimer 1");
    FtdiPort port(kOwn, dev);
    EXPECT_EQ(port.Open(1, 10400), ft::kFtIoError);
    EXPECT_TRUE(port.isOpen());
    dev.failStep("");
    // The next open closes it first.
    EXPECT_EQ(port.Open(1, 10400), ft::kFtOk);
    port.Close();
}

TEST(FtdiPortTest, ReadsBytesOneAtATimeAndReturnsAtOnceWhenNoneWait)
{
    FakeFtdiDevice dev;
    dev.attach(kOwn);
    FtdiPort port(kOwn, dev);
    ASSERT_EQ(port.Open(1, 10400), ft::kFtOk);
    const std::uint8_t out[] = {0x00, 0xFF};
    ASSERT_EQ(port.Write(out, 2), ft::kFtOk); // echoed by the K-line
    EXPECT_EQ(port.ReadByte(), 0x00);
    EXPECT_EQ(port.ReadByte(), 0xFF);
    // Counting reads shows that a missing byte costs exactly one driver read and no retry loop.
    const std::size_t reads = dev.reads();
    EXPECT_EQ(port.ReadByte(), -1);
    EXPECT_EQ(dev.reads(), reads + 1) << "one read with the converter's 1 ms time-out";
    port.Write(out, 2);
    // After the purge the written pair is gone, so the next read finds nothing.
    EXPECT_EQ(port.PurgeInput(), ft::kFtOk);
    EXPECT_EQ(port.ReadByte(), -1);
    port.Close();
}

TEST(FtdiPortTest, BreakControlAndBreakDetection)
{
    FakeFtdiDevice dev;
    dev.attach(kOwn);
    FtdiPort port(kOwn, dev);
    ASSERT_EQ(port.Open(1, 10400), ft::kFtOk);
    // Clearing the record separates the two break calls from the open sequence.
    dev.clearRecord();
    EXPECT_EQ(port.SetBreak(true), ft::kFtOk);
    EXPECT_EQ(port.SetBreak(false), ft::kFtOk);
    EXPECT_EQ(dev.calls(), (std::vector<std::string>{"setBreakOn", "setBreakOff"}));
    EXPECT_EQ(port.BreakDetected(), 0);
    // 0x1000 is kBreakInterruptBit, the line-status bit BreakDetected tests.
    dev.setModemStatus(0x1000);
    EXPECT_EQ(port.BreakDetected(), 1);
    port.Close();
}

} // namespace
