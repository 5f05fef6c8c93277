// The OBD-II link's state pictures (off, in progress, on) and the tick of
// a polled PID.
#pragma once

#include <QPixmap>

#include <cstdint>

namespace kv::auxsources
{

// Off for states up to 0, on for the ready state, in progress otherwise.
QPixmap ObdStatePicture(std::int16_t state);
QPixmap ObdTickPicture();

} // namespace kv::auxsources
