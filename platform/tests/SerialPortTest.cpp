/*
 * Exercises SerialPort against a pseudo-terminal pair: byte transparency, non-blocking reads with
 * timed waits, input flushing, exclusive opening, framing validation and behaviour after close.
 * makeRawTermios is also checked on its own, without a device.
 */
#include "platform/SerialPort.h"

#include "PtyPair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <termios.h>

using namespace kv::platform;
using kv::test::PtyPair;

namespace
{

// Collects up to count bytes, capping each read at the buffer size and at the bytes still wanted.
// It returns early with what it has when a wait times out or a read gives nothing or an error.
std::vector<std::uint8_t> readAll(SerialPort &port, std::size_t count, int timeoutMs = 2000)
{
    std::vector<std::uint8_t> out;
    std::uint8_t buf[256];
    while (out.size() < count && port.waitReadable(timeoutMs)) {
        const long n = port.readAvailable(buf, std::min(sizeof buf, count - out.size()));
        if (n <= 0)
            break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

} // namespace

TEST(SerialPort, CarriesEveryByteValueBothWays)
{
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slavePath())) << port.error();

    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<std::uint8_t>(i);

    EXPECT_EQ(port.write(all.data(), all.size()), 256);
    // Every value from 0 to 255 must arrive unchanged. Any line-discipline translation or
    // flow-control byte handling left on the port would show up here.
    EXPECT_EQ(pty.receive(256), all);

    pty.send(all);
    EXPECT_EQ(readAll(port, 256), all);
}

TEST(SerialPort, ZeroByteWriteSucceedsAndSendsNothing)
{
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slavePath()));
    const std::uint8_t b = 0x55;
    EXPECT_EQ(port.write(&b, 0), 0);
    EXPECT_EQ(port.error(), "");
    EXPECT_TRUE(pty.drain(30).empty());
}

TEST(SerialPort, ReadsNeverBlockAndWaitsEndAtTheirDeadline)
{
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slavePath()));
    std::uint8_t buf[8];
    EXPECT_EQ(port.readAvailable(buf, sizeof buf), 0);

    const auto start = std::chrono::steady_clock::now();
    // With nothing sent, readByte returns -1 only after its 80 ms wait, which the elapsed-time
    // check confirms. waitReadable(0) returns at once.
    EXPECT_EQ(port.readByte(80), -1);
    EXPECT_FALSE(port.waitReadable(0));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(80));

    pty.send(std::string("\x7f", 1));
    // 0x7f comes back as a non-negative value, so -1 stays free to mean no byte.
    EXPECT_EQ(port.readByte(1000), 0x7f);
}

TEST(SerialPort, FlushDiscardsWhatWaits)
{
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slavePath()));
    pty.send("stale");
    ASSERT_TRUE(port.waitReadable(1000));
    // The bytes are known to be waiting before the flush. The later empty wait therefore proves
    // they were discarded rather than not yet delivered.
    EXPECT_TRUE(port.flush(SerialPort::Queue::Input));
    EXPECT_FALSE(port.waitReadable(30));
}

TEST(SerialPort, OpenIsExclusive)
{
    PtyPair pty;
    SerialPort first, second;
    ASSERT_TRUE(first.open(pty.slavePath()));
    EXPECT_FALSE(second.open(pty.slavePath()));
    EXPECT_NE(second.error().find("in use"), std::string::npos);
    first.close();
    EXPECT_TRUE(second.open(pty.slavePath()));
}

TEST(SerialFraming, BuildsRawTermiosForEachFraming)
{
    const struct {
        SerialFraming f;
        tcflag_t size;
        bool parity, odd, twoStop;
        speed_t speed;
    } cases[] = {
        {{115200, 8, 'N', 1}, CS8, false, false, false, B115200},
        {{9600, 7, 'E', 1}, CS7, true, false, false, B9600},
        {{38400, 8, 'O', 2}, CS8, true, true, true, B38400},
        {{1200, 5, 'N', 2}, CS5, false, false, true, B1200},
    };
    for (const auto &c : cases) {
        termios tio{};
        // Canonical mode, echo and hardware flow control are set beforehand, so the checks show
        // that makeRawTermios clears them.
        tio.c_lflag = ICANON | ECHO;
        tio.c_cflag = CRTSCTS;
        ASSERT_TRUE(makeRawTermios(tio, c.f));
        EXPECT_EQ(tio.c_cflag & CSIZE, c.size);
        EXPECT_EQ((tio.c_cflag & PARENB) != 0, c.parity);
        EXPECT_EQ((tio.c_cflag & PARODD) != 0, c.odd);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStop);
        EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(cfgetospeed(&tio), c.speed);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(tio.c_cc[VMIN], 0);
    }
    termios tio{};
    // Each case breaks one field: an unsupported speed, 9 data bits, an unknown parity letter, or
    // 3 stop bits.
    for (const SerialFraming bad : {SerialFraming{12345, 8, 'N', 1}, SerialFraming{9600, 9, 'N', 1},
                                    SerialFraming{9600, 8, 'X', 1}, SerialFraming{9600, 8, 'N', 3}})
        EXPECT_FALSE(makeRawTermios(tio, bad));
}

TEST(SerialPort, AppliesFramingToTheDevice)
{
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slavePath(), {9600, 8, 'N', 1}));
    termios tio{};
    ASSERT_EQ(tcgetattr(port.fd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), B9600);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
}

TEST(SerialPort, RefusesBadSettingsAndMissingDevices)
{
    PtyPair pty;
    SerialPort port;
    EXPECT_FALSE(port.open("/dev/does-not-exist"));
    EXPECT_NE(port.error(), "");
    EXPECT_FALSE(port.isOpen());
    // An unsupported speed makes open fail and leaves the port closed, even though the device
    // exists.
    EXPECT_FALSE(port.open(pty.slavePath(), {12345, 8, 'N', 1}));
    EXPECT_FALSE(port.isOpen());
    ASSERT_TRUE(port.open(pty.slavePath()));
    EXPECT_FALSE(port.setFraming({9600, 9, 'N', 1}));
    EXPECT_FALSE(port.setFraming({9600, 8, 'X', 1}));
    std::uint8_t b = 0;
    port.close();
    EXPECT_EQ(port.write(&b, 1), -1);
    EXPECT_EQ(port.readAvailable(&b, 1), -1);
    EXPECT_EQ(port.readByte(0), -1);
}
