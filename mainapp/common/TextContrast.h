// Text colours kept legible: a design colour darkened (on a light
// background) or lightened (on a dark one) until it stands out from the
// background by the contrast ordinary text needs (WCAG, 4.5:1).
#pragma once

#include <QColor>

namespace kv::common
{

double ContrastRatio(const QColor &a, const QColor &b);

// `text` itself when it already stands out from `back` by `ratio`.
QColor LegibleOn(const QColor &text, const QColor &back, double ratio = 4.5);

} // namespace kv::common
