/*
 * Fills and reads the port drop-down lists of the auxiliary sources' windows through the device
 * link's port helpers. It also turns Windows colour values into Qt palette colours for lamps and
 * boxes.
 */
#include "PortCombo.h"

#include "mainapp/devicelink/SerialHelpers.h"
#include "platform/PortNames.h"

#include <QColor>
#include <QComboBox>
#include <QPalette>
#include <QWidget>

namespace kv::auxsources
{

void FillPortCombo(QComboBox *combo, const QString &filter, std::int16_t port,
                   std::int16_t offerSimulation)
{
    kv::devicelink::PortChoiceList list;
    // The simulation in use is always listed: "(OFF)" in its place would
    // hide a source that records.
    const bool simulated = port == kv::platform::kPortSimulation;
    kv::devicelink::LlenarComboPuertos(list, filter, port,
                                       simulated ? std::int16_t(1) : offerSimulation);
    combo->clear();
    for (const kv::devicelink::PortChoice &entry : list.entries)
        combo->addItem(entry.text, entry.itemValue);
    combo->setCurrentIndex(list.selected);
}

std::int16_t ComboPort(const QComboBox *combo)
{
    return kv::devicelink::NumeroPuerto(combo->currentText());
}

QColor windowsColour(std::uint32_t value)
{
    // Each byte becomes one channel, low byte first, so 0x00FF00 gives red 0, green 255, blue 0.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void setBackColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, colour);
    // Window, Base and Button are all set so the colour shows on labels, input boxes and buttons
    // alike. Without autofill, a plain label would not paint its background.
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace kv::auxsources
