// The serial port helpers on pseudo-terminals.
#include "mainapp/devicelink/SerialHelpers.h"

#include "platform/MonoClock.h"

#include "PtyPair.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kv::devicelink::test
{
namespace
{

// Points KORVALINT_PORTS at the pty's slave side as port 12 for the life of each test, and puts
// back the earlier value afterwards.
class SerialHelpers : public kv::test::TempHomeTest
{
protected:
    SerialHelpers()
    {
        // The earlier value is saved so the destructor can restore it; the setenv that follows
        // overwrites the variable because its last argument is 1.
        if (const char *old = std::getenv("KORVALINT_PORTS"))
            saved_ = old;
        ::setenv("KORVALINT_PORTS", ("12=" + pty.slavePath()).c_str(), 1);
    }
    ~SerialHelpers() override
    {
        // Restoring or removing the variable keeps later tests from seeing this fixture's port.
        if (saved_.has_value())
            ::setenv("KORVALINT_PORTS", saved_->c_str(), 1);
        else
            ::unsetenv("KORVALINT_PORTS");
    }
    // Members are built before the constructor body runs, so slavePath() is ready when the
    // variable is set.
    kv::test::PtyPair pty;

private:
    std::optional<std::string> saved_;
};

TEST_F(SerialHelpers, OpensReadsAndCloses)
{
    ComHandle handle;
    std::int16_t port = 12;
    std::int32_t baud = 9600;
    // A successful open returns a nonzero value that the handle also holds.
    const std::int32_t value = AbrirCom(port, handle, baud);
    ASSERT_NE(value, 0);
    EXPECT_EQ(handle.value(), value);
    EXPECT_EQ(LeerByte(handle), -1) << "idle port";
    pty.send(std::string("W"));
    std::int16_t b = -1;
    // The byte crosses the pty on its own time, so reads are repeated up to 100 times and stop at
    // the first byte.
    for (int i = 0; i < 100 && b < 0; ++i)
        b = LeerByte(handle);
    EXPECT_EQ(b, 'W');
    // Reopening in one call closes the port first (the open is exclusive).
    EXPECT_NE(AbrirCom(port, handle, baud), 0);
    // Closing sets the handle to -1; reads on it then return -1, and a second close leaves it at
    // -1.
    CerrarCom(handle);
    EXPECT_EQ(handle.value(), -1);
    EXPECT_EQ(LeerByte(handle), -1);
    CerrarCom(handle);
    EXPECT_EQ(handle.value(), -1);
}

TEST_F(SerialHelpers, PortsThatDoNotOpen)
{
    // 0, 1000, 999 and -3 all fail to open and leave the handle at -1.
    for (std::int16_t number : {0, 1000, 999, -3}) {
        ComHandle handle;
        std::int16_t port = number;
        std::int32_t baud = 9600;
        EXPECT_EQ(AbrirCom(port, handle, baud), 0) << number;
        EXPECT_EQ(handle.value(), -1) << number;
    }
    ComHandle never;
    CerrarCom(never);
    // A handle never passed to AbrirCom is expected to read 0 after a close.
    EXPECT_EQ(never.value(), 0);
}

TEST(EsperarByte, AWaitingByteComesAtOnceAndNoneAfterHalfASecond)
{
    // The test clock moves only through pause, so the elapsed time below is the sum of the pauses
    // EsperarByte asked for.
    kv::platform::TestClock clock;
    int polls = 0;
    const auto pause = [&](int ms) { clock.advance(ms); };
    // The first poll gives -1 and the second 7, so 7 comes back after one pause.
    EXPECT_EQ(EsperarByte([&] { return ++polls > 1 ? 7 : -1; }, pause), 7);
    const std::int64_t start = clock.nowMs();
    EXPECT_EQ(EsperarByte([] { return -1; }, pause), -1);
    // With nothing arriving, the pauses must add up to 500 ms, with at most 2 ms beyond.
    EXPECT_GE(clock.nowMs() - start, 500);
    EXPECT_LE(clock.nowMs() - start, 502);
}

// "(simulation)" maps to 1000, "(OFF)", the empty text and "COMx" to 0, and the digits after "COM"
// give the number up to the first space, so "COM101 (ttyUSB0)" gives 101; a NUL between digits
// does not end the number, giving 12.
TEST(NumeroPuerto, PortNumbersOfChoiceTexts)
{
    const struct {
        QString text;
        std::int16_t number;
    } cases[] = {
        {"(simulation)", 1000},
        {"(OFF)", 0},
        {"", 0},
        {"COM3", 3},
        {"COM101 (ttyUSB0)", 101},
        {QString("COM1") + QChar(0) + "2", 12},
        {"COMx", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumeroPuerto(c.text), c.number) << c.text.toStdString();
}

TEST_F(SerialHelpers, ChoiceListsOfferThePresentPorts)
{
    PortChoiceList list;
    // The list begins with "(OFF)" valued 0, ends with "(simulation)" valued 1000, and selects the
    // entry for port 12.
    LlenarComboPuertos(list, "", 12, -1);
    ASSERT_GE(list.entries.size(), 3u);
    EXPECT_EQ(list.entries.front().text, "(OFF)");
    EXPECT_EQ(list.entries.front().itemValue, 0);
    EXPECT_EQ(list.entries.back().text, "(simulation)");
    EXPECT_EQ(list.entries.back().itemValue, 1000);
    ASSERT_GE(list.selected, 0);
    EXPECT_EQ(list.entries[static_cast<std::size_t>(list.selected)].itemValue, 12);
    EXPECT_TRUE(list.entries[static_cast<std::size_t>(list.selected)].text.startsWith("COM12"));

    PortChoiceList none;
    // A driver filter that no port matches leaves a single entry, selected at index 0.
    LlenarComboPuertos(none, "\\no-such-driver", 12, 0);
    ASSERT_EQ(none.entries.size(), 1u);
    EXPECT_EQ(none.selected, 0);

    PortChoiceList simulation;
    // Asking for port 1000 selects the last entry.
    LlenarComboPuertos(simulation, "", 1000, -1);
    EXPECT_EQ(simulation.selected, static_cast<int>(simulation.entries.size()) - 1);

    PortChoiceList absent;
    LlenarComboPuertos(absent, "", 998, 0);
    EXPECT_EQ(absent.selected, 0) << "a port that is not present leaves (OFF)";

    QStringList ports;
    EnumerarPuertos(ports, "");
    // The listed port texts hold "COM12" exactly once.
    EXPECT_TRUE(ports.filter("COM12").size() == 1);
}

} // namespace
} // namespace kv::devicelink::test

namespace kv::devicelink::test
{
namespace
{

// \Sil matches vendor 10c4 but not 067b, \Pro matches 067b, \VCP 0403, \ACM a ttyACM port, and
// \Bth an rfcomm device but not ttyS0; a pty fails \Sil but passes the empty filter.
TEST(PortMatchesFilter, DriverFragmentsMatchVendorIdsAndDeviceNames)
{
    const auto port = [](const char *name, const char *vendor) {
        kv::platform::PortInfo p;
        p.name = name;
        // Each port's device path is "/dev/" followed by its name.
        p.device = std::string("/dev/") + name;
        p.vendorId = vendor;
        return p;
    };
    struct Case {
        kv::platform::PortInfo port;
        const char *filter;
        bool matches;
    };
    const Case cases[] = {
        {port("ttyUSB0", "10c4"), "\\Sil", true}, {port("ttyUSB0", "067b"), "\\Sil", false},
        {port("ttyUSB1", "067b"), "\\Pro", true}, {port("ttyUSB2", "0403"), "\\VCP", true},
        {port("rfcomm0", ""), "\\Bth", true},     {port("ttyS0", ""), "\\Bth", false},
        {port("pts/3", ""), "\\Sil", false},      {port("pts/3", ""), "", true},
        {port("ttyACM0", "2341"), "\\ACM", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PortMatchesFilter(c.port, QString::fromLatin1(c.filter)), c.matches)
            << c.port.name << " " << c.filter;
}

} // namespace
} // namespace kv::devicelink::test
