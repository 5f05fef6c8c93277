/*
 * Draws a vertical thermometer. redraw paints the frame, tube and value panel in twips, places the
 * eleven scale labels with their ticks and sizes the fonts from the control width. The bar is not
 * painted into the surface: PlaceBar stores its rectangle from value_, Min, Max and the last
 * redraw's geometry, and paintOverlay fills it. setValue therefore only moves the rectangle and
 * repaints the old and new areas, and redraw ends with PlaceBar so the bar follows new geometry.
 */
#include "termo.h"

#include "GaugeHelpers.h"
#include "MemberTable.h"
#include "PropertyBag.h"
#include "PropertyText.h"
#include "TwipsPainter.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv::gauges
{
namespace
{

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kPanel = 0x000060;

using T = termo;
using detail::property;
const detail::Member<termo> kMembers[] = {
    property<T, &T::decs, &T::setDecs>("decs", T::DISPID_decs),
    property<T, &T::speed, &T::setSpeed>("speed", T::DISPID_speed),
    property<T, &T::Caption, &T::setCaption>("Caption", T::DISPID_Caption),
    property<T, &T::value, &T::setValue>("value", T::DISPID_value),
    property<T, &T::Max, &T::setMax>("Max", T::DISPID_Max),
    property<T, &T::Min, &T::setMin>("Min", T::DISPID_Min),
    property<T, &T::Key, &T::setKey>("Key", T::DISPID_Key),
    property<T, &T::Enabled, &T::setEnabled>("Enabled", T::DISPID_Enabled),
    property<T, &T::ForeColor, &T::setForeColor>("ForeColor", T::DISPID_ForeColor),
    property<T, &T::Font, &T::setFont>("Font", T::DISPID_Font),
    property<T, &T::Style, &T::setStyle>("Style", T::DISPID_Style),
};

} // namespace

termo::termo(QWidget *parent)
    : GaugeBase(parent), lblValue_(makeLabel(this, "lblValue", "Arial", 15.75, true)),
      lblCaption_(makeLabel(this, "lblCaption", "MS Sans Serif", 8.25, true))
{
    captionLabel_ = lblCaption_;
    // The labels lblTermo0 to lblTermo10 report presses in their own coordinates; in the test, a
    // press at (2, 3) on lblTermo4 gives 30, 45 twips.
    for (std::size_t i = 0; i < lblTermo_.size(); ++i) {
        const QByteArray name = "lblTermo" + QByteArray::number(static_cast<int>(i));
        lblTermo_[i] =
            makeLabel(this, name.constData(), QStringLiteral("MS Sans Serif"), 8.25, false);
        routeChildMouse(lblTermo_[i], ChildPress::Relative, false);
    }
    lblValue_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    setTextColor(lblValue_, kRed);
    lblCaption_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    keepCaptionFitted(30, 8.25);
    moveTwips(lblCaption_, 240, 60);
    setCaption(QStringLiteral("Exhaust"));
    routeChildMouse(lblValue_, ChildPress::Control, false);
    routeChildMouse(lblCaption_, ChildPress::Relative, false);
    // This equals 255, the color default that ReadProperties uses.
    foreColor_ = kRed;
    // 1200 x 4800 fits sizeRule's four-to-one shape.
    setSizeTwips(1200, 4800);
}

termo::~termo() = default;

QVariant termo::Invoke(int dispid, kv::dispatch::Access access, const QVariantList &args,
                       kv::dispatch::InvokeStatus *status)
{
    return detail::invokeMember<termo>(kMembers, *this, dispid, access, args, status);
}

int termo::DispIdOfName(const QString &name)
{
    return detail::dispIdOfName<termo>(kMembers, name);
}

void termo::setValue(float v)
{
    if (!enabled_) {
        lblValue_->setText(QStringLiteral("- "));
        return;
    }
    value_ = v;
    PlaceBar();
    lblValue_->setText(FormatValue(v, decs_));
}

void termo::PlaceBar()
{
    if (max_ == 0)
        max_ = 1000;
    // A NaN value passes every clamp, since its comparisons are false, and is zeroed by the
    // finiteness check below.
    float v = value_;
    if (v < 0)
        v = 0;
    if (v > max_)
        v = max_;
    if (v < min_)
        v = min_;
    // A scale running downwards (or not at all) shows no bar.
    const float span = max_ - min_;
    // Example: Min 0, Max 1000, value 250 and barLength_ 3740 give a bar 935 twips tall.
    float h = span > 0 ? (v - min_) / span * static_cast<float>(barLength_) : 0.0f;
    if (!std::isfinite(h) || h < 0)
        h = 0;
    const QRect before = pixelRect(bar_);
    // The bar's bottom is the tube panel's bottom at h - bottomMargin_, and it grows upward by h.
    bar_ = QRectF(165, heightTwips() - bottomMargin_ - h, barRight_ - 160, h);
    // The union repaints the old area too, so a shrinking bar leaves no stale red.
    update(before.united(pixelRect(bar_)));
}

void termo::setEnabled(bool enabled)
{
    // There is no change check, so the label colours and bar area are always reapplied.
    enabled_ = enabled;
    ApplyEnabledState();
}

void termo::foreColorChanged()
{
    ApplyEnabledState();
}

void termo::ApplyEnabledState()
{
    setTextColor(lblValue_, enabled_ ? foreColor_ : kDisabledGrey);
    setCaptionEnabled(lblCaption_, enabled_);
    // The bar is drawn only while enabled, so its area is repainted.
    update(pixelRect(bar_));
}

QSize termo::sizeRule(QSize twips) const
{
    // The input height is ignored: width is at least 1000 twips and height is four times it and at
    // least 4000, so 900 gives 1000 x 4000 and 1500 gives 1500 x 6000.
    const int w = std::max(twips.width(), 1000);
    return {w, static_cast<int>(std::max<std::int64_t>(roundClamped(w * 4.0, 0, INT32_MAX), 4000))};
}

QList<QWidget *> termo::fontChildren() const
{
    QList<QWidget *> children(lblTermo_.begin(), lblTermo_.end());
    children << lblValue_ << lblCaption_;
    return children;
}

void termo::paintOverlay(QPainter &painter)
{
    if (barVisible())
        painter.fillRect(pixelRect(bar_), toQColor(kRed));
}

void termo::redraw()
{
    SetColorScheme(style_);
    const SchemeColors &scheme = schemeColors();
    QImage &surface = beginSurface(scheme.schemeBack);
    if (max_ == 0)
        max_ = 1;
    if (!(min_ < max_))
        min_ = 0;

    const int w = widthTwips();
    const int h = heightTwips();
    // At 1200 x 4800 this gives barRight_ 480, bottomMargin_ 660 and barLength_ 4800 - 660 - 400 =
    // 3740, so the bar's top limit sits 100 twips below the tube's top at 300.
    barRight_ = static_cast<std::int16_t>(roundClamped(w * 0.4, 200, INT16_MAX));
    bottomMargin_ = static_cast<std::int32_t>(roundClamped(w * 0.55, 300, INT32_MAX));
    barLength_ = static_cast<std::int32_t>(
        roundClamped(static_cast<double>(h) - bottomMargin_ - 300 - 100, INT32_MIN, INT32_MAX));

    // The scale font is 5 points per 1200 twips, at least 8, so 1200 gives 8 and 2400 gives 10.
    const double s = static_cast<double>(roundClamped(w / 1200.0 * 5, 8, 1000));
    QFont controlFont = Font();
    controlFont.setPointSizeF(s);
    QWidget::setFont(controlFont);

    TwipsPainter painter(surface);
    painter.setFont(controlFont);
    // Half a line height, used to centre each scale label on its tick.
    const double d = static_cast<double>(roundClamped(painter.textHeight() / 2, 0, INT32_MAX));
    painter.setPen(kBlack, 3);
    for (std::size_t i = 0; i < lblTermo_.size(); ++i) {
        // Tick i sits i tenths of barLength_ above the bar's bottom, and label i reads Min plus i
        // tenths of the span, so Min 0 and Max 1000 give 0, 100, up to 1000.
        const double e = static_cast<double>(roundClamped(
            h - bottomMargin_ - barLength_ * static_cast<double>(i) / 10, INT32_MIN, INT32_MAX));
        QLabel *label = lblTermo_[i];
        moveTwips(label, barRight_ + 130, e - d);
        setChildPointSize(label, s);
        label->setText(generalNumberText(min_ + (max_ - min_) / 10.0f * static_cast<float>(i)));
        label->adjustSize();
        painter.line(barRight_, e, barRight_ + 90, e);
    }

    // Kept within the box: nothing of it shows below the box anyway.
    const double valueTop = h - bottomMargin_ + 100;
    placeTwips(lblValue_, 130, valueTop, w - 250, std::min(h - 350.0, h - valueTop));
    QFont valueFont = lblValue_->font();
    valueFont.setFamily(controlFont.family());
    lblValue_->setFont(valueFont);
    // The value text size follows the width: 1200 twips gives 18 points.
    setChildPointSize(lblValue_, w * 0.015);

    painter.frame(w, h, scheme.schemeLight, scheme.schemeDark);
    painter.panel(100, 300, barRight_, h - bottomMargin_, scheme.schemeDark, scheme.schemeFace,
                  kWhite);
    painter.panel(100, h - bottomMargin_ + 100, w - 85, h - 100, scheme.schemeDark, kPanel,
                  scheme.schemeLight);

    PlaceBar();
}

// These defaults match those WriteProperties passes for each key: key empty, max 1000, min 0, decs
// 0, color 255 and caption "Exhaust".
void termo::ReadProperties(const PropertyBag &bag)
{
    key_ = bag.read(QStringLiteral("key"), QString());
    max_ = props::readFloat(bag, QStringLiteral("max"), 1000);
    min_ = props::readFloat(bag, QStringLiteral("min"), 0);
    decs_ = static_cast<std::int16_t>(
        props::readInteger(bag, QStringLiteral("decs"), 0, INT16_MIN, INT16_MAX));
    setForeColor(static_cast<std::uint32_t>(
        props::readInteger(bag, QStringLiteral("color"), 255, 0, UINT32_MAX)));
    setCaption(bag.read(QStringLiteral("caption"), QStringLiteral("Exhaust")));
    readFont(bag);
    ApplyChildFonts(fontChildren(), font());
    redraw();
}

void termo::WriteProperties(PropertyBag &bag) const
{
    bag.write(QStringLiteral("key"), key_, QString());
    props::writeFloat(bag, QStringLiteral("max"), max_, 1000.0f);
    props::writeFloat(bag, QStringLiteral("min"), min_, 0.0f);
    props::writeInteger(bag, QStringLiteral("decs"), decs_, 0);
    props::writeInteger(bag, QStringLiteral("color"), foreColor_, 255);
    bag.write(QStringLiteral("caption"), Caption(), QStringLiteral("Exhaust"));
    writeFont(bag);
}

} // namespace kv::gauges
