// A row of option buttons of which one is checked.
#pragma once

#include <QRadioButton>

#include <array>
#include <cstddef>

namespace kv::setup
{

// Checks option `index` and clears the others.
template <std::size_t N> void checkOnly(std::array<QRadioButton *, N> &options, int index)
{
    for (int i = 0; i < int(N); ++i)
        options[i]->setChecked(i == index);
}

} // namespace kv::setup
