// The colour tab: the colour table per test slot and channel row, darker
// and lighter rows, restore, and the chart's background colour.
#include "frmConfiguration.h"

#include "mainapp/common/App.h"
#include "mainapp/common/Colours.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/Twips.h"

#include "chartcontrol/KVView38.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

namespace kv::config
{

using kv::common::kAppSettings;

namespace
{

// There are eight test slots, one grid column each after the channel-name column.
constexpr int kSlots = 8;
const QString kSection = QStringLiteral("color32");

// Colours are held as integers with red in the lowest byte, then green, then blue; 0x0000FF gives
// red 255, and any higher byte is dropped.
QColor toQColor(std::int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

std::int32_t fromQColor(const QColor &c)
{
    return kv::common::RGB(c.red(), c.green(), c.blue());
}

// Pads to two digits, so slot 3 and channel 12 make the key color0312.
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The colour is also kept as a property, which lblBackColor_Click reads to seed the colour dialog.
void paintSwatch(QLabel *swatch, std::int32_t colour)
{
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, toQColor(colour));
    swatch->setPalette(p);
    swatch->setProperty("colour", colour);
}

} // namespace

void frmConfiguration::LoadColorGrid()
{
    grd->setUpdatesEnabled(false);
    grd->clear();
    grd->setColumnCount(kSlots + 1);
    QStringList headers{QStringLiteral("TEST #")};
    for (int s = 1; s <= kSlots; ++s)
        headers << QString::number(s);
    grd->setHorizontalHeaderLabels(headers);
    for (int s = 1; s <= kSlots; ++s)
        grd->setColumnWidth(s, kv::common::toPixels(500));
    // With no chart the grid has no rows, since the channel names come from the chart.
    const int rows = app_.chart ? app_.channels.ch_count : 0;
    grd->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        grd->setItem(
            r, 0,
            new QTableWidgetItem(app_.chart->gch(std::int16_t(r), kv::chart::chname).toString()));
        for (int s = 0; s < kSlots; ++s) {
            auto *cell = new QTableWidgetItem;
            // Masking keeps only the three colour bytes.
            cell->setBackground(toQColor(app_.colours.TestChannelColor(s, r, false) & 0xFFFFFF));
            grd->setItem(r, s + 1, cell);
        }
    }
    paintSwatch(lblBackColor, app_.chart ? app_.chart->BackColor() : 0);
    grd->setUpdatesEnabled(true);
}

void frmConfiguration::grdColours_DoubleClick(int row, int col)
{
    // Column 0 holds channel names and is not a colour.
    if (row < 0 || col < 1)
        return;
    QTableWidgetItem *cell = grd->item(row, col);
    if (!cell)
        return;
    const auto chosen = dialogs_.getColor(this, QString(), cell->background().color());
    if (!chosen)
        return;
    cell->setBackground(*chosen);
    colours_changed = true;
}

// Darkens or lightens all eight slot cells of the selected row; with no row selected nothing
// changes.
void frmConfiguration::shadeRow(bool darker)
{
    const int row = grd->currentRow();
    if (row < 0)
        return;
    for (int s = 1; s <= kSlots; ++s) {
        QTableWidgetItem *cell = grd->item(row, s);
        const std::int32_t c = fromQColor(cell->background().color());
        cell->setBackground(
            toQColor(darker ? kv::common::DarkenColor(c) : kv::common::LightenColor(c)));
    }
    colours_changed = true;
}

void frmConfiguration::cmdDark_Click()
{
    shadeRow(true);
}

void frmConfiguration::cmdLight_Click()
{
    shadeRow(false);
}

void frmConfiguration::cmdRestore_Click()
{
    // Removes the whole colour section, background included, before reloading the colours and
    // refilling the grid.
    app_.store.remove(kAppSettings, kSection);
    kv::common::LoadColors(app_);
    LoadColorGrid();
}

void frmConfiguration::lblBackColor_Click()
{
    const auto chosen =
        dialogs_.getColor(this, QString(), toQColor(lblBackColor->property("colour").toInt()));
    if (!chosen)
        return;
    const std::int32_t colour = fromQColor(*chosen);
    paintSwatch(lblBackColor, colour);
    // The background is stored and applied to the chart at once, not at OK.
    app_.store.write(kAppSettings, kSection, QStringLiteral("background"), QString::number(colour));
    if (app_.chart)
        app_.chart->setBackColor(colour);
}

void frmConfiguration::SaveColorGrid()
{
    // Runs only after a colour edit, with at least two rows and a chart.
    if (!colours_changed || grd->rowCount() < 2 || !app_.chart)
        return;
    kv::chart::KVView38 &chart = *app_.chart;
    const std::int16_t selected = chart.testsel();
    for (int s = 0; s < kSlots; ++s) {
        for (int c = 0; c < grd->rowCount(); ++c) {
            const std::int32_t colour = fromQColor(grd->item(c, s + 1)->background().color());
            app_.colours.set(s, c, colour);
            app_.store.write(kAppSettings, kSection,
                             QStringLiteral("color") + twoDigits(s) + twoDigits(c),
                             QString::number(colour));
            // Slot 0's colours also become the chart's own channel colours.
            if (s == 0)
                chart.setGch(std::int16_t(c), kv::chart::chcolor, colour);
        }
        // For each slot holding a loaded test, that test is selected in turn and each channel
        // found by its key gets the slot colour; a key with no channel in that test is skipped.
        if (s < chart.testcount()) {
            chart.setTestsel(std::int16_t(s));
            for (int g = 0; g < grd->rowCount(); ++g) {
                const auto code =
                    static_cast<std::int16_t>(chart.gch(std::int16_t(g), kv::chart::chkey).toInt());
                const std::int16_t ch = chart.FindCh(code);
                if (ch >= 0)
                    chart.setInfo(ch, kv::chart::chcolor, app_.colours.at(s, g));
            }
        }
    }
    // Reselecting the test that was selected before leaves the chart's selection as the operator
    // had it.
    chart.setTestsel(selected);
}

} // namespace kv::config
