/*
 * Keeps current and temp values for the stored keys, changed through frame events: a start clears
 * temp, values land in temp, an OK end copies temp to current and marks it modified, and a failed
 * end restores temp from current. pid_config.ini is loaded through the same events when built and
 * saved when destroyed if modified. It holds six-byte little-endian records of a 16-bit key and a
 * float value, closed by a record of 255 and a CRC over the records before it.
 */
#include "ConfigStore.h"

#include "ConfigKeyTable.h"
#include "LinkTypes.h"

#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtDebug>

#include <cstring>

namespace kv::chart
{
namespace
{

constexpr std::uint16_t kEndMark = 255;
constexpr int kRecordBytes = 6;

std::uint16_t reverse16(std::uint16_t v)
{
    std::uint16_t r = 0;
    // Bit i of v becomes bit 15 - i of r.
    for (int i = 0; i < 16; ++i)
        r = static_cast<std::uint16_t>((r << 1) | ((v >> i) & 1));
    return r;
}

template <typename T> T readLe(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v); // the file is little-endian, as this machine
    return v;
}

template <typename T> void appendLe(QByteArray &out, T v)
{
    out.append(reinterpret_cast<const char *>(&v), sizeof v);
}

// Key and value go in as two updates; since each update reverses the register at its end, this
// differs from one update over six bytes, and writing and reading must split alike.
void crcOfRecord(std::uint16_t &reg, const char *record)
{
    const auto *b = reinterpret_cast<const std::uint8_t *>(record);
    Crc16Update(reg, b, 2);
    Crc16Update(reg, b + 2, 4);
}

} // namespace

std::uint16_t Crc16Update(std::uint16_t &reg, const std::uint8_t *bytes, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t byte = bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            // Bits go in lowest first; the register shifts right and takes 0x8408 whenever its
            // outgoing bit differs from the input bit.
            const bool one = ((reg ^ byte) & 1) != 0;
            reg = static_cast<std::uint16_t>(reg >> 1);
            if (one)
                reg ^= 0x8408;
            byte = static_cast<std::uint8_t>(byte >> 1);
        }
    }
    reg = reverse16(reg);
    return reg;
}

ConfigStore::ConfigStore()
    : path_(QString::fromStdString(kv::platform::configDir()) + QStringLiteral("/pid_config.ini"))
{
    temp_.fill(kNotDelivered);
    LoadPidConfig();
}

ConfigStore::~ConfigStore()
{
    if (modified_ && !SavePidConfig())
        qWarning("cannot write %s", qPrintable(path_));
}

void ConfigStore::SetConfigValue(int event, int key, float value)
{
    switch (event) {
    case CFG_START_OF_FRAME:
        frameOpen_ = true;
        temp_.fill(kNotDelivered);
        break;
    case CFG_END_OF_FRAME_OK:
        // An OK end with no frame open is ignored, so current changes only through a frame that
        // began with a start.
        if (frameOpen_) {
            frameOpen_ = false;
            current_ = temp_;
            modified_ = true;
        }
        break;
    case CFG_END_OF_FRAME_NOK:
        frameOpen_ = false;
        temp_ = current_;
        break;
    case CFG_TEMP_VALUE:
        if (stored(key))
            temp_[static_cast<std::size_t>(key - kFirstStoredKey)] = value;
        break;
    case CFG_CURR_VALUE:
        if (stored(key))
            current_[static_cast<std::size_t>(key - kFirstStoredKey)] = value;
        break;
    default:
        break;
    }
}

float ConfigStore::GetConfigValue(int event, int key) const
{
    // Setting the top bit lets a key come as its low seven bits: 80 and 208 both read KP.
    key |= 0x80;
    if (!stored(key))
        return 0.0f;
    const auto at = static_cast<std::size_t>(key - kFirstStoredKey);
    const ConfigKey &row = ConfigKeyTable(key);
    switch (event) {
    case CFG_TEMP_VALUE:
        return temp_[at];
    case CFG_CURR_VALUE:
        return current_[at];
    case CFG_GET_MAX:
        // A max of 0 falls back to the raw limit: Min RPM gives 0.5 × 32767 = 16383.5.
        return row.max != 0.0f ? row.max : row.scale * 32767.0f;
    case CFG_GET_ACCURACY:
        return row.scale;
    case CFG_GET_IS_CONFIG:
        return row.level;
    default:
        return 0.0f;
    }
}

bool ConfigStore::LoadPidConfigBytes(const QByteArray &bytes)
{
    std::uint16_t crc = 0;
    bool good = false;
    SetConfigValue(CFG_START_OF_FRAME, 0, 0.0f);
    // A trailing partial record is ignored, and with no end mark the load fails.
    for (qsizetype at = 0; at + kRecordBytes <= bytes.size(); at += kRecordBytes) {
        const char *record = bytes.constData() + at;
        const auto key = readLe<std::uint16_t>(record);
        if (key == kEndMark) {
            good = readLe<std::uint16_t>(record + 2) == crc;
            break;
        }
        SetConfigValue(CFG_TEMP_VALUE, key, readLe<float>(record + 2));
        crcOfRecord(crc, record);
    }
    if (good)
        SetConfigValue(CFG_END_OF_FRAME_OK, 0, 0.0f);
    else
        SetConfigValue(CFG_END_OF_FRAME_NOK, 0, 0.0f);
    // A good file is thus written back at destruction even when unchanged, while a bad one stays
    // untouched until an OK frame marks the store modified.
    modified_ = good;
    return good;
}

QByteArray ConfigStore::PidConfigBytes() const
{
    QByteArray out;
    std::uint16_t crc = 0;
    for (int key = kFirstStoredKey; key <= kLastStoredKey; ++key) {
        const qsizetype at = out.size();
        appendLe(out, static_cast<std::uint16_t>(key));
        appendLe(out, GetConfigValue(CFG_CURR_VALUE, key));
        crcOfRecord(crc, out.constData() + at);
    }
    // Mark, CRC and two zero bytes make the closing record six bytes long, so a reader's record
    // loop reaches it.
    appendLe(out, kEndMark);
    appendLe(out, crc);
    appendLe(out, std::uint16_t{0});
    return out;
}

bool ConfigStore::LoadPidConfig()
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        modified_ = false;
        return false;
    }
    return LoadPidConfigBytes(file.readAll());
}

bool ConfigStore::SavePidConfig() const
{
    kv::platform::ensureDir(QFileInfo(path_).absolutePath().toStdString());
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = PidConfigBytes();
    // QSaveFile replaces the file only on commit, so a short write leaves the old file in place.
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace kv::chart
