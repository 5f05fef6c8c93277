// The dark woven texture behind a gauge that has no Background colour.
#pragma once

#include <QImage>

namespace kv::gauges
{

const QImage &dialTexture();

} // namespace kv::gauges
