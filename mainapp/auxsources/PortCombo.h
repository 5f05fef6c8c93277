// A port drop-down list of the auxiliary sources' windows: "(OFF)", the
// present ports, "(simulation)" when offered or in use; the entry of the
// current port selected ("(OFF)" when none matches).
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

class QComboBox;
class QWidget;

namespace kv::auxsources
{

void FillPortCombo(QComboBox *combo, const QString &filter, std::int16_t port,
                   std::int16_t offerSimulation);
// The port number of the selected entry.
std::int16_t ComboPort(const QComboBox *combo);
// A Windows colour value (red in the low byte).
QColor windowsColour(std::uint32_t value);
// The back colour of a box, a button or a filled shape.
void setBackColour(QWidget *w, const QColor &colour);
inline void setBackColour(QWidget *w, std::uint32_t value)
{
    setBackColour(w, windowsColour(value));
}

} // namespace kv::auxsources
