/*
 * Holds a numeric readout control: a right-aligned value label in a sunken panel inside a raised
 * frame, with a caption label above. It starts at 1200 x 840 twips, and its height follows its
 * width through sizeRule. The value text shrinks to fit the label's width, and the label grows to
 * fit the font's line height; these run after setValue, redraw and font changes. Invoke and
 * DispIdOfName go through the kMembers table. ReadProperties and WriteProperties use a property
 * bag with fixed defaults.
 */
#include "number.h"

#include "GaugeHelpers.h"
#include "MemberTable.h"
#include "PropertyBag.h"
#include "PropertyText.h"
#include "TwipsPainter.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace kv::gauges
{
namespace
{

constexpr std::uint32_t kWhite = 0xFFFFFF;

using N = number;
using detail::property;
const detail::Member<number> kMembers[] = {
    property<N, &N::decs, &N::setDecs>("decs", N::DISPID_decs),
    property<N, &N::speed, &N::setSpeed>("speed", N::DISPID_speed),
    property<N, &N::Caption, &N::setCaption>("Caption", N::DISPID_Caption),
    property<N, &N::value, &N::setValue>("value", N::DISPID_value),
    property<N, &N::ForeColor, &N::setForeColor>("ForeColor", N::DISPID_ForeColor),
    property<N, &N::Key, &N::setKey>("Key", N::DISPID_Key),
    property<N, &N::Enabled, &N::setEnabled>("Enabled", N::DISPID_Enabled),
    property<N, &N::Max, &N::setMax>("Max", N::DISPID_Max),
    property<N, &N::Min, &N::setMin>("Min", N::DISPID_Min),
    property<N, &N::Font, &N::setFont>("Font", N::DISPID_Font),
    property<N, &N::Style, &N::setStyle>("Style", N::DISPID_Style),
};

} // namespace

number::number(QWidget *parent)
    : GaugeBase(parent), lblValue_(makeLabel(this, "lblValue", "Arial", 18.75, true)),
      lblCaption_(makeLabel(this, "lblCaption", "MS Sans Serif", 8.25, true))
{
    captionLabel_ = lblCaption_;
    lblValue_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Only the position is set here; redraw sizes the label from the control's size.
    moveTwips(lblValue_, 120, 300);
    setTextColor(lblValue_, 0x000000);
    lblCaption_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    keepCaptionFitted(30, 8.25);
    moveTwips(lblCaption_, 225, 30);
    setCaption(QStringLiteral("channel"));
    routeChildMouse(lblValue_, ChildPress::Control, true);
    routeChildMouse(lblCaption_, ChildPress::Control, false);
    // 1200 twips is also the reference width for fitValueWidth's font size.
    setSizeTwips(1200, 840);
}

number::~number() = default;

QVariant number::Invoke(int dispid, kv::dispatch::Access access, const QVariantList &args,
                        kv::dispatch::InvokeStatus *status)
{
    return detail::invokeMember<number>(kMembers, *this, dispid, access, args, status);
}

int number::DispIdOfName(const QString &name)
{
    return detail::dispIdOfName<number>(kMembers, name);
}

void number::setValue(float v)
{
    // While disabled, values are ignored altogether, and value_ keeps its last value.
    if (!enabled_)
        return;
    setTextColor(lblValue_, foreColor_);
    value_ = v;
    lblValue_->setText(FormatValue(v, decs_));
    fitValueWidth();
}

void number::setEnabled(bool enabled)
{
    // Setting the same state again does nothing. Enabling does not replace the "- " text; the next
    // setValue does that.
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (enabled) {
        setTextColor(lblValue_, foreColor_);
    } else {
        lblValue_->setText(QStringLiteral("- "));
        setTextColor(lblValue_, kDisabledGrey);
    }
    setCaptionEnabled(lblCaption_, enabled);
}

void number::foreColorChanged()
{
    setTextColor(lblValue_, foreColor_);
}

QSize number::sizeRule(QSize twips) const
{
    // The height follows the width: 1200 wide gives 820 high.
    return {twips.width(),
            static_cast<int>(roundClamped(twips.width() * 0.35 + 400, 0, INT32_MAX))};
}

QList<QWidget *> number::fontChildren() const
{
    return {lblValue_, lblCaption_};
}

void number::redraw()
{
    SetColorScheme(style_);
    const SchemeColors &scheme = schemeColors();
    QImage &surface = beginSurface(scheme.schemeBack);
    const int w = widthTwips();
    const int h = heightTwips();
    TwipsPainter painter(surface);
    // The 3-pixel width set here is the one frame and panel keep.
    painter.setPen(scheme.schemeLight, 3);
    painter.frame(w, h, scheme.schemeLight, scheme.schemeDark);
    // The panel runs from (100, 230) to (w - 85, h - 100), inside the frame's one-pixel edges.
    painter.panel(100, 230, w - 85, h - 100, scheme.schemeDark, scheme.schemeFace, kWhite);

    const QRectF at = twipsGeometry(lblValue_);
    // The label keeps its position and is sized w - 250 by h - 350: 950 x 490 for 1200 x 840.
    placeTwips(lblValue_, at.left(), at.top(), w - 250, h - 350);
    QFont valueFont = lblValue_->font();
    // Only the family comes from the control's font; the fit steps below choose the size.
    valueFont.setFamily(font().family());
    lblValue_->setFont(valueFont);
    fitValueWidth();
    fitValueHeight();
}

void number::changeEvent(QEvent *event)
{
    GaugeBase::changeEvent(event);
    // The base handles the change first, then the label's height is fitted to the new font.
    if (event->type() == QEvent::FontChange)
        fitValueHeight();
}

void number::fitValueWidth()
{
    // The value's size follows the control's width; a value wider than its
    // label (five digits in a small box) is drawn smaller rather than cut.
    double size = widthTwips() / 1200.0 * 19;
    QFont font = lblValue_->font();
    const QString text = lblValue_->text();
    const int room = lblValue_->contentsRect().width();
    for (int tries = 0; tries < 8 && size > 1; ++tries) {
        font.setPointSizeF(size);
        const int needed = QFontMetrics(font).horizontalAdvance(text);
        if (needed <= room)
            break;
        // Shrinks in proportion, less a quarter point to land under the width, and never below 1
        // point. For example 19 points needing 300 pixels of 200 becomes about 12.4. At most eight
        // tries are made.
        size = std::max(1.0, size * room / needed - 0.25);
    }
    setChildPointSize(lblValue_, size);
}

void number::fitValueHeight()
{
    // The design height can fall a pixel short of the value's line: grow it
    // as far as the box allows.
    const int line = lineHeight(lblValue_->font(), QStringLiteral("- -0123456789."));
    if (lblValue_->height() < line)
        lblValue_->resize(lblValue_->width(),
                          std::max(lblValue_->height(), std::min(line, height() - lblValue_->y())));
}

void number::ReadProperties(const PropertyBag &bag)
{
    key_ = bag.read(QStringLiteral("key"), QString());
    decs_ = static_cast<std::int16_t>(
        props::readInteger(bag, QStringLiteral("decs"), 0, INT16_MIN, INT16_MAX));
    setCaption(bag.read(QStringLiteral("caption"), QStringLiteral("TEMP1")));
    foreColor_ = static_cast<std::uint32_t>(
        props::readInteger(bag, QStringLiteral("forecolor"), 255, 0, UINT32_MAX));
    readFont(bag);
    ApplyChildFonts(fontChildren(), font());
    redraw();
}

void number::WriteProperties(PropertyBag &bag) const
{
    bag.write(QStringLiteral("key"), key_);
    props::writeInteger(bag, QStringLiteral("decs"), decs_);
    // The third argument is the same default that ReadProperties uses for that key.
    bag.write(QStringLiteral("caption"), Caption(), QStringLiteral("TEMP1"));
    props::writeInteger(bag, QStringLiteral("forecolor"), foreColor_, 255);
    writeFont(bag);
}

} // namespace kv::gauges
