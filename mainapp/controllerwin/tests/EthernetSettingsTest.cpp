// The network settings' texts: answers shown, typed values checked.
#include "mainapp/controllerwin/EthernetSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::controllerwin::test
{
namespace
{

// Each int is cast to char. Values above 127 keep their byte pattern, so 0x90 reaches the code
// under test as byte 0x90.
std::string bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int v : b)
        s += static_cast<char>(v);
    return s;
}

TEST(EthernetSettings, AnswersAsTheBoxesShowThem)
{
    EXPECT_EQ(NetAnswerText(1, bytes({1})), "1");
    // The port is read low byte first: 0x1F90 is 8080.
    EXPECT_EQ(NetAnswerText(2, bytes({0x90, 0x1F})), "8080");
    EXPECT_EQ(NetAnswerText(4, bytes({192, 168, 1, 50})), "192.168.1.50");
    EXPECT_EQ(NetAnswerText(6, bytes({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E})), "00-1A-2B-3C-4D-5E");
    // A value shorter than its setting's size, or an unknown id, gives empty text instead of a
    // partial one.
    EXPECT_EQ(NetAnswerText(4, bytes({1, 2, 3})), "") << "a short value";
    EXPECT_EQ(NetAnswerText(3, bytes({1, 2, 3})), "") << "no such setting";
}

// Each case maps typed text to the normalized text that would be sent, or to refusal.
TEST(EthernetSettings, TypedValuesAreCheckedBeforeTheyGoOut)
{
    struct Case {
        int id;
        const char *typed;
        const char *sent; // nullptr: refused
    };
    // From these cases: id 1 accepts only "1". The port is trimmed and must be all digits from 1
    // to 65535. An IP needs exactly four parts of 0 to 255, with leading zeros dropped. A MAC
    // needs six two-digit hex groups and comes out upper case.
    const Case cases[] = {
        {1, "1", "1"},
        {1, "2", nullptr},
        {2, "8080", "8080"},
        {2, " 502 ", "502"},
        {2, "0", nullptr},
        {2, "65536", nullptr},
        {2, "80a", nullptr},
        {2, "", nullptr},
        {4, "192.168.1.50", "192.168.1.50"},
        {4, "192.168.001.050", "192.168.1.50"},
        {4, "192.168.1", nullptr},
        {4, "192.168.1.256", nullptr},
        {4, "192.168..1", nullptr},
        {4, "", nullptr},
        {6, "00-1a-2b-3c-4d-5e", "00-1A-2B-3C-4D-5E"},
        {6, "00-1A-2B-3C-4D", nullptr},
        {6, "00-1A-2B-3C-4D-5G", nullptr},
        {6, "0-1A-2B-3C-4D-5E", nullptr},
        {3, "1", nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<QString> v = NetValidated(c.id, QString::fromLatin1(c.typed));
        if (c.sent == nullptr)
            EXPECT_FALSE(v.has_value()) << c.id << " " << c.typed;
        else
            EXPECT_EQ(v.value_or("?"), QString::fromLatin1(c.sent)) << c.typed;
    }
}

} // namespace
} // namespace kv::controllerwin::test
