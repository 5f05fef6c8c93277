/*
 * Switches the C locale to the first listed candidate whose decimal point is a comma, and restores
 * the saved one on destruction.
 */
#include "CommaLocale.h"

#include <clocale>
#include <cstring>

namespace kv::test
{

CommaLocale::CommaLocale() : saved_(std::setlocale(LC_ALL, nullptr))
{
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_ALL, name) &&
            std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            active_ = true;
            return;
        }
    }
    // No candidate had a comma, and one that loaded without it may still be set, so the saved
    // locale goes back.
    std::setlocale(LC_ALL, saved_.c_str());
}

CommaLocale::~CommaLocale()
{
    std::setlocale(LC_ALL, saved_.c_str());
}

} // namespace kv::test
