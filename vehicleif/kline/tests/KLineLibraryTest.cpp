// The workers of klinebridge against a fake FTDI device playing an engine unit.
#include "KLineLibrary.h"
#include "EngineUnit.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

namespace
{

using namespace kv::kline;
using kv::test::FakeFtdiDevice;
using Clock = std::chrono::steady_clock;

using kv::test::waitUntil;

// The unit played by playTypeZeroUnit answers every request, so the wait ends once channel 6 holds
// a positive value, meaning a data record was decoded. Each check then compares a channel with its
// raw bytes times the row's factor, e.g. channel 1 is 3840 × 0.39215088, about 1505.9.
TEST(KLineLibraryTest, TypeZeroConnectsIdentifiesAndDecodesTheDataRecord)
{
    FakeFtdiDevice dev;
    dev.attach("USB Serial Converter");
    kv::kline::test::playTypeZeroUnit(dev);
    KLineLibrary lib(dev);
    EXPECT_EQ(lib.open(1, 0), 0);
    ASSERT_TRUE(waitUntil([&] { return lib.value(6) > 0.0f; }, 3000));
    EXPECT_EQ(lib.status(), kConnected);
    EXPECT_NEAR(lib.value(1), 3840 * 0.39215088f, 0.01f);
    EXPECT_EQ(lib.value(0), 2.0f);
    EXPECT_NEAR(lib.value(3), 51 * 125.0f / 255.0f, 0.001f);
    EXPECT_NEAR(lib.value(6), 178 * 0.07860262f, 0.001f);
    EXPECT_EQ(lib.value(7), 3.0f);
    EXPECT_EQ(lib.value(16), 2.0f);
    EXPECT_EQ(lib.value(8), kNotDelivered);
    // Channel 34 reads 0 while the last data request had a valid answer. Indices 35 and -1 lie
    // outside the 35-row type 0 table and read 0.
    EXPECT_EQ(lib.value(34), 0.0f); // the last request got a valid answer
    EXPECT_EQ(lib.value(35), 0.0f);
    EXPECT_EQ(lib.value(-1), 0.0f);

    const auto calls = dev.calls();
    lib.close();
    EXPECT_EQ(lib.status(), kDisconnected);
    EXPECT_FALSE(dev.isOpen());
    // Only the worker that opened the device closed it.
    ASSERT_EQ(dev.openThreads().size(), 1u);
    ASSERT_EQ(dev.closeThreads().size(), 1u);
    EXPECT_EQ(dev.openThreads()[0], dev.closeThreads()[0]);
    // The close ran on the worker thread, not on this thread that called close().
    EXPECT_NE(dev.closeThreads()[0], std::this_thread::get_id());
    const auto t0 = Clock::now();
    lib.close();
    // Real time on a busy machine: only the 1.5 s wait of closing an open link fails.
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1500));
}

TEST(KLineLibraryTest, ASilentUnitMarksTheFaultAndLeadsBackToInitialisation)
{
    FakeFtdiDevice dev;
    dev.attach("USB Serial Converter");
    kv::kline::test::playTypeZeroUnit(dev);
    KLineLibrary lib(dev);
    lib.open(1, 0);
    ASSERT_TRUE(waitUntil([&] { return lib.value(34) == 0.0f; }, 3000));
    // An empty answer to kDataRequest0 as it appears on the line, checksum included, leaves the
    // fake device silent from then on.
    dev.setAnswer(FakeFtdiDevice::withChecksum(kv::kline::test::request(kDataRequest0)), {});
    // Channel 34 turns to 1 to mark the missing answers, while the status stays kConnected.
    ASSERT_TRUE(waitUntil([&] { return lib.value(34) == 1.0f; }, 2000));
    EXPECT_EQ(lib.status(), kConnected);
    // The break count is taken first, so only a break made after the unit fell silent ends the
    // wait.
    const auto breaks = dev.breakLowMs().size();
    // Three seconds without a valid answer: a new fast initialisation.
    ASSERT_TRUE(waitUntil([&] { return dev.breakLowMs().size() > breaks; }, 5000));
    lib.close();
}

TEST(KLineLibraryTest, TypesOneAndTwoStayConnectingWhileValuesArrive)
{
    FakeFtdiDevice dev;
    dev.attach("Pelvarstonix K-Line Interface");
    // The start request gets a fixed valid frame of 8 bytes, and kDataRequest12 gets a 23-byte
    // record built around header 0x72.
    dev.setAnswer(FakeFtdiDevice::withChecksum(kv::kline::test::request(kStartCommunication)),
                  {0x80, 0xF1, 0x12, 0x03, 0xC1, 0xEA, 0x8F, 0xC0});
    dev.setAnswer(FakeFtdiDevice::withChecksum(kv::kline::test::request(kDataRequest12)),
                  kv::kline::test::responseFrame(
                      23, 0x72, {{8, 0x01}, {9, 0x0A}, {10, 0x00}, {13, 200}, {21, 88}}));
    KLineLibrary lib(dev);
    lib.open(1, 1);
    // Type 1 uses the 17-row table, and channelCount follows it as soon as open returns.
    EXPECT_EQ(lib.channelCount(), 17);
    ASSERT_TRUE(waitUntil([&] { return lib.value(8) == 88.0f; }, 3000));
    // Values arrive but the status stays kConnecting for this type.
    EXPECT_EQ(lib.status(), kConnecting);
    // Bytes 9 and 10 hold 0x0A and 0x00, giving 2560, which is scaled by the same factor as
    // channel 1 of type 0.
    EXPECT_NEAR(lib.value(1), 2560 * 0.39215088f, 0.01f);
    EXPECT_EQ(lib.value(16), 1.0f);
    EXPECT_EQ(lib.value(0), kNotDelivered);
    lib.close();
}

TEST(KLineLibraryTest, WithoutAnInterfaceTheStatusSaysUsbNotFound)
{
    FakeFtdiDevice dev;
    KLineLibrary lib(dev);
    EXPECT_EQ(lib.open(1, 0), 0); // no open was made before
    ASSERT_TRUE(waitUntil([&] { return lib.status() == kUsbNotFound; }, 2000));
    EXPECT_EQ(lib.value(1), 0.0f);
    // With no interface attached, the second open returns kFtDeviceNotFound, the failure left by
    // the worker's attempt.
    EXPECT_EQ(lib.open(1, 0), static_cast<int>(kv::ftdi::kFtDeviceNotFound));
    lib.close();
}

TEST(KLineLibraryTest, OpeningWithPortZeroStopsTheConnection)
{
    FakeFtdiDevice dev;
    dev.attach("USB Serial Converter");
    kv::kline::test::playTypeZeroUnit(dev);
    KLineLibrary lib(dev);
    lib.open(1, 0);
    ASSERT_TRUE(waitUntil([&] { return lib.status() == kConnected; }, 3000));
    // Port 0 stops the link before open returns, so the status and the device are already closed
    // without any wait.
    lib.open(0, 0);
    EXPECT_EQ(lib.status(), kDisconnected);
    EXPECT_FALSE(dev.isOpen());
}

TEST(KLineLibraryTest, SimulationNeedsNoInterface)
{
    FakeFtdiDevice dev;
    KLineLibrary lib(dev);
    // Port 1000 selects the simulation, and dev.calls() is empty at the end, so the fake device is
    // never touched.
    lib.open(1000, 0);
    EXPECT_TRUE(waitUntil([&] { return lib.status() == kConnected; }, 1000));
    // The worker only watches the port, sleeping between rounds.
    const std::clock_t cpu = std::clock();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LT(std::clock() - cpu, CLOCKS_PER_SEC / 10);
    // Twenty reads in a row all keep the simulated rpm between 3000 and 4000.
    for (int i = 0; i < 20; ++i) {
        const float rpm = lib.value(1);
        EXPECT_GE(rpm, 3000.0f);
        EXPECT_LE(rpm, 4000.0f);
    }
    EXPECT_EQ(lib.value(7), 2.0f);
    EXPECT_EQ(lib.value(8), kNotDelivered);
    lib.close();
    EXPECT_EQ(lib.status(), kDisconnected);
    EXPECT_TRUE(dev.calls().empty());
}

TEST(KLineLibraryTest, TheCallersDialogueEndsWhenTheConnectionCloses)
{
    FakeFtdiDevice dev;
    dev.attach("USB Serial Converter");
    kv::kline::test::playTypeZeroUnit(dev);
    KLineLibrary lib(dev);
    // sendCommand(1) runs its own dialogue on the caller's thread without any open(). Channel 7
    // reaching 3 shows that the dialogue is talking to the unit.
    std::thread caller([&] { EXPECT_EQ(lib.sendCommand(1), 0); });
    ASSERT_TRUE(waitUntil([&] { return lib.value(7) == 3.0f; }, 3000));
    EXPECT_EQ(lib.open(1, 0), 0); // no worker beside the caller's dialogue
    lib.close();
    // The join only completes because close() ended the caller's dialogue, and sendCommand then
    // returned 0.
    caller.join();
    EXPECT_FALSE(dev.isOpen());
}

} // namespace
