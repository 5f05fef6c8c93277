// The full redraw of the dial.
#include "DialTexture.h"
#include "GaugeHelpers.h"
#include "PropertyText.h"
#include "TwipsPainter.h"
#include "gauge.h"

#include <QComboBox>
#include <QLabel>

#include <cmath>

namespace kv::gauges
{
namespace
{

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kHub = 85;
constexpr std::uint32_t kCaptionGrey = 0xD0D0D0;
// A full turn in radians, shared by tick and label angles so that ticks and labels line up.
constexpr float kTurn = 6.2831852f;

// Colour of a Background text: a leading decimal number, or hexadecimal
// after "&H".
std::uint32_t backgroundColor(const QString &text)
{
    // "&H" followed by hex digits reads up to the first non-hex character: "&H00FF00" gives
    // 0x00FF00, and "&HZZ" gives 0.
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        std::uint64_t v = 0;
        for (QChar c : t.mid(2)) {
            const int digit = c.isDigit() ? c.digitValue()
                              : (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'))
                                  ? c.toUpper().unicode() - 'A' + 10
                                  : -1;
            if (digit < 0)
                break;
            // Capping at UINT32_MAX each step keeps v * 16 + 15 inside 64 bits, however long the
            // text is.
            v = std::min<std::uint64_t>(v * 16 + static_cast<std::uint64_t>(digit), UINT32_MAX);
        }
        return static_cast<std::uint32_t>(v);
    }
    // Text without "&H" takes its leading decimal number, rounded and clamped to 0..UINT32_MAX.
    return static_cast<std::uint32_t>(roundClamped(props::leadingNumber(t), 0, UINT32_MAX));
}

// The face less 0x606060; a face too dark for that is halved instead.
std::uint32_t panelEdgeColor(std::uint32_t face)
{
    constexpr std::uint32_t kShade = 0x606060;
    bool fits = true;
    // The subtraction is used only when every byte is at least 0x60, so no byte borrows from the
    // next one: 0xC0C0C0 gives 0x606060.
    for (int shift = 0; shift < 24; shift += 8)
        fits = fits && ((face >> shift) & 0xFF) >= 0x60;
    // Halving shifts each byte right, and the mask clears the bit that slid in from the byte
    // above: 0x80FF20 gives 0x407F10.
    return fits ? face - kShade : (face >> 1) & 0x7F7F7F;
}

// A whole-number twips coordinate.
double whole(double v)
{
    return static_cast<double>(roundClamped(v, -999999, 999999));
}

QString unitSuffix(std::int32_t divisor)
{
    // The suffix is " x100" for 100, while 10000 or more is written as a power: 100000 has six
    // digits and gives " x10e5".
    if (divisor <= 1)
        return {};
    if (divisor < 10000)
        return QStringLiteral(" x") + QString::number(divisor);
    return QStringLiteral(" x10e") + QString::number(QString::number(divisor).size() - 1);
}

} // namespace

void gauge::redraw()
{
    // Scale: a span that leaves no label, or more than fit the count, draws
    // the face alone.
    if (max_ == 0)
        max_ = 1;
    // A minimum that is not below the maximum falls back to 0: min 10 with max 5 becomes min 0.
    if (!(min_ < max_))
        min_ = 0;
    const double span = static_cast<double>(max_) - static_cast<double>(min_);
    // These are reset first, so an infinite or NaN span leaves step 1, divisor 1 and no labels.
    labelStep_ = 1;
    divisor_ = 1;
    labelCount_ = 0;
    if (std::isfinite(span)) {
        divisor_ = DialScale(roundClamped(span, -1000000000000000, 1000000000000000), labelStep_);
        // One label per step, plus one at the start: a span of 5000 with a step of 500 gives 11.
        const double count = std::floor(span) / labelStep_ + 1;
        if (count >= 0.5 && count < INT16_MAX)
            labelCount_ = static_cast<std::int16_t>(roundClamped(count, 1, INT16_MAX));
    }

    SetColorScheme(style_);
    SchemeColors &scheme = schemeColors();
    // schemeBack is changed in the shared scheme, so the texture, the face outline and later users
    // all see the Background colour.
    if (!backgroundText().isEmpty())
        scheme.schemeBack = backgroundColor(backgroundText());
    QImage &surface = beginSurface(scheme.schemeBack);
    // The texture needs both: no Background text, and a first paint already done.
    if (hasPicture_ && painted_) {
        QPainter texture(&surface);
        texture.drawImage(0, 0, dialTexture());
    }

    const int w = widthTwips();
    const int h = heightTwips();
    setTextColor(lblCaption_, kCaptionGrey);
    // The caption and the control font are sized from the width: 3000 twips gives 10 points.
    setChildPointSize(lblCaption_, w / 300.0);
    lblCaption_->adjustSize();
    ApplyEnabledColors();
    QFont controlFont = font();
    controlFont.setPointSizeF(w / 300.0);
    QWidget::setFont(controlFont);

    // For a 3000-twip control the centre is (1500, 1500) and the radius 1350, each clamped into
    // int16.
    centerX_ = static_cast<std::int16_t>(roundClamped(w * 0.5, INT16_MIN, INT16_MAX));
    centerY_ = static_cast<std::int16_t>(roundClamped(h * 0.5, INT16_MIN, INT16_MAX));
    radius_ = static_cast<std::int16_t>(roundClamped(w * 0.45, INT16_MIN, INT16_MAX));

    const double valorWidth = w / 3.2;
    const double valorHeight = w / 7.6;
    // The value label is w/3.2 wide and w/7.6 high, centred on the dial, with its bottom edge half
    // a radius below the centre: for 3000 it is about 937 x 395 with its bottom at 2175.
    placeTwips(lblValor_, centerX_ - valorWidth / 2, centerY_ + radius_ / 2.0 - valorHeight,
               valorWidth, valorHeight);
    setChildPointSize(lblValor_, w / 200.0);

    TwipsPainter painter(surface);
    painter.setFont(font());
    painter.setFill(scheme.schemeFace);
    painter.setPen(scheme.schemeBack, 4);
    // The face disc reaches 20 twips past the radius and is outlined in the back colour.
    painter.circle(centerX_, centerY_, radius_ + 20);
    painter.setFill(std::nullopt);
    const double lit = 0.62831852;
    const double shaded = 3.76991112;
    // Two rings, each split at the same two angles: the outer ring is light on one side and dark
    // on the other, and the ring at the radius has the colours swapped.
    painter.setPen(scheme.schemeLight, 4);
    painter.arc(centerX_, centerY_, radius_ + 60, lit, shaded);
    painter.setPen(scheme.schemeDark, 4);
    painter.arc(centerX_, centerY_, radius_ + 60, shaded, lit);
    painter.arc(centerX_, centerY_, radius_, lit, shaded);
    painter.setPen(scheme.schemeLight, 4);
    painter.arc(centerX_, centerY_, radius_, shaded, lit);

    // This replaces the colour ApplyEnabledColors set above, until the next change of enable state
    // or fore colour.
    needleColor_ = kRed;
    painter.setFill(kHub);
    painter.setPen(kHub, 4);
    painter.circle(centerX_, centerY_, 0.1 * radius_);

    // The scale and the value panel go down before the unit text and the labels, so the text lies
    // on top.
    drawScale(painter);
    drawValuePanel(painter);

    unitText_ = unit_ + unitSuffix(divisor_);
    // The unit text is centred horizontally and sits above the centre, at the centre less half of
    // (radius minus one text line).
    painter.text(centerX_ - painter.textWidth(unitText_) / 2,
                 centerY_ - (radius_ - painter.textHeight()) / 2, unitText_, scheme.schemeText);

    // The bold font stays on the control after redraw, and the labels are drawn in it.
    controlFont.setBold(true);
    QWidget::setFont(controlFont);
    painter.setFont(controlFont);
    drawLabels(painter);

    moveTwips(cmbOptions_, w - twipsGeometry(cmbOptions_).width(), twipsGeometry(cmbOptions_).y());
    // Puts the needles on the new centre and radius; when enabled, this also sets the value and
    // its text to 0.
    setValue(0);
}

void gauge::drawScale(TwipsPainter &painter)
{
    tickCount_ = 0;
    if (labelCount_ < 1)
        return;
    const double w = whole(radius_ * 0.95);
    // Five ticks per label step, so every fifth tick, the long one, falls on a label's angle.
    // Twelve labels give a step of about 0.105 radians and about 60 ticks.
    const float step = kTurn / static_cast<float>(labelCount_) / 5.0f;
    std::uint32_t color = schemeColors().schemeText;
    int n = 0;
    // Float steps may give one extra tick near a full turn; tickCount_ counts those actually
    // drawn.
    for (float t = 0; t <= 6.283185f; t += step, ++tickCount_) {
        const double x = whole(-w * std::sin(t) + centerX_);
        const double y = whole(w * std::cos(t) + centerY_);
        if (t > 4.712389f)
            color = kRed;
        painter.setPen(color, 2);
        // Long ticks run inward to 0.92 of the tick radius; the others are single dots.
        if (n == 0)
            painter.line(x, y, whole(-w * std::sin(t) * 0.92 + centerX_),
                         whole(w * std::cos(t) * 0.92 + centerY_));
        else
            painter.dot(x, y);
        n = (n + 1) % 5;
    }
}

void gauge::drawValuePanel(TwipsPainter &painter)
{
    const SchemeColors &scheme = schemeColors();
    const QRectF v = twipsGeometry(lblValor_);
    painter.setPen(kWhite, 2);
    painter.setFill(scheme.schemeValue);
    // The box reaches 30 twips past the label's right edge and stops 15 twips short of its bottom.
    painter.box(v.left(), v.top(), v.left() + v.width() + 30, v.top() + v.height() - 15);
    painter.setFill(std::nullopt);
    // The darker top and left edges make the panel look sunken.
    painter.setPen(panelEdgeColor(scheme.schemeFace), 2);
    painter.line(v.left(), v.top(), v.left() + v.width() + 30, v.top());
    painter.line(v.left(), v.top(), v.left(), v.top() + v.height() - 15);
}

void gauge::drawLabels(TwipsPainter &painter)
{
    scaleLabels_.clear();
    const double w = whole(radius_ * 0.95);
    const double th = painter.textHeight();
    for (int i = 0; i < labelCount_; ++i) {
        // Label values are divided by the divisor shown in the unit text: min 0, step 500 and
        // divisor 100 give "5" for i = 1.
        const float value = (min_ + static_cast<float>(i) * static_cast<float>(labelStep_)) /
                            static_cast<float>(divisor_);
        const QString text = generalNumberText(value);
        const float p = static_cast<float>(i) * kTurn / static_cast<float>(labelCount_);
        const double tw = painter.textWidth(text);
        // Each label is centred on a point at 0.8 of the tick radius, at the same angle as its
        // long tick.
        const QPoint at(static_cast<int>(centerX_ + whole(-std::sin(p) * w * 0.8 - tw / 2)),
                        static_cast<int>(centerY_ + whole(std::cos(p) * w * 0.8 - th / 2)));
        painter.text(at.x(), at.y(), text, schemeColors().schemeText);
        scaleLabels_.append({text, at});
    }
}

} // namespace kv::gauges
