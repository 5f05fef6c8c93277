/*
 * Draws a strip chart into a StripPicture. redraw clears the picture and paints the value scale
 * and grid rows from Min and Max. Each enabled setValue then adds a vertical stroke on the
 * rightmost column, from the previous value's height to the new one. Every speed values,
 * startColumn moves the plot left, opens a fresh column and updates the value label. Values are
 * plotted with the plotLeft_, plotBottom_ and pixelsPerUnit_ of the last redraw, so any redraw
 * also wipes the trace drawn so far.
 */
#include "scroller.h"

#include "GaugeHelpers.h"
#include "MemberTable.h"
#include "PropertyBag.h"
#include "PropertyText.h"
#include "StripPicture.h"

#include "platform/fonts/BundledFonts.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv::gauges
{
namespace
{

constexpr std::uint32_t kControlBack = 0x707070;
constexpr std::uint32_t kPictureBack = 0xFFFFE0;
constexpr std::uint32_t kDisabledGrid = 0xD0D0D0;
constexpr std::uint32_t kValueBack = 0xD0F0D0;
constexpr int kFrameHeight = 525;
// Every 50th new column is drawn as a solid grid line; the 49 in between get only dots on the grid
// rows.
constexpr int kGridLineEvery = 50;
// More rows than this cannot be told apart on any screen.
constexpr int kMaxGridRows = 1000;

using S = scroller;
using detail::property;
// Each entry binds a property name and dispatch id to its getter and setter; Invoke and
// DispIdOfName both search this one table, so an entry added here is reachable both ways.
const detail::Member<scroller> kMembers[] = {
    property<S, &S::decs, &S::setDecs>("decs", S::DISPID_decs),
    property<S, &S::speed, &S::setSpeed>("speed", S::DISPID_speed),
    property<S, &S::value, &S::setValue>("value", S::DISPID_value),
    property<S, &S::Key, &S::setKey>("Key", S::DISPID_Key),
    property<S, &S::Max, &S::setMax>("Max", S::DISPID_Max),
    property<S, &S::Min, &S::setMin>("Min", S::DISPID_Min),
    property<S, &S::Caption, &S::setCaption>("Caption", S::DISPID_Caption),
    property<S, &S::ForeColor, &S::setForeColor>("ForeColor", S::DISPID_ForeColor),
    property<S, &S::Enabled, &S::setEnabled>("Enabled", S::DISPID_Enabled),
    property<S, &S::Font, &S::setFont>("Font", S::DISPID_Font),
    property<S, &S::Style, &S::setStyle>("Style", S::DISPID_Style),
};

std::int16_t to16(double v)
{
    return static_cast<std::int16_t>(roundClamped(v, INT16_MIN, INT16_MAX));
}

} // namespace

// Members are built in declaration order, so Frame1_ exists before makeLabel puts the two labels
// inside it.
scroller::scroller(QWidget *parent)
    : GaugeBase(parent), pic_(new StripPicture(this, kPictureBack)), Frame1_(new QFrame(this)),
      lblCaption_(makeLabel(Frame1_, "lblCaption", "MS Sans Serif", 8.25, false)),
      lblValue_(makeLabel(Frame1_, "lblValue", "Arial", 12, true))
{
    pic_->setObjectName(QStringLiteral("pic"));
    QFont picFont(kv::fonts::BundledFamily(QStringLiteral("MS Sans Serif")));
    picFont.setPointSizeF(8.25);
    // Marking every property as set keeps this font from being merged with the control's font when
    // that one changes later.
    picFont.setResolveMask(QFont::AllPropertiesResolved);
    pic_->setFont(picFont);
    placeTwips(pic_, 30, 15, 6855, 3075);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    Frame1_->setAutoFillBackground(true);
    QPalette framePalette = Frame1_->palette();
    framePalette.setColor(QPalette::Window, toQColor(kControlBack));
    Frame1_->setPalette(framePalette);
    // The top is 3075 - 50 = 3025 twips, so the frame covers the picture's lowest 65 twips
    // (picture bottom 15 + 3075 = 3090); redraw keeps this overlap.
    placeTwips(Frame1_, 30, 3075 - 50, 6855, kFrameHeight);

    captionLabel_ = lblCaption_;
    moveTwips(lblCaption_, 120, 210);
    setTextColor(lblCaption_, palette().color(QPalette::HighlightedText).rgb() & 0xFFFFFF);
    setCaption(QStringLiteral("-"));
    lblValue_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblValue_->setFrameShape(QFrame::Box);
    lblValue_->setAutoFillBackground(true);
    QPalette valuePalette = lblValue_->palette();
    valuePalette.setColor(QPalette::Window, toQColor(kValueBack));
    lblValue_->setPalette(valuePalette);
    setTextColor(lblValue_, 0x000000);
    placeTwips(lblValue_, 1110, 150, 1035, 345);

    // Presses on the picture and frame raise MouseDown in control coordinates, while presses on
    // the two labels raise nothing, as StripChartPictureAndFrame checks.
    routeChildMouse(pic_, ChildPress::Control, false);
    routeChildMouse(Frame1_, ChildPress::Control, false);
    routeChildMouse(lblCaption_, ChildPress::Swallow, false);
    routeChildMouse(lblValue_, ChildPress::Swallow, false);
    setMouseTracking(true);
    speed_ = 1;
    // Width 6915 = 30 margin + 6855 picture + 30; height 3600 = 3025 frame top + 525 frame + 50.
    setSizeTwips(6915, 3600);
}

scroller::~scroller() = default;

QVariant scroller::Invoke(int dispid, kv::dispatch::Access access, const QVariantList &args,
                          kv::dispatch::InvokeStatus *status)
{
    return detail::invokeMember<scroller>(kMembers, *this, dispid, access, args, status);
}

int scroller::DispIdOfName(const QString &name)
{
    return detail::dispIdOfName<scroller>(kMembers, name);
}

const QImage &scroller::picture() const
{
    return pic_->image();
}

void scroller::setEnabled(bool enabled)
{
    // Only a change needs a redraw, which picks the grid colour from enabled_ and clears the
    // trace; the label colour is reapplied on every call.
    if (enabled != enabled_) {
        enabled_ = enabled;
        redraw();
    }
    ApplyLabelColor();
    lblCaption_->setEnabled(enabled);
}

void scroller::foreColorChanged()
{
    redraw();
    ApplyLabelColor();
}

void scroller::ApplyLabelColor()
{
    setTextColor(lblValue_, enabled_ ? foreColor_ : kDisabledGrey);
}

QList<QWidget *> scroller::fontChildren() const
{
    return {pic_, Frame1_, lblCaption_, lblValue_};
}

void scroller::mouseMoveEvent(QMouseEvent *)
{
    setCursor(Qt::ArrowCursor);
}

// This is the height in pixels above plotBottom_ for value y under the last redraw's scale; with
// Min 9 and 19 pixels per unit, y = 12 gives 57.
int scroller::gridRowOffset(float y) const
{
    return static_cast<int>(roundClamped((y - min_) * pixelsPerUnit_, INT16_MIN, INT16_MAX));
}

void scroller::redraw()
{
    SetColorScheme(style_);
    gridColor_ = enabled_ ? schemeColors().schemeLight : kDisabledGrid;
    beginSurface(kControlBack);

    // At 6915 x 3600 twips the picture becomes 6845 x 3075 (width less 70, height less the frame),
    // and the frame top is set to 3075 - 50 = 3025.
    const int w = widthTwips();
    const int h = heightTwips();
    const QRectF picAt = twipsGeometry(pic_);
    placeTwips(pic_, picAt.left(), picAt.top(), w - 70, h - twipsGeometry(Frame1_).height());
    const QRectF frameAt = twipsGeometry(Frame1_);
    placeTwips(Frame1_, frameAt.left(), twipsGeometry(pic_).height() - 50,
               twipsGeometry(pic_).width(), frameAt.height());
    pic_->clear();

    QImage &image = pic_->image();
    const int sw = image.width();
    const int sh = image.height();
    QPainter painter(&image);
    painter.setFont(pic_->font());
    const QFontMetricsF metrics(painter.font(), &image);
    double widest = metrics.horizontalAdvance(generalNumberText(max_));
    plotBottom_ = to16(sh - 5);

    // These corrections keep the span below from ever being zero: a Max of 0 becomes 1, and a Min
    // not below Max becomes 0, and both are stored.
    if (max_ == 0)
        max_ = 1;
    if (!(min_ < max_))
        min_ = 0;
    gridStep_ = GridStep(static_cast<double>(max_) - min_);
    // Example: sh = 200 with Min 9 and Max 19 gives 190 / 10 = 19 pixels per unit, leaving five
    // pixels free at top and bottom.
    pixelsPerUnit_ = static_cast<float>((sh - 10) / (static_cast<double>(max_) - min_));

    gridValues_.clear();
    float y = min_;
    // The row cap also ends the loop when gridStep_ is 0 or too small to change y.
    for (int row = 0; y <= max_ && row < kMaxGridRows; ++row, y += gridStep_) {
        gridValues_.append(y);
        // A label wider than the top one (0.25 under 1) widens the margin, not cut at the left.
        widest = std::max(widest, metrics.horizontalAdvance(generalNumberText(y)));
    }
    plotLeft_ = to16(widest + 5);

    // The frame below overlaps the picture's bottom; no label hides under it.
    const double lowestTop = Frame1_->y() - pic_->y() - metrics.height();
    const QColor grid = toQColor(gridColor_);
    painter.setPen(grid);
    for (float value : gridValues_) {
        const int c = gridRowOffset(value);
        const QString text = generalNumberText(value);
        const double left = plotLeft_ - metrics.horizontalAdvance(text) - 5;
        const QString printed = (value >= 0 ? QStringLiteral(" ") : QString()) + text;
        const double top = std::min<double>(plotBottom_ - c - 6, lowestTop);
        painter.drawText(QPointF(left, top + metrics.ascent()), printed);
        if (sw - 1 > plotLeft_)
            painter.drawLine(plotLeft_, plotBottom_ - c, sw - 2, plotBottom_ - c);
    }
    painter.end();
    pic_->stroke(plotLeft_ - 1, 0, plotBottom_, gridColor_);
}

void scroller::setValue(float v)
{
    if (!enabled_) {
        lblValue_->setText(QStringLiteral("- "));
        return;
    }
    // With speed 3, startColumn sets the countdown to 3 and this call leaves 2, so three values
    // share a column and the fourth opens the next.
    if (stepCountdown_ == 0)
        startColumn(v);
    stepCountdown_ -= 1;
    value_ = v;

    const float p = std::min(v, max_);
    double b = (static_cast<double>(p) - min_) * pixelsPerUnit_;
    if (b < 0)
        b = 0;
    const std::int16_t bottom = to16(b);
    // For an unchanged height the stroke runs from plotBottom_ - bottom to one row above it,
    // instead of between two equal rows.
    if (bottom == lastY_)
        lastY_ = static_cast<std::int16_t>(bottom + 1);
    const int x = pic_->image().width() - 1;
    pic_->stroke(x, plotBottom_ - bottom, plotBottom_ - lastY_, foreColor_);
    lastY_ = bottom;
}

void scroller::startColumn(float v)
{
    lblValue_->setText(FormatValue(v, decs_));
    pic_->scrollLeft(plotLeft_, plotBottom_);
    const int x = pic_->image().width() - 1;
    const int sh = pic_->image().height();
    const std::uint32_t light = schemeColors().schemeLight;
    columnCount_ = static_cast<std::int16_t>(columnCount_ + 1);
    if (columnCount_ < kGridLineEvery) {
        pic_->stroke(x, 0, sh, pic_->backColor());
        for (float y : gridValues_)
            pic_->setDot(x, plotBottom_ - std::clamp(gridRowOffset(y), 0, sh), light);
    } else {
        pic_->stroke(x, 0, sh, light);
        columnCount_ = 0;
    }
    // A speed below 1 would never restart the countdown; it steps every value.
    stepCountdown_ = std::max<std::int16_t>(speed_, 1);
}

// Only key, max (19), min (9), caption ("Roller") and the font are read; the caption goes straight
// to the label, and the single redraw at the end rebuilds the scale.
void scroller::ReadProperties(const PropertyBag &bag)
{
    key_ = bag.read(QStringLiteral("key"), QString());
    max_ = props::readFloat(bag, QStringLiteral("max"), 19);
    min_ = props::readFloat(bag, QStringLiteral("min"), 9);
    lblCaption_->setText(bag.read(QStringLiteral("caption"), QStringLiteral("Roller")));
    lblCaption_->adjustSize();
    readFont(bag);
    ApplyChildFonts(fontChildren(), font());
    redraw();
}

// This writes the same keys ReadProperties reads; decs, speed, ForeColor and Style are not saved
// here.
void scroller::WriteProperties(PropertyBag &bag) const
{
    bag.write(QStringLiteral("key"), key_);
    props::writeFloat(bag, QStringLiteral("max"), max_);
    props::writeFloat(bag, QStringLiteral("min"), min_);
    bag.write(QStringLiteral("caption"), Caption());
    writeFont(bag);
}

} // namespace kv::gauges
