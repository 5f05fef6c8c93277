// The OBD-II link's state pictures (off, in progress, on) and the tick of
// a polled PID.
#pragma once

#include <QPixmap>

#include <cstdint>

namespace kv::auxsources
{

// Off for states up to 0, on for the ready state, in progress otherwise;
// `size` pixels square.
QPixmap ObdStatePicture(std::int16_t state, int size = 16);
QPixmap ObdTickPicture();

} // namespace kv::auxsources
