// The C library's locale switched to a comma-decimal one for the object's
// lifetime, as QApplication sets it for a German user. Qt's own default
// locale does not reach strtod or printf; this does.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kv::test
{

class CommaLocale
{
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale &) = delete;
    CommaLocale &operator=(const CommaLocale &) = delete;

    // False when no comma-decimal locale is installed.
    bool active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

// Fixture whose tests run under the comma locale, skipped with the reason
// when the system has none.
class CommaLocaleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!locale.active())
            GTEST_SKIP() << "no comma-decimal locale (de_DE.UTF-8); scripts/install-deps.sh "
                            "generates it";
    }
    CommaLocale locale;
};

} // namespace kv::test
