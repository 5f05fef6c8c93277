/*
 * Gives the gauge controls their shared widget behaviour. A stored property is handed to a hook
 * the subclass implements. The size is kept in twips, passed through the subclass size rule and
 * converted to pixels. Drawing goes into a kept image that paintEvent copies back before the
 * subclass overlay. Once keepCaptionFitted has been called, the caption label is shrunk to fit the
 * width or makes the control wider. Fonts keep two families: the chosen one, which is reported and
 * stored, and the bundled one actually drawn, which changeEvent spreads to the children.
 */
#include "GaugeBase.h"

#include "GaugeHelpers.h"
#include "PropertyBag.h"
#include "PropertyText.h"
#include "TwipsPainter.h"

#include "platform/dispatch/EventCodes.h"
#include "platform/fonts/BundledFonts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv::gauges
{
namespace
{

// Rounds to the nearest pixel with halves to even and bounds the result to ±1000000, so huge twips
// cannot overflow int; e.g. 22 twips is 1.47 and gives 1, 22.5 gives 2 and 7.5 gives 0.
int toPixels(double twips)
{
    return static_cast<int>(roundClamped(twips / kTwipsPerPixel, -1000000, 1000000));
}

QSize pixelSize(QSize twips)
{
    return {toPixels(twips.width()), toPixels(twips.height())};
}

} // namespace

GaugeBase::GaugeBase(QWidget *parent) : QWidget(parent)
{
    // The kept surface covers every pixel, so Qt need not clear the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

GaugeBase::~GaugeBase() = default;

QString GaugeBase::Caption() const
{
    // captionLabel_ is used here without a null check, so the subclass must create it before the
    // caption is read or set.
    return captionLabel_->text();
}

void GaugeBase::setCaption(const QString &caption)
{
    captionLabel_->setText(caption);
    captionLabel_->adjustSize();
    // A width below the caption's minimum goes through setSizeTwips, which widens the control and
    // refits the caption there; otherwise only the font size is refitted.
    if (twips_.width() < captionMinTwips())
        setSizeTwips(twips_.width(), twips_.height()); // grows for the caption
    else
        fitCaption();
    captionChanged();
}

void GaugeBase::setMax(float max)
{
    max_ = max;
    scaleChanged();
}

void GaugeBase::setMin(float min)
{
    min_ = min;
    scaleChanged();
}

void GaugeBase::setKey(const QString &key)
{
    key_ = key;
    keyChanged();
}

void GaugeBase::setForeColor(std::uint32_t color)
{
    foreColor_ = color;
    foreColorChanged();
}

QFont GaugeBase::Font()
{
    // The current family is pushed to the children before answering, and the answer names the
    // chosen family rather than the bundled one the widget draws in.
    ApplyChildFonts(fontChildren(), font());
    QFont f = font();
    f.setFamily(chosenFamily());
    return f;
}

void GaugeBase::setFont(const QFont &font)
{
    family_ = font.family();
    QFont drawn = font;
    drawn.setFamily(kv::fonts::BundledFamily(family_));
    QWidget::setFont(drawn);
    ApplyChildFonts(fontChildren(), drawn);
}

QString GaugeBase::chosenFamily() const
{
    return family_.isEmpty() ? font().family() : family_;
}

void GaugeBase::setStyle(std::int16_t style)
{
    style_ = style;
    redraw();
}

void GaugeBase::setSizeTwips(int width, int height)
{
    // Never narrower than the caption needs at its smallest size.
    twips_ = sizeRule(QSize(std::max(width, captionMinTwips()), height));
    const QSize pixels = pixelSize(twips_);
    // Skipping a matching size also stops the round trip through resizeEvent.
    if (size() != pixels)
        resize(pixels);
    // Redraws even without a resize: e.g. 150 and 157 twips both give 10 pixels, yet the drawing
    // can differ.
    redraw();
    fitCaption();
}

void GaugeBase::keepCaptionFitted(double marginTwips, double pointSize)
{
    // A negative margin, the initial -1, means no fitting; this call turns fitting on and fits at
    // once.
    captionMargin_ = marginTwips;
    captionPoints_ = pointSize;
    fitCaption();
}

int GaugeBase::captionMinTwips() const
{
    if (captionMargin_ < 0 || !captionLabel_)
        return 0;
    QFont f = captionLabel_->font();
    f.setPointSizeF(kMinCaptionPoints);
    // Example: text 40 px wide at 6 points with a 60-twip margin (4 px) needs 40 + 1 + 8 = 49 px,
    // which becomes 735 twips, truncated when scaled back.
    const int pixels = QFontMetrics(f).horizontalAdvance(captionLabel_->text()) + 1 +
                       2 * toPixels(captionMargin_);
    return static_cast<int>(pixels * kTwipsPerPixel);
}

void GaugeBase::fitCaption()
{
    QLabel *label = captionLabel_;
    if (captionMargin_ < 0 || !label)
        return;
    const int margin = toPixels(captionMargin_);
    // room is at least 1, so a control narrower than its margins still measures against a positive
    // width.
    const int room = std::max(1, width() - 2 * margin);
    QFont f = label->font();
    f.setPointSizeF(captionPoints_);
    // Steps down a quarter point at a time from captionPoints_ until the text fits, never below
    // kMinCaptionPoints; at that floor the text may still overflow room, which captionMinTwips
    // meets by widening the control.
    while (f.pointSizeF() > kMinCaptionPoints &&
           QFontMetrics(f).horizontalAdvance(label->text()) > room)
        f.setPointSizeF(std::max(kMinCaptionPoints, f.pointSizeF() - 0.25));
    // A full resolve mask stops later font changes of the control from reaching the label and
    // undoing the fitted size; ApplyChildFonts sets only the family.
    f.setResolveMask(QFont::AllPropertiesResolved);
    label->setFont(f);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The label keeps the vertical position the subclass gave it; only x, width and height follow
    // the fit.
    label->setGeometry(margin, label->y(), room, lineHeight(f, label->text()));
}

void GaugeBase::routeChildMouse(QWidget *child, ChildPress press, bool doubleClick)
{
    // Routes are appended without a duplicate check; eventFilter acts on the first route found for
    // a child.
    routes_.append({child, press, doubleClick});
    child->installEventFilter(this);
}

void GaugeBase::raiseMouseDown(const QMouseEvent *event, QPointF originTwips)
{
    // The pixel position is scaled to twips and then moved by the origin; e.g. a press at (10, 4)
    // px on a Control child at (20, 30) px gives (150, 60) + (300, 450) = (450, 510).
    const QPointF p = event->position() * kTwipsPerPixel + originTwips;
    emit MouseDown(dispatch::ButtonCode(event->button()), dispatch::ShiftCode(event->modifiers()),
                   static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void GaugeBase::readFont(const PropertyBag &bag)
{
    QFont f = font();
    family_ = bag.read(QStringLiteral("FontName"), QStringLiteral("Arial"));
    f.setFamily(kv::fonts::BundledFamily(family_));
    const float size = props::readFloat(bag, QStringLiteral("FontSize"), 9.75f);
    // A size outside (0, 1000) leaves the current point size, including a text that reads as 0.
    if (size > 0 && size < 1000)
        f.setPointSizeF(size);
    charSet_ = static_cast<std::int16_t>(
        props::readInteger(bag, QStringLiteral("CharSet"), 0, INT16_MIN, INT16_MAX));
    // Setting the widget font raises FontChange, and changeEvent then spreads it to the children
    // and refits the caption.
    QWidget::setFont(f);
}

void GaugeBase::writeFont(PropertyBag &bag) const
{
    bag.write(QStringLiteral("FontName"), chosenFamily());
    // Written with four decimals, so a size like 9.75 reads back unchanged.
    props::writeFixed(bag, QStringLiteral("FontSize"), font().pointSizeF());
    props::writeInteger(bag, QStringLiteral("CharSet"), charSet_);
}

QImage &GaugeBase::beginSurface(std::uint32_t backColor)
{
    // Discards what was drawn before. The caller draws into the returned image, and the update
    // queued here paints it once control returns to the event loop.
    surface_ = makeSurface(size(), backColor);
    update();
    return surface_;
}

void GaugeBase::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Only the exposed rectangles are copied; the overlay is drawn on top at every paint and is
    // never kept in surface_.
    for (const QRect &r : event->region())
        painter.drawImage(r, surface_, r);
    paintOverlay(painter);
}

void GaugeBase::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A family that arrives through QWidget is the one chosen; it is
        // drawn in the bundled family standing in for it.
        const QString family = font().family();
        if (family != kv::fonts::BundledFamily(chosenFamily()))
            family_ = family;
        if (const QString drawn = kv::fonts::BundledFamily(chosenFamily()); drawn != family) {
            QFont f = font();
            f.setFamily(drawn);
            QWidget::setFont(f); // spreads with its own change
            return;
        }
        ApplyChildFonts(fontChildren(), font());
        fitCaption();
    }
}

void GaugeBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize from outside that disagrees with the twips size is converted back (e.g. 100 px to
    // 1500 twips) and sent through the size rule; once the pixels match, this check stops.
    if (size() != pixelSize(twips_))
        setSizeTwips(static_cast<int>(width() * kTwipsPerPixel),
                     static_cast<int>(height() * kTwipsPerPixel));
}

void GaugeBase::mousePressEvent(QMouseEvent *event)
{
    raiseMouseDown(event, {});
}

void GaugeBase::mouseDoubleClickEvent(QMouseEvent *)
{
    emit DblClick();
}

bool GaugeBase::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if (!press && !doubleClick)
        return QWidget::eventFilter(watched, event);
    // Only objects with a route are handled; others fall through to QWidget.
    for (const ChildRoute &route : routes_) {
        if (route.child != watched)
            continue;
        if (doubleClick) {
            if (route.doubleClick)
                emit DblClick();
            // A double click on a routed child is always consumed, and it raises DblClick only
            // when the route asks for it.
            return true;
        }
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (route.press == ChildPress::Relative)
            raiseMouseDown(mouse, {});
        else if (route.press == ChildPress::Control)
            raiseMouseDown(mouse, QPointF(route.child->pos()) * kTwipsPerPixel);
        // A press is consumed in every mode; Swallow raises nothing.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &family, double pointSize,
                  bool bold)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont f(kv::fonts::BundledFamily(family));
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    // A full resolve mask keeps the label's size and weight when the control's font changes.
    f.setResolveMask(QFont::AllPropertiesResolved);
    label->setFont(f);
    return label;
}

void setChildPointSize(QWidget *child, double pointSize)
{
    // Written as !(pointSize > 0) so that NaN is rejected along with sizes of zero or less and
    // sizes over 1000.
    if (!(pointSize > 0) || pointSize > 1000)
        return;
    QFont f = child->font();
    f.setPointSizeF(pointSize);
    f.setResolveMask(QFont::AllPropertiesResolved);
    child->setFont(f);
}

void setTextColor(QWidget *child, std::uint32_t color)
{
    // A disabled child keeps the greyed text of its style.
    QPalette palette = child->palette();
    // The Disabled group is left alone, so the style's grey still shows.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, toQColor(color));
        palette.setColor(group, QPalette::Text, toQColor(color));
    }
    child->setPalette(palette);
}

void setCaptionEnabled(QLabel *caption, bool enabled)
{
    QPalette palette = caption->palette();
    // Disabled text takes the active colour, so disabling changes the state but not the caption's
    // look.
    palette.setColor(QPalette::Disabled, QPalette::WindowText,
                     palette.color(QPalette::Active, QPalette::WindowText));
    caption->setPalette(palette);
    caption->setEnabled(enabled);
}

void placeTwips(QWidget *child, double left, double top, double width, double height)
{
    child->setGeometry(pixelRect(QRectF(left, top, width, height)));
}

int lineHeight(const QFont &font, const QString &text)
{
    const QFontMetrics fm(font);
    return std::max(fm.height(),
                    fm.boundingRect(QRect(), Qt::AlignLeft | Qt::AlignTop, text).height());
}

void moveTwips(QWidget *child, double left, double top)
{
    child->move(toPixels(left), toPixels(top));
}

QRectF twipsGeometry(const QWidget *child)
{
    const QRect g = child->geometry();
    return {g.x() * kTwipsPerPixel, g.y() * kTwipsPerPixel, g.width() * kTwipsPerPixel,
            g.height() * kTwipsPerPixel};
}

QRect pixelRect(QRectF twips)
{
    // Negative widths or heights become 0; each value is rounded on its own, so the rounded left
    // plus width may differ from the rounded right.
    return QRect(toPixels(twips.left()), toPixels(twips.top()),
                 std::max(0, toPixels(twips.width())), std::max(0, toPixels(twips.height())));
}

} // namespace kv::gauges
