/*
 * Maps a font family name to the bundled family that replaces it, by a case-insensitive comparison
 * of the whole name against a fixed table. Names not in the table, including the empty name, come
 * back unchanged.
 */
#include "BundledFonts.h"

namespace kv::fonts
{

QString BundledFamily(const QString &family)
{
    static const struct {
        const char *named;
        const char *bundled;
    } table[] = {
        {"Times", "Liberation Serif"},        {"Times New Roman", "Liberation Serif"},
        {"Courier", "Liberation Mono"},       {"Courier New", "Liberation Mono"},
        {"Arial", "Liberation Sans"},         {"Helvetica", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
    };
    for (const auto &row : table)
        if (family.compare(QLatin1String(row.named), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(row.bundled);
    return family;
}

} // namespace kv::fonts
