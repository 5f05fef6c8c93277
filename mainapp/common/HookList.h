// A hook set lists its own hooks beside their fields: each hook's name and
// whether a part is plugged into it. The program's check that no seam is
// left empty reads these lists.
#pragma once

#include <vector>

namespace kv::common
{

struct HookEntry {
    const char *name;
    bool plugged;
};
using HookList = std::vector<HookEntry>;

} // namespace kv::common

// One entry of a hook set's list: `KV_HOOK(LoadChannels)`.
#define KV_HOOK(field)                                                                             \
    kv::common::HookEntry                                                                          \
    {                                                                                              \
#field, bool(field)                                                                        \
    }
