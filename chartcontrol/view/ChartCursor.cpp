/*
 * Draws a readout cursor: an inverted vertical line at cursorX, a mark where it meets the selected
 * channel's curve in one or two tests, and a panel of channel values at the cursor's row.
 * UpdateCursor erases the last drawing by copying back from the kept picture, moves the cursor and
 * looks up its row through the scale's CursorLookup. DrawCursorPanel reads the sample and the
 * on-curve flags UpdateCursor left. It collects the rows, takes a cached layout, places and paints
 * the panel, and records the panel's rectangle in panelRect_ for the next erase. CursorRowValue
 * decides, for the cursor value and every panel cell, whether a row holds a value.
 */
#include "ChartCursor.h"

#include "ModelAccess.h"

#include "chartcontrol/model/SampleClock.h"

#include <algorithm>
#include <cmath>

namespace kv::chart
{

namespace
{

// At most five channel rows, plus the X row collectRows always adds; DrawCursorPanel's array holds
// kMaxChannelRows + 1.
constexpr int kMaxChannelRows = 5;
// Used only by UpdateCursor's erase, when no painted panel was recorded.
constexpr int kPanelHeight = 102; // six design rows
constexpr int kCellPad = 5;       // blank either side of a value

// E.g. 12.345 with 1 decimal and unit kW gives 12.3 kW.
QString formatValue(float value, int decimals, const QString &unit)
{
    // The unit is data, never part of the format.
    return QString::asprintf("%.*f ", decimals, static_cast<double>(value)) + unit;
}

QString testLabel(int index, const ChartTest &t)
{
    return QStringLiteral("(%1) %2").arg(index + 1).arg(t.header.testName);
}

// The short tag beside a cursor: the cursor's erase covers no more.
QString cursorTag(const QString &label)
{
    return label.left(9);
}

} // namespace

// Gives no value when the row lies outside the test's count0 rows, when power or torque is asked
// at or past its position, or when the filtered sample is NaN. Any other value is scaled by the
// channel's chfactor. For example, row 120 of power with position 118 reads as N/A in the panel.
std::optional<float> CursorRowValue(const ChartTest &test, const ChannelRecord &c,
                                    std::int32_t row)
{
    const int key = itemI(c, chkey);
    // Power and torque end where the smoothing reaches: their position; they
    // hold no value where the smoothing takes in a row written over noise.
    const bool held = row >= 0 && row < test.header.count0 &&
                      ((key != CH_POWER && key != CH_TORQUE) || row < c.pos());
    if (!held)
        return std::nullopt;
    // A channel of its own rate reads the sample it held at the row's time.
    const float value = c.FilteredAt(clockOf(c, test.header).sampleAtRow(row));
    if (std::isnan(value))
        return std::nullopt;
    return value * itemF(c, chfactor);
}

// True only when the second cursor is enabled, there are at least two tests, the two selections
// differ and neither is negative, and the second test is loaded and visible.
bool ChartCursor::secondTestShown() const
{
    ChartSources &s = scale_.sources();
    if (!props_.SecondaryTest || s.testCount() <= 1 || props_.TestSelCUR == props_.TestSelCUR2 ||
        props_.TestSelCUR2 < 0)
        return false;
    const ChartTest *t = s.loadedTest(props_.TestSelCUR2);
    return t && t->header.visible;
}

// Copies back from the kept picture, reaching 15 pixels further left than left.
void ChartCursor::restore(ChartCanvas &canvas, int left, int top, int right, int bottom) const
{
    canvas.restoreRect(cornerRect(left - 15, top, right, bottom));
}

// The right edge keeps a 10-pixel margin. The top and left clamps come last, so a panel larger
// than the chart sits at 0.
void ChartCursor::LimitPanelPosition(int &x, int &y, int width, int height) const
{
    if (y > scale_.height - height)
        y = scale_.height - height;
    if (y < 0)
        y = 0;
    if (x > scale_.width - width - 10)
        x = scale_.width - width - 10;
    if (x < 0)
        x = 0;
}

// Each value column grows to its widest text plus 5 pixels on each side, and the name column to
// its widest name plus 15. With two tests the columns start at 70, 70 and 85. Rows are at least 14
// pixels high.
ChartCursor::PanelLayout ChartCursor::layoutPanel(ChartCanvas &canvas, const Row *rows, int n,
                                                  bool second, const QString (&headers)[3]) const
{
    PanelLayout l;
    if (second) {
        l.columns[0] = 70;
        l.columns[1] = 70;
        l.columns[2] = 85;
    }
    l.rowHeight = std::max(14, canvas.textHeight());
    const auto fit = [&](int &column, const QString &text) {
        column = std::max(column, canvas.textWidth(text) + 2 * kCellPad);
    };
    for (int i = 0; i < n; ++i) {
        l.nameWidth = std::max(l.nameWidth, canvas.textWidth(rows[i].name) + 3 * kCellPad);
        fit(l.columns[0], rows[i].text1);
        if (second) {
            fit(l.columns[1], rows[i].text2);
            fit(l.columns[2], rows[i].text3);
        }
    }
    for (int c = 0; c < (second ? 3 : 1); ++c)
        fit(l.columns[c], headers[c]);
    return l;
}

// Measures again only when the font or any text has changed. The 0x1F separator keeps neighbouring
// texts apart, so the names ab and c do not make the same key as a and bc.
const ChartCursor::PanelLayout &ChartCursor::keptLayout(ChartCanvas &canvas, const ChartFont &font,
                                                        const Row *rows, int n, bool second,
                                                        const QString (&headers)[3])
{
    constexpr QChar kSeparator(0x1F);
    QString key = font.face + kSeparator + QString::number(font.height) + kSeparator +
                  QString::number(font.weight) + (second ? u'2' : u'1');
    for (const QString &h : headers)
        key += kSeparator + h;
    for (int i = 0; i < n; ++i)
        key += kSeparator + rows[i].name + kSeparator + rows[i].text1 + kSeparator +
               rows[i].text2 + kSeparator + rows[i].text3;
    if (key != layoutKey_) {
        layout_ = layoutPanel(canvas, rows, n, second, headers);
        layoutKey_ = std::move(key);
    }
    return layout_;
}

QPoint ChartCursor::placePanel(int y0, const PanelLayout &layout, int rows) const
{
    // Below the cursor, the values starting at its line; where that would
    // hide the X axis's labels, above the cursor, else below the labels.
    const int w = layout.width(), h = layout.height(rows);
    const auto coversLabels = [&](int top) {
        return top < scale_.xLabelBottom && top + h > scale_.xLabelTop;
    };
    // Puts the name column left of the cursor, so the first value column starts at cursorX unless
    // the clamp moves it.
    int x = cursorX - layout.nameWidth;
    int y = y0 + 10;
    LimitPanelPosition(x, y, w, h);
    if (!coversLabels(y))
        return {x, y};
    // Falls back in turn to above the cursor, just below the labels and just above them, each one
    // clamped; if all of them cover the labels, the first place stands.
    for (int top : {y0 - 10 - h, scale_.xLabelBottom, scale_.xLabelTop - h}) {
        int ty = top;
        LimitPanelPosition(x, ty, w, h);
        if (!coversLabels(ty))
            return {x, ty};
    }
    return {x, y};
}

void ChartCursor::UpdateCursor(ChartCanvas &canvas, std::optional<QPoint> pos)
{
    ChartSources &s = scale_.sources();
    const bool second = secondTestShown();
    // Erases what the last DrawCursorPanel left: its recorded panel, or a default-sized panel near
    // the cursor when none was recorded, along with the line and the marks. It then clears the
    // record.
    QRect panel = panelRect_;
    if (panel.isEmpty()) {
        int px = cursorX - 125;
        int py = (second ? std::max(cursorY, secondY) : cursorY) + 10;
        LimitPanelPosition(px, py, panelWidth(), kPanelHeight);
        panel = QRect(px, py, panelWidth(), kPanelHeight);
    }
    restore(canvas, cursorX, 0, cursorX + 1, scale_.height);
    restore(canvas, cursorX - 60, cursorY - 8, cursorX + 10, cursorY + 8);
    if (second)
        restore(canvas, secondX - 60, secondY - 8, secondX + 10, secondY + 8);
    if (s.testCount() > 0)
        restore(canvas, panel.left(), panel.top(), panel.right() + 1, panel.bottom() + 1);
    panelRect_ = QRect();

    if (pos) {
        cursorX = pos->x();
        cursorY = pos->y();
    }
    if (props_.TestSelCUR < 0 || props_.TestSelCUR > s.testCount() - 1)
        props_.TestSelCUR = 0;
    if (s.testCount() == 0)
        return;
    const ChannelRecord *selected = s.grdTest().channelAt(s.grdTest().selectedChannel);
    // The cursor follows the channel selected in the grid test, found in the cursor test by its
    // key. A k below 0 leaves the cursor off the curve with its y at 0.
    const int key = selected ? itemI(*selected, chkey) : -1;
    ChartTest *cursorTest = s.loadedTest(props_.TestSelCUR);
    const int k = cursorTest->FindChannel(key);
    scale_.CursorLookup(cursorX, cursorY, props_.curPos, props_.curValueX, props_.curValueY, k,
                        cursorTest);
    onCurve1 = k >= 0;
    if (!onCurve1)
        cursorY = 0;
    // The value read out is the cursor sample's, as the panel shows it; the
    // line between samples only places the cursor mark.
    if (const ChannelRecord *c = cursorTest->channelAt(k))
        props_.curValueY = CursorRowValue(*cursorTest, *c, props_.curPos).value_or(0.0f);

    // The second cursor uses the same channel key. Its looked-up x and y values are discarded;
    // only its sample and position are kept.
    if (secondTestShown()) {
        secondSample = 0;
        if (pos) {
            secondX = pos->x();
            secondY = pos->y();
        }
        ChartTest *t2 = s.loadedTest(props_.TestSelCUR2);
        const int k2 = t2->FindChannel(key);
        float unusedX = 0, unusedY = 0;
        scale_.CursorLookup(secondX, secondY, secondSample, unusedX, unusedY, k2, t2);
        onCurve2 = k2 >= 0;
        if (!onCurve2)
            secondY = 0;
    }
}

// Any selection outside 0..testCount-1 becomes 0.
void ChartCursor::clampTestSelections()
{
    const int last = scale_.sources().testCount() - 1;
    if (props_.TestSelCUR < 0 || props_.TestSelCUR > last)
        props_.TestSelCUR = 0;
    if (props_.TestSelCUR2 < 0 || props_.TestSelCUR2 > last)
        props_.TestSelCUR2 = 0;
}

// Fills rows with the selected channel first, then the other channels with a visible scale and
// curve in index order, up to five. It skips channels the cursor test lacks, appends the X row and
// returns the count.
int ChartCursor::collectRows(ChartTest &cursorTest, ChartTest *second, Row *rows)
{
    ChartTest &grd = scale_.sources().grdTest();
    const int selected = grd.selectedChannel;
    int n = 0;
    for (int step = -1; step < grd.channelCount() && n < kMaxChannelRows; ++step) {
        const int index = step < 0 ? selected : step;
        if (step >= 0 && index == selected)
            continue;
        const ChannelRecord *g = grd.channelAt(index);
        if (!g)
            continue;
        const ChannelItems gi(*g);
        if (!(gi.scaleVisible && gi.visible) && index != selected)
            continue;
        ChannelRecord *c = cursorTest.channelAt(cursorTest.FindChannel(gi.key));
        if (!c)
            continue;
        Row &row = rows[n++];
        row.name = itemS(*c, chname).leftJustified(10, QLatin1Char(' '));
        int decimals = itemI(*c, chdecs);
        // More than 9 decimals is cut to 9 and written back to the channel; a negative count
        // formats as 0 but is left as stored.
        if (decimals > 9) {
            decimals = 9;
            setItem(*c, chdecs, decimals);
        }
        decimals = std::max(decimals, 0);
        const QString unit = itemS(*c, chunit);
        const std::optional<float> read = CursorRowValue(cursorTest, *c, props_.curPos);
        const float value = read.value_or(0.0f);
        row.text1 = read ? formatValue(value, decimals, unit) : QStringLiteral("N/A");
        if (!second)
            continue;
        const ChannelRecord *c2 = second->channelAt(second->FindChannel(gi.key));
        const std::optional<float> read2 =
            c2 ? CursorRowValue(*second, *c2, secondSample) : std::nullopt;
        // DIF is the second test's value minus the cursor test's, and the cursor test's value
        // counts as 0 when it holds none at its row.
        if (read2) {
            row.text2 = formatValue(*read2, decimals, unit);
            row.text3 = formatValue(*read2 - value, decimals, unit);
        } else {
            row.text2 = row.text3 = QStringLiteral("N/A");
        }
    }
    Row &x = rows[n++];
    x.name = QStringLiteral("X");
    x.text1 = QString::asprintf(scale_.mode > 0 ? "%0.1f " : "%0.3f ",
                                static_cast<double>(props_.curValueX)) +
              scale_.caption;
    return n;
}

// Returns without drawing while running, when there are no tests or grid channels, when labels are
// off, or when the cursor test is hidden.
void ChartCursor::DrawCursorPanel(ChartCanvas &canvas)
{
    ChartSources &s = scale_.sources();
    if (props_.running || s.testCount() == 0 || s.grdTest().channelCount() == 0 ||
        !props_.ShowLabel)
        return;
    clampTestSelections();
    ChartTest &cursorTest = *s.loadedTest(props_.TestSelCUR);
    if (!cursorTest.header.visible)
        return;
    const bool second = secondTestShown();
    ChartTest *secondTest = second ? s.loadedTest(props_.TestSelCUR2) : nullptr;
    Row rows[kMaxChannelRows + 1];
    const int n = collectRows(cursorTest, secondTest, rows);

    const ChartFont font = host_.controlFont();
    canvas.setFont(font);
    const QString label1 = testLabel(props_.TestSelCUR, cursorTest);
    canvas.setTextAlign(TextAlign::Right);
    canvas.setTextColour(kWhite);
    canvas.setTextBackground(kBlack);
    // The mark is a 20-by-1 inverted strip across the curve at the cursor's height.
    if (onCurve1)
        canvas.invertRect(cornerRect(cursorX - 10, cursorY, cursorX + 10, cursorY + 1));
    int y0 = cursorY;
    if (second) {
        // The panel goes below the lower of the two marks.
        y0 = std::max(cursorY, secondY);
        if (onCurve1)
            canvas.drawText(cursorX - 10, cursorY - 6, cursorTag(label1));
        if (onCurve2) {
            canvas.invertRect(cornerRect(secondX - 10, secondY, secondX + 10, secondY + 1));
            canvas.drawText(secondX - 10, secondY - 6,
                            cursorTag(testLabel(props_.TestSelCUR2, *secondTest)));
        }
    }
    canvas.invertRect(cornerRect(cursorX, 0, cursorX + 1, scale_.height));

    canvas.setTextAlign(TextAlign::Left);
    canvas.setTextColour(kBlack);
    const QString headers[3] = {label1,
                                second ? testLabel(props_.TestSelCUR2, *secondTest) : QString(),
                                second ? QStringLiteral("DIF") : QString()};
    const PanelLayout l = keptLayout(canvas, font, rows, n, second, headers);
    const QPoint at = placePanel(y0, l, n);
    const int px = at.x(), py = at.y(), w = l.width(), rh = l.rowHeight;
    panelRect_ = QRect(px, py, w, l.height(n));
    // Left edges of the value columns, each one following the previous column's width.
    int edges[3] = {px + l.nameWidth, 0, 0};
    edges[1] = edges[0] + l.columns[0];
    edges[2] = edges[1] + l.columns[1];
    // The first data row gets its own fill, 2 pixels taller. The rest of the body gets another,
    // and the header row is filled only from the first value column rightwards.
    canvas.fillRect(cornerRect(px, py + rh, px + w, py + 2 * rh + 2), kPanelFirstRow);
    canvas.fillRect(cornerRect(px, py + 2 * rh + 2, px + w, py + l.height(n)), kPanelBody);
    canvas.fillRect(cornerRect(edges[0], py, px + w, py + rh), kPanelBody);
    canvas.setTextBackground(kPanelBody);
    for (int c = 0; c < (second ? 3 : 1); ++c)
        canvas.drawText(edges[c] + kCellPad, py, headers[c]);
    canvas.setTextBackground(kPanelFirstRow);
    int y = py + rh;
    for (int i = 0; i < n; ++i) {
        canvas.drawText(px + 10, y, rows[i].name);
        canvas.drawText(edges[0] + kCellPad, y, rows[i].text1);
        if (second) {
            canvas.drawText(edges[1] + kCellPad, y, rows[i].text2);
            canvas.drawText(edges[2] + kCellPad, y, rows[i].text3);
        }
        // Each row gets an inverted 1-pixel rule along its top. After the first row the body
        // colour takes over, and 2 pixels are added to match that row's taller fill.
        canvas.invertRect(cornerRect(px, y, px + w, y + 1));
        if (i == 0) {
            canvas.setTextBackground(kPanelBody);
            y += 2;
        }
        y += rh;
    }
    // Inverted dividers run down each value column's left edge, from the panel top to below the
    // last row.
    for (int c = 0; c < (second ? 3 : 1); ++c)
        canvas.invertRect(cornerRect(edges[c], py, edges[c] + 1, y));
    canvas.restoreFont();
}

} // namespace kv::chart
