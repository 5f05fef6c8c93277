// Writes a picture file whole or not at all.
#pragma once

#include <QString>

class QImage;

namespace kv::common
{

// Saves `image` in `format` ("BMP", "PNG") through a temporary file that
// replaces `path` only when complete; false with the reason in `error`.
bool SaveImageFile(const QImage &image, const QString &path, const char *format, QString *error);

} // namespace kv::common
