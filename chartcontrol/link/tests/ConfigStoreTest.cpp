/*
 * Checks the configuration store kept in pid_config.ini under the temporary home. Values arrive
 * through SetConfigValue events: a frame's temp values become current only on CFG_END_OF_FRAME_OK,
 * and GetConfigValue also answers key-table queries. The stored form, as these tests read it, is
 * one 6-byte record per key from 192 to 252 (a 2-byte key, then a 4-byte float), followed by a
 * 6-byte trailer holding an end mark, a 16-bit CRC and two zero bytes. A store writes itself at
 * destruction only once Modified() is set, and a new store reads the file back when it is
 * constructed.
 */
#include "chartcontrol/link/ConfigStore.h"
#include "chartcontrol/link/LinkTypes.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

using namespace kv::chart;

namespace
{

class ConfigStoreTest : public kv::test::TempHomeTest
{
protected:
    std::string filePath() const { return home.configDir() + "/pid_config.ini"; }
    // Returns an empty array when the file is missing or cannot be opened, so to a test a missing
    // file looks the same as an empty one.
    QByteArray fileBytes() const
    {
        QFile f(QString::fromStdString(filePath()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QByteArray &bytes) const
    {
        home.writeFile(filePath(), bytes.toStdString());
    }
    // Accepts a frame that delivers exactly these keys.
    static void acceptFrame(ConfigStore &store, const std::vector<std::pair<int, float>> &values)
    {
        // The start event resets the temp set, so keys left out of values read as kNotDelivered
        // once the frame is accepted.
        store.SetConfigValue(CFG_START_OF_FRAME, 0, 0);
        for (auto [key, value] : values)
            store.SetConfigValue(CFG_TEMP_VALUE, key, value);
        store.SetConfigValue(CFG_END_OF_FRAME_OK, 0, 0);
    }
};

// Starts the CRC from a zero register and runs it over the characters of text, without the
// terminating zero byte.
std::uint16_t crcOf(const char *text)
{
    std::uint16_t reg = 0;
    return Crc16Update(reg, reinterpret_cast<const std::uint8_t *>(text), std::strlen(text));
}

} // namespace

TEST(Crc16, MatchesItsCheckValues)
{
    EXPECT_EQ(crcOf("abc"), 0x971A);
    // The register is passed by reference, so each call leaves the running CRC in it as well as
    // returning it.
    std::uint16_t reg = 0x1234;
    EXPECT_EQ(Crc16Update(reg, nullptr, 0), 0x2C48); // an empty call still reverses
}

TEST_F(ConfigStoreTest, StartsEmptyWithoutAFileAndWritesNothing)
{
    {
        ConfigStore store;
        EXPECT_FALSE(store.Modified());
        // A fresh store with no file reads 0 for current values but kNotDelivered for temp ones.
        EXPECT_EQ(store.GetConfigValue(CFG_CURR_VALUE, 210), 0.0f);
        EXPECT_EQ(store.GetConfigValue(CFG_TEMP_VALUE, 210), kNotDelivered);
        store.SetConfigValue(CFG_CURR_VALUE, 210, 5); // not enough to write the file
    }
    // Setting a current value alone leaves Modified() false, so the destructor writes no file.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(filePath())));
}

TEST_F(ConfigStoreTest, FileOfAllZeroValuesHasItsKnownCrc)
{
    ConfigStore store;
    // Zeroing every stored key fixes the whole content, so even the CRC in the trailer is a known
    // value.
    for (int key = kFirstStoredKey; key <= kLastStoredKey; ++key)
        store.SetConfigValue(CFG_CURR_VALUE, key, 0);
    const QByteArray bytes = store.PidConfigBytes();
    // 61 records of 6 bytes for keys 192 to 252 make 366 bytes, and the 6-byte trailer brings the
    // total to 372.
    ASSERT_EQ(bytes.size(), 372);
    EXPECT_EQ(bytes.mid(366).toHex(), "ff006a630000");
}

TEST_F(ConfigStoreTest, FileBytesOfAKnownStore)
{
    ConfigStore store;
    acceptFrame(store, {{192, 1}, {210, 3000}, {252, -2.5f}});
    const QByteArray bytes = store.PidConfigBytes();
    ASSERT_EQ(bytes.size(), 372);
    // Records sit in key order at offset (key - 192) × 6, so key 210 is at 18 × 6 = 108 and key
    // 252 at 60 × 6 = 360. Keys and floats are little-endian.
    EXPECT_EQ(bytes.mid(0, 6).toHex(), "c0000000803f");   // 192, 1.0f
    EXPECT_EQ(bytes.mid(6, 6).toHex(), "c100002474c9");   // 193, -1000000.0f
    EXPECT_EQ(bytes.mid(108, 6).toHex(), "d20000803b45"); // 210, 3000.0f
    EXPECT_EQ(bytes.mid(360, 6).toHex(), "fc00000020c0"); // 252, -2.5f
    std::uint16_t crc = 0;
    // The CRC covers every record but not the trailer. It is fed each record's key and value as
    // two separate updates of 2 and then 4 bytes.
    for (int at = 0; at < 366; at += 6) {
        Crc16Update(crc, reinterpret_cast<const std::uint8_t *>(bytes.constData() + at), 2);
        Crc16Update(crc, reinterpret_cast<const std::uint8_t *>(bytes.constData() + at + 2), 4);
    }
    // The trailer is the end mark 0xFF 0x00, then the CRC low byte first, then two zero bytes.
    const char trailer[] = {'\xff', 0, static_cast<char>(crc & 0xFF), static_cast<char>(crc >> 8),
                            0,      0};
    EXPECT_EQ(bytes.mid(366), QByteArray(trailer, sizeof trailer));
}

TEST_F(ConfigStoreTest, WrittenAtTheEndAndReadBackAtTheStart)
{
    {
        ConfigStore store;
        acceptFrame(store, {{210, 3000}, {212, 42.5f}});
        // A current value set after the frame is saved as well, because the accepted frame already
        // set Modified().
        store.SetConfigValue(CFG_CURR_VALUE, 199, 700);
    }
    const QByteArray written = fileBytes();
    ASSERT_EQ(written.size(), 372);

    ConfigStore again;
    // A store that loaded a file counts as modified, so it would write the file again at its end.
    EXPECT_TRUE(again.Modified());
    EXPECT_EQ(again.GetConfigValue(CFG_CURR_VALUE, 210), 3000.0f);
    EXPECT_EQ(again.GetConfigValue(CFG_CURR_VALUE, 212), 42.5f);
    EXPECT_EQ(again.GetConfigValue(CFG_CURR_VALUE, 199), 700.0f);
    // Key 200 was neither delivered nor set, so it comes back as the not-delivered value held for
    // it in the file.
    EXPECT_EQ(again.GetConfigValue(CFG_CURR_VALUE, 200), kNotDelivered);
    // Writing the loaded content again gives the same bytes.
    EXPECT_EQ(again.PidConfigBytes(), written);
}

TEST_F(ConfigStoreTest, DamagedFilesAreRejectedWhole)
{
    ConfigStore source;
    acceptFrame(source, {{210, 3000}});
    const QByteArray good = source.PidConfigBytes();

    std::vector<std::pair<std::string, QByteArray>> damaged;
    // The bit flips hit the first record's key (byte 0) and value (byte 3), key 210's value (byte
    // 109), the last byte of the last record (365) and the CRC low byte (368).
    for (int at : {0, 3, 109, 365, 368}) {
        QByteArray b = good;
        b[at] = static_cast<char>(b[at] ^ 0x01);
        damaged.emplace_back("byte " + std::to_string(at) + " changed", b);
    }
    // Cutting at 369 keeps only one CRC byte. Cutting at 366 keeps every record but no end mark.
    damaged.emplace_back("cut in the trailer", good.left(369));
    damaged.emplace_back("cut before the end mark", good.left(366));
    damaged.emplace_back("empty", QByteArray());
    for (const auto &[what, bytes] : damaged) {
        ConfigStore store;
        // A refused load changes nothing: Modified() stays false and key 210 reads 0 in both sets.
        EXPECT_FALSE(store.LoadPidConfigBytes(bytes)) << what;
        EXPECT_FALSE(store.Modified()) << what;
        EXPECT_EQ(store.GetConfigValue(CFG_CURR_VALUE, 210), 0.0f) << what;
        EXPECT_EQ(store.GetConfigValue(CFG_TEMP_VALUE, 210), 0.0f) << what;
    }
}

TEST_F(ConfigStoreTest, ReaderTakesRecordsInAnyOrderAndSkipsForeignKeys)
{
    QByteArray bytes;
    std::uint16_t crc = 0;
    // Lays each record out in host byte order and feeds the CRC the same way the store does, key
    // first and then value.
    auto record = [&](std::uint16_t key, float value) {
        char r[6];
        std::memcpy(r, &key, 2);
        std::memcpy(r + 2, &value, 4);
        Crc16Update(crc, reinterpret_cast<const std::uint8_t *>(r), 2);
        Crc16Update(crc, reinterpret_cast<const std::uint8_t *>(r + 2), 4);
        bytes.append(r, 6);
    };
    record(212, 7);
    record(100, 1);   // outside the store, but in the CRC
    record(253, 123); // the CRC key has no place in the store
    record(192, 3);
    // The trailer is built by hand: end mark 255, the CRC, then a zero word.
    const std::uint16_t end = 255, zero = 0;
    bytes.append(reinterpret_cast<const char *>(&end), 2);
    bytes.append(reinterpret_cast<const char *>(&crc), 2);
    bytes.append(reinterpret_cast<const char *>(&zero), 2);
    // The store constructed next reads this file.
    writeFile(bytes);

    ConfigStore store;
    EXPECT_TRUE(store.Modified());
    EXPECT_EQ(store.GetConfigValue(CFG_CURR_VALUE, 212), 7.0f);
    EXPECT_EQ(store.GetConfigValue(CFG_CURR_VALUE, 192), 3.0f);
    // Key 193 is not in the file, so it reads as not delivered even though the load succeeded.
    EXPECT_EQ(store.GetConfigValue(CFG_CURR_VALUE, 193), kNotDelivered);
}

TEST_F(ConfigStoreTest, FrameEvents)
{
    ConfigStore store;
    // END_OF_FRAME_OK without a frame changes nothing.
    store.SetConfigValue(CFG_TEMP_VALUE, 210, 1);
    store.SetConfigValue(CFG_END_OF_FRAME_OK, 0, 0);
    EXPECT_EQ(store.GetConfigValue(CFG_CURR_VALUE, 210), 0.0f);
    EXPECT_FALSE(store.Modified());

    acceptFrame(store, {{210, 3000}});
    EXPECT_TRUE(store.Modified());
    EXPECT_EQ(store.GetConfigValue(CFG_CURR_VALUE, 210), 3000.0f);
    EXPECT_EQ(store.GetConfigValue(CFG_CURR_VALUE, 211), kNotDelivered);

    // A frame that ends badly leaves the current set and restores the temp set.
    store.SetConfigValue(CFG_START_OF_FRAME, 0, 0);
    // START_OF_FRAME resets every temp value to not-delivered before the frame delivers anything.
    EXPECT_EQ(store.GetConfigValue(CFG_TEMP_VALUE, 210), kNotDelivered);
    store.SetConfigValue(CFG_TEMP_VALUE, 210, 1);
    store.SetConfigValue(CFG_END_OF_FRAME_NOK, 0, 0);
    EXPECT_EQ(store.GetConfigValue(CFG_CURR_VALUE, 210), 3000.0f);
    EXPECT_EQ(store.GetConfigValue(CFG_TEMP_VALUE, 210), 3000.0f);

    // Setting does not force bit 7; reading does.
    store.SetConfigValue(CFG_CURR_VALUE, 82, 9);
    // Setting bit 7 on 82 gives 82 + 128 = 210, so the read goes to key 210. The earlier set to
    // key 82 was dropped.
    EXPECT_EQ(store.GetConfigValue(CFG_CURR_VALUE, 82), 3000.0f);
    // Key 253 is outside the store and event 8 is unknown, so neither write changes key 210.
    store.SetConfigValue(CFG_CURR_VALUE, 253, 9);
    store.SetConfigValue(8, 210, 9);
    EXPECT_EQ(store.GetConfigValue(CFG_CURR_VALUE, 210), 3000.0f);
}

TEST_F(ConfigStoreTest, QueriesOfTheKeyTable)
{
    ConfigStore store;
    struct Query {
        int event, key;
        float expected;
    };
    const Query queries[] = {
        {CFG_GET_MAX, 210, 16383.5f}, // max 0: scale x 32767
        {CFG_GET_MAX, 212, 100},
        {CFG_GET_MAX, 218, 65535},
        {CFG_GET_ACCURACY, 196, 0.00390625f},
        {CFG_GET_IS_CONFIG, 192, 5},
        {CFG_GET_IS_CONFIG, 230, 6},
        {CFG_GET_IS_CONFIG, 193, 0},
        {CFG_GET_MAX, 253, 0}, // outside the store
        {CFG_CURR_VALUE, 253, 0},
        {CFG_GET_MAX, 82, 16383.5f}, // bit 7 forced
        {CFG_START_OF_FRAME, 210, 0},
        {CFG_END_OF_FRAME_OK, 210, 0},
        {CFG_END_OF_FRAME_NOK, 210, 0},
        {99, 210, 0},
        {CFG_GET_MAX, 191, 0},
        {CFG_GET_MAX, -1, 0},
    };
    // Frame events and unknown events asked through GetConfigValue give 0. So do keys outside 192
    // to 252, and keys with no config flag.
    for (const Query &q : queries)
        EXPECT_FLOAT_EQ(store.GetConfigValue(q.event, q.key), q.expected)
            << "event " << q.event << " key " << q.key;
}

TEST_F(ConfigStoreTest, AFileThatCannotBeWrittenIsLeftAlone)
{
    // The empty file is refused when the store is constructed, so the store starts empty.
    writeFile(QByteArray());
    ConfigStore store;
    acceptFrame(store, {{210, 1}});
    // A folder where the file should be: the save fails and reports it.
    QFile::remove(QString::fromStdString(filePath()));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(filePath())));
    // The save reports failure when the path is a folder, and it leaves that folder in place.
    EXPECT_FALSE(store.SavePidConfig());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(filePath())).isDir());
}
