// Number texts of test file headers.
#pragma once

#include <QString>

namespace kv::analysis
{

// The plain number text of test files: like the program's plain form, but
// with a zero before the point below 1 ("0.5", "-0.25", "921600").
QString filePlain(double v);
// The same for a single-precision value (at most 7 significant digits).
QString filePlainSingle(float v);

} // namespace kv::analysis
