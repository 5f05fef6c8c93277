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

// Selects option `index`; true when it was not selected before (selecting
// the option already selected is no click).
template <std::size_t N> bool selectOption(std::array<QRadioButton *, N> &options, int index)
{
    const bool was = options[index]->isChecked();
    checkOnly(options, index);
    return !was;
}

} // namespace kv::setup
