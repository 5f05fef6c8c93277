/*
 * Checks how COM port numbers map to Linux serial devices. The sources are a fixed rule per device
 * family, overrides from a ports.ini file and the KORVALINT_PORTS variable, and the port list
 * built from a sysfs tree. The tests that touch files or the environment run inside the temporary
 * home fixture.
 */
#include "platform/PortNames.h"

#include "TempHome.h"

#include <filesystem>

using namespace kv::platform;
namespace fs = std::filesystem;

TEST(PortRule, NumbersAndDevicesMapBothWays)
{
    const struct {
        const char *device;
        int number;
    } cases[] = {
        {"/dev/ttyS0", 1},       {"/dev/ttyS7", 8},      {"/dev/ttyS99", 100},
        {"/dev/ttyUSB0", 101},   {"/dev/ttyUSB1", 102},  {"/dev/ttyUSB99", 200},
        {"/dev/ttyACM0", 201},   {"/dev/ttyACM12", 213}, {"/dev/rfcomm0", 301},
        {"/dev/rfcomm698", 999},
    };
    // The rule gives each device family a block of numbers: ttyS n is n + 1, ttyUSB n is 101 + n,
    // ttyACM n is 201 + n and rfcomm n is 301 + n. So rfcomm698 reaches the top number, 999.
    for (const auto &c : cases) {
        EXPECT_EQ(portNumberOfDevice(c.device), c.number) << c.device;
        EXPECT_EQ(ruleDeviceOfPort(c.number), c.device) << c.number;
    }
    // A bare name without the /dev/ prefix is also accepted, so ttyUSB3 is 101 + 3.
    EXPECT_EQ(portNumberOfDevice("ttyUSB3"), 104);
}

TEST(PortRule, OtherNamesAndNumbersHaveNoCounterpart)
{
    // ttyS100 would be 101, which is already ttyUSB0's number, and rfcomm699 would be 1000. Both
    // therefore lie outside the rule, as do numbers below 1 or above 999.
    for (const char *d : {"/dev/ttyS", "/dev/ttyS100", "/dev/ttyUSB-1", "/dev/ttyUSB1a",
                          "/dev/pts/3", "/dev/tty0", "/dev/rfcomm699", ""})
        EXPECT_EQ(portNumberOfDevice(d), -1) << d;
    for (int n : {-1, 0, 1000, 1001, 1002, 5000})
        EXPECT_EQ(ruleDeviceOfPort(n), "") << n;
}

TEST(PortOverrides, ParsesEntriesAndSkipsTheRest)
{
    // Entries are split at newlines, commas and semicolons. The section header, the comment, a
    // non-numeric key, the numbers 0 and 1000 and an empty device are skipped. Blanks around = and
    // the trailing CR are dropped.
    const auto m = parsePortOverrides("[ports]\n# note\n3 = /dev/pts/4\n7=/dev/ttyUSB1,"
                                      "x=/dev/a; 0=/dev/b;1000=/dev/c;9=;12=/dev/pts/9\r\n");
    const std::map<int, std::string> want{
        {3, "/dev/pts/4"}, {7, "/dev/ttyUSB1"}, {12, "/dev/pts/9"}};
    EXPECT_EQ(m, want);
}

using PortOverrideFiles = kv::test::TempHomeTest;

TEST_F(PortOverrideFiles, EnvironmentWinsOverFileWhichWinsOverRule)
{
    home.writeFile(home.configDir() + "/ports.ini", "[ports]\n3=/dev/pts/40\n4=/dev/pts/41\n");
    ::setenv("KORVALINT_PORTS", "4=/dev/pts/50", 1);
    EXPECT_EQ(devicePathOfPort(3), "/dev/pts/40");
    EXPECT_EQ(devicePathOfPort(4), "/dev/pts/50");
    // Port 5 has no override, so the rule gives ttyS4.
    EXPECT_EQ(devicePathOfPort(5), "/dev/ttyS4");
    EXPECT_EQ(devicePathOfPort(1000), "");
}

// A small sysfs tree: an FTDI adapter, a real and an absent 8250 port,
// a CDC ACM device, and a tty that no rule covers.
class PortList : public kv::test::TempHomeTest
{
protected:
    void SetUp() override
    {
        sys = home.root() + "/sys";
        const fs::path usb = sys + "/devices/pci0/usb1/1-2";
        home.writeFile(usb.string() + "/idVendor", "0403\n");
        home.writeFile(usb.string() + "/idProduct", "6001\n");
        home.writeFile(usb.string() + "/manufacturer", "FTDI\n");
        home.writeFile(usb.string() + "/product", "FT232R USB UART\n");
        fs::create_directories(usb / "1-2:1.0/ttyUSB0");
        fs::create_directories(sys + "/bus/usb-serial/drivers/ftdi_sio");
        fs::create_directory_symlink(sys + "/bus/usb-serial/drivers/ftdi_sio",
                                     usb / "1-2:1.0/ttyUSB0/driver");
        link("ttyUSB0", usb / "1-2:1.0/ttyUSB0");

        fs::create_directories(sys + "/devices/platform/serial8250/ttyS0");
        fs::create_directories(sys + "/devices/platform/serial8250/ttyS1");
        // ttyS0 gets type 4 and ttyS1 gets type 0, and only ttyS0 is listed.
        link("ttyS0", sys + "/devices/platform/serial8250/ttyS0", "4");
        link("ttyS1", sys + "/devices/platform/serial8250/ttyS1", "0");

        const fs::path acm = sys + "/devices/pci0/usb1/1-3";
        home.writeFile(acm.string() + "/idVendor", "2341\n");
        home.writeFile(acm.string() + "/idProduct", "0043\n");
        home.writeFile(acm.string() + "/product", "Uno\n");
        fs::create_directories(acm / "1-3:1.0");
        link("ttyACM0", acm / "1-3:1.0");

        fs::create_directories(sys + "/class/tty/tty0");
    }

    void link(const std::string &name, const fs::path &device, const char *type = nullptr)
    {
        const fs::path dir = sys + "/class/tty/" + name;
        fs::create_directories(dir);
        fs::create_directory_symlink(device, dir / "device");
        if (type)
            home.writeFile((dir / "type").string(), type);
    }

    std::string sys;
};

TEST_F(PortList, ListsRealPortsWithUsbDetailsAndOverrides)
{
    ::setenv("KORVALINT_PORTS", "3=/dev/pts/7", 1);
    const auto ports = listPorts(sys, "/dev");
    // There are four entries, in number order: ttyS0, the pts/7 override, ttyUSB0 and ttyACM0.
    // ttyS1 and tty0 are left out, and the override appears even though sysfs has no entry for it.
    ASSERT_EQ(ports.size(), 4u);

    EXPECT_EQ(ports[0].label(), "COM1 (ttyS0)");
    EXPECT_EQ(ports[0].vendorId, "");
    EXPECT_EQ(ports[1].label(), "COM3 (pts/7)");
    EXPECT_EQ(ports[1].device, "/dev/pts/7");

    const PortInfo &ftdi = ports[2];
    EXPECT_EQ(ftdi.number, 101);
    EXPECT_EQ(ftdi.device, "/dev/ttyUSB0");
    EXPECT_EQ(ftdi.label(), "COM101 (ttyUSB0)");
    EXPECT_EQ(ftdi.vendorId, "0403");
    EXPECT_EQ(ftdi.productId, "6001");
    EXPECT_EQ(ftdi.driver, "ftdi_sio");
    // The description joins manufacturer and product with a space. The ACM device has no
    // manufacturer file, so its description is the product alone.
    EXPECT_EQ(ftdi.description, "FTDI FT232R USB UART");
    EXPECT_TRUE(ftdi.matches("FTDI"));
    EXPECT_TRUE(ftdi.matches("0403"));
    EXPECT_FALSE(ftdi.matches("2341"));

    EXPECT_EQ(ports[3].label(), "COM201 (ttyACM0)");
    EXPECT_EQ(ports[3].description, "Uno");
    EXPECT_TRUE(ports[3].matches("2341"));
}

TEST_F(PortList, MissingSysfsGivesOnlyOverrides)
{
    EXPECT_TRUE(listPorts(home.root() + "/nowhere").empty());
}
