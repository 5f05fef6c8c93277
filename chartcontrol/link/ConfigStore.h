// The PC's copy of the controller's stored configuration (keys 192..252):
// the set being received in a configuration frame and the current set,
// kept between runs in the binary file pid_config.ini of the per-user
// configuration folder.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv::chart
{

constexpr int kFirstStoredKey = 192;
constexpr int kLastStoredKey = 252;
constexpr int kStoredKeys = kLastStoredKey - kFirstStoredKey + 1;
constexpr float kNotDelivered = -1000000.0f;

// CRC-16 step over `n` bytes with the reflected polynomial 0x8408; at the
// end of every call the register is bit-reversed. Returns the register.
std::uint16_t Crc16Update(std::uint16_t &reg, const std::uint8_t *bytes, std::size_t n);

class ConfigStore
{
public:
    using ValueSet = std::array<float, kStoredKeys>;

    // Loads pid_config.ini from the configuration folder.
    ConfigStore();
    // Writes the file when the modified flag is set.
    ~ConfigStore();
    ConfigStore(const ConfigStore &) = delete;
    ConfigStore &operator=(const ConfigStore &) = delete;

    void SetConfigValue(int event, int key, float value);
    float GetConfigValue(int event, int key) const;

    // Reads `bytes` as a parameter file through the frame events; true for
    // a good file (its values become current).
    bool LoadPidConfigBytes(const QByteArray &bytes);
    // The file bytes of the current set.
    QByteArray PidConfigBytes() const;

    bool LoadPidConfig();
    // Writes the file atomically; false (file untouched) on failure.
    bool SavePidConfig() const;

    bool Modified() const { return modified_; }

private:
    static bool stored(int key) { return key >= kFirstStoredKey && key <= kLastStoredKey; }

    ValueSet temp_;
    ValueSet current_{};
    bool frameOpen_ = false;
    bool modified_ = false;
    QString path_;
};

} // namespace kv::chart
