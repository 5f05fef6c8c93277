// A temporary home: HOME and the XDG folders point into a fresh temporary
// directory for the object's lifetime, so tests never touch the user's
// settings, logs or data. The previous values come back on destruction.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <optional>
#include <string>

namespace kv::test
{

class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    std::string root() const;
    std::string configDir() const; // .../config/korvalint38, created
    std::string stateDir() const;  // .../state/korvalint38, created
    std::string dataDir() const;   // .../data/korvalint38, created
    // Writes a file (bytes as given) and returns its full path.
    std::string writeFile(const std::string &path, const std::string &bytes) const;

private:
    QTemporaryDir dir_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// Fixture whose every test runs in a fresh temporary home.
class TempHomeTest : public ::testing::Test
{
protected:
    TempHome home;
};

} // namespace kv::test
