// Equivalent inertia of an engine by displacement, from inertia.ini: one
// row per line, displacement "|" inertia, in ascending order.
#pragma once

#include <QString>

#include <array>

namespace kv::common
{

class App;

class InertiaTable
{
public:
    static constexpr int kMaxRows = 41;
    struct Row {
        float cc = 0;
        float inertia = 0;
    };

    // Reads the file; false (table unchanged) when it cannot be read. Rows
    // past the 41st and items whose displacement is not a number are skipped.
    bool load(const QString &path);

    // Inertia of the first row whose bound is >= cc, as a padded number;
    // "" when no row fits.
    QString EquivalentInertia(int cc) const;

    int inertia_rows = 0;
    std::array<Row, kMaxRows> inertia_table{};
};

// Reads inertia.ini (from the data folders unless a path is given) once at
// start-up; a missing file is reported ("file: INERTIA.INI not found!") and
// leaves the table as it was.
void LoadInertiaTable(App &app, QString path = {});

} // namespace kv::common
