// The font families the program's install brings (fonts-liberation2), in
// place of the families the forms and the report name. Fontconfig resolves
// a name such as "Times" to whichever face the machine prefers, so a page
// would be composed differently on every machine; the bundled faces are
// metric-compatible with the named ones and the same everywhere.
#pragma once

#include <QString>

namespace kv::fonts
{

// The bundled family standing in for `family`: the serif for Times, the
// monospace for Courier, the sans for Arial, Helvetica and MS Sans Serif.
// Any other family (one the operator chose) is returned as given.
QString BundledFamily(const QString &family);

} // namespace kv::fonts
