// What a field that sends a controller parameter takes: the numbers the
// parameter's key holds as written, and the message that refuses others.
#pragma once

#include "mainapp/common/SettingRange.h"

#include <QString>

namespace kv::devicelink
{

// What a field sending parameter `key` takes, in the whole numbers it
// shows: what the key holds, less `offset`, which the field adds before
// sending (the ramp's end goes out with the stop threshold).
kv::common::SettingRange SetPointRange(int key, double offset = 0);
// Why the number `text` cannot go to `key` (empty when it can).
QString SetPointRefusal(int key, const QString &text, double offset = 0);

} // namespace kv::devicelink
