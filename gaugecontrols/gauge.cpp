/*
 * Holds the behaviour of the round dial. Its value label, caption label and a hidden option list
 * are made and placed at build time, and the control starts 3000 twips square. setValue and
 * setValue2 rework the two needles as twips lines from centreX_, centreY_ and radius_, which
 * redraw sets. setNeedle repaints only the strips the old and new needle cover, and paintOverlay
 * draws the needles over the kept picture. The enable state and fore colour are shared by the
 * value text and the needle through ApplyEnabledColors. The key picks the option entries, and a
 * property bag stores and restores the settings.
 */
#include "gauge.h"

#include "GaugeHelpers.h"
#include "PropertyBag.h"
#include "PropertyText.h"

#include "platform/fonts/BundledFonts.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace kv::gauges
{
namespace
{

constexpr int kDesignSize = 3000;
// Width in twips of the band at the right and bottom edges where the cursor shows a resize shape:
// 300 twips is 20 pixels.
constexpr int kResizeBorder = 300;

} // namespace

gauge::gauge(QWidget *parent)
    : GaugeBase(parent), lblCaption_(makeLabel(this, "lblCaption", "Arial", 9.75, true)),
      lblValor_(makeLabel(this, "lblValor", "Arial", 18, true)), cmbOptions_(new QComboBox(this))
{
    captionLabel_ = lblCaption_;
    lblValor_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    cmbOptions_->setObjectName(QStringLiteral("cmbOptions"));
    QFont comboFont(kv::fonts::BundledFamily(QStringLiteral("Arial")));
    comboFont.setPointSizeF(8.25);
    // With every property marked as set, later font changes on the control, such as redraw's, do
    // not spread into the combo's font.
    comboFont.setResolveMask(QFont::AllPropertiesResolved);
    cmbOptions_->setFont(comboFont);
    cmbOptions_->setToolTip(QStringLiteral("RPM factor"));
    placeTwips(cmbOptions_, 2910, 30, 645, 330);
    // The list stays hidden until setOpcion chooses an entry.
    cmbOptions_->hide();
    // activated fires only on a user's choice; setOpcion emits OptionChanged itself.
    connect(cmbOptions_, &QComboBox::activated, this,
            [this](int index) { emit OptionChanged(static_cast<short>(index)); });
    routeChildMouse(lblValor_, ChildPress::Relative, false);
    routeChildMouse(lblCaption_, ChildPress::Relative, false);
    // Tracking gives mouseMoveEvent calls with no button down, so the resize cursor follows the
    // pointer.
    setMouseTracking(true);

    foreColor_ = schemeColors().schemeText;
    unit_ = QStringLiteral("Rpm");
    setSizeTwips(kDesignSize, kDesignSize);
}

gauge::~gauge() = default;

void gauge::setValue(float v)
{
    float a = 0;
    // When disabled, value_ keeps its last value, the text shows "- " and the needle rests at
    // angle 0.
    if (enabled_) {
        value_ = v;
        // A zero step would make needleAngle divide by zero.
        if (labelStep_ == 0)
            labelStep_ = 1;
        lblValor_->setText(FormatValue(v, decs_));
        a = needleAngle(v);
    } else {
        lblValor_->setText(QStringLiteral("- "));
    }
    const double r = radius_;
    // Angle 0 points straight down, because the y axis grows downwards. The tip sits 0.97 radius
    // from the centre and a short tail of 0.13 radius sticks out on the other side.
    setNeedle(needle_,
              QLineF(centerX_ - 0.13 * r * std::sin(a), centerY_ - 0.13 * r * std::cos(a),
                     centerX_ + 0.97 * r * std::sin(a), centerY_ + 0.97 * r * std::cos(a)));
}

void gauge::setValue2(float v)
{
    float a = 0;
    if (enabled_) {
        value2_ = v;
        if (labelStep_ == 0)
            labelStep_ = 1;
        a = needleAngle(v);
    }
    // Once set, the second needle stays visible, even when disabled.
    line2Visible_ = true;
    const double r = radius_;
    setNeedle(line2_, QLineF(centerX_, centerY_, centerX_ + 0.9 * r * std::sin(a),
                             centerY_ + 0.9 * r * std::cos(a)));
}

float gauge::needleAngle(float v) const
{
    // Without a usable scale the needle rests straight down.
    if (labelCount_ < 1)
        return 0;
    // One label step turns the needle by a full turn divided by labelCount_. It turns negatively,
    // so value min_ + i·labelStep_ points at label i as drawLabels places it. With min 0, step 500
    // and 11 labels, v = 500 gives about -0.571 radians.
    const float a = -(v - min_) / static_cast<float>(labelStep_) * 3.1415926f * 2.0f /
                    static_cast<float>(labelCount_);
    // An infinite or NaN angle, from a huge value for example, rests the needle straight down.
    return std::isfinite(a) ? a : 0.0f;
}

void gauge::setNeedle(QLineF &line, const QLineF &next)
{
    // The needle's strip of the face, as a few boxes along it.
    const auto area = [](const QLineF &l) {
        // Eight boxes along the line keep the region of a slanted needle narrow, where one
        // bounding box would cover a large square of the face.
        constexpr int kPieces = 8;
        QRegion region;
        for (int i = 0; i < kPieces; ++i) {
            const QLineF piece(l.pointAt(static_cast<double>(i) / kPieces),
                               l.pointAt(static_cast<double>(i + 1) / kPieces));
            // The 3-pixel margin covers the needle's 3-pixel pen and its round caps.
            region += pixelRect(QRectF(piece.p1(), piece.p2()).normalized()).adjusted(-3, -3, 3, 3);
        }
        return region;
    };
    // The old strip is taken before the line changes, so both the old and the new places get
    // repainted.
    const QRegion before = area(line);
    line = next;
    update(before.united(area(line)));
}

void gauge::setEnabled(bool enabled)
{
    // Only the colours change here; the value text and needles move at the next setValue.
    enabled_ = enabled;
    ApplyEnabledColors();
}

void gauge::ApplyEnabledColors()
{
    // Both the value text and the needle take this colour, and redraw later sets the needle back
    // to red.
    const std::uint32_t color = enabled_ ? foreColor_ : kDisabledGrey;
    setTextColor(lblValor_, color);
    needleColor_ = color;
    update();
}

void gauge::foreColorChanged()
{
    ApplyEnabledColors();
}

std::int16_t gauge::opcion() const
{
    // -1 when no entry is chosen.
    return static_cast<std::int16_t>(cmbOptions_->currentIndex());
}

void gauge::setOpcion(std::int16_t index)
{
    // -1 clears the choice; other indexes outside the list do nothing.
    if (index < -1 || index >= cmbOptions_->count())
        return;
    cmbOptions_->setCurrentIndex(index);
    cmbOptions_->show();
    emit OptionChanged(index);
}

void gauge::keyChanged()
{
    // Keys other than these three leave the list as it was.
    if (key_ == QLatin1String("0") || key_ == QLatin1String("4"))
        fillOptions({QStringLiteral("RPM"), QStringLiteral("Speed")});
    else if (key_ == QLatin1String("1"))
        fillOptions({QStringLiteral("/4"), QStringLiteral("/3"), QStringLiteral("/2"),
                     QStringLiteral("x1"), QStringLiteral("x2")});
}

void gauge::fillOptions(const QStringList &entries)
{
    // A list that already has this many entries is kept, so setting the same key again does not
    // lose the chosen entry.
    if (cmbOptions_->count() == entries.size())
        return;
    cmbOptions_->clear();
    cmbOptions_->addItems(entries);
    // A new list starts with no entry chosen.
    cmbOptions_->setCurrentIndex(-1);
    // Wide enough for its longest entry, still in the top right corner.
    const QSize hint = cmbOptions_->sizeHint();
    cmbOptions_->resize(std::max(cmbOptions_->width(), hint.width()),
                        std::max(cmbOptions_->height(), hint.height()));
    // The list grows leftwards, keeping its right edge on the control's right edge.
    cmbOptions_->move(width() - cmbOptions_->width(), cmbOptions_->y());
}

QString gauge::Background() const
{
    return backgroundText();
}

void gauge::setBackground(const QString &text)
{
    backgroundText() = text;
    // Any non-empty Background text turns off the dial texture; its colour is read in redraw.
    hasPicture_ = text.isEmpty();
    redraw();
}

QSize gauge::sizeRule(QSize twips) const
{
    // Only the width counts: it is rounded to whole thousands of twips and kept from 1 to 65
    // thousands. 2400 gives 2000 x 2000, and 400 gives 1000 x 1000.
    const auto thousands = roundClamped(twips.width() / 1000.0, 1, 65);
    const int side = static_cast<int>(thousands * 1000);
    return {side, side};
}

QList<QWidget *> gauge::fontChildren() const
{
    return {cmbOptions_, lblCaption_, lblValor_};
}

void gauge::paintOverlay(QPainter &painter)
{
    const auto draw = [&painter](const QLineF &line, std::uint32_t color) {
        painter.setPen(QPen(toQColor(color), 3, Qt::SolidLine, Qt::RoundCap));
        // The needles are drawn at paint time rather than into the kept picture, so moving them
        // needs no redraw.
        painter.drawLine(QLineF(line.p1() / kTwipsPerPixel, line.p2() / kTwipsPerPixel));
    };
    // The grey second needle is drawn first, so the main needle lies on top where they cross.
    if (line2Visible_)
        draw(line2_, kDisabledGrey);
    draw(needle_, needleColor_);
}

void gauge::paintEvent(QPaintEvent *event)
{
    // The texture waits for the first paint: a gauge that never shows
    // never makes it.
    if (!painted_) {
        // The texture is drawn only from the first paint on: redraw checks painted_ before adding
        // it.
        painted_ = true;
        if (hasPicture_)
            redraw();
    }
    GaugeBase::paintEvent(event);
}

void gauge::mouseMoveEvent(QMouseEvent *event)
{
    // The pointer position in pixels is scaled to twips. On a 3000-wide control, x = 190 pixels is
    // 2850 twips, which is past 2700, so it counts as the right zone.
    const bool right = event->position().x() * kTwipsPerPixel > widthTwips() - kResizeBorder;
    const bool bottom = event->position().y() * kTwipsPerPixel > heightTwips() - kResizeBorder;
    // 0 means no zone, 1 the right edge, 2 the bottom edge and 3 the corner; the value indexes
    // `shapes`.
    resizeZone_ = static_cast<std::int16_t>((right ? 1 : 0) + (bottom ? 2 : 0));
    static const Qt::CursorShape shapes[] = {Qt::ArrowCursor, Qt::SizeHorCursor, Qt::SizeVerCursor,
                                             Qt::SizeFDiagCursor};
    setCursor(shapes[resizeZone_]);
}

void gauge::mousePressEvent(QMouseEvent *event)
{
    // Presses inside a resize zone raise no MouseDown.
    if (resizeZone_ == 0)
        raiseMouseDown(event, {});
}

void gauge::ReadProperties(const PropertyBag &bag)
{
    key_ = bag.read(QStringLiteral("key"), QString());
    // Defaults: max 5000, min 0, colour 255 and no decimals.
    max_ = props::readFloat(bag, QStringLiteral("max"), 5000);
    min_ = props::readFloat(bag, QStringLiteral("min"), 0);
    foreColor_ = static_cast<std::uint32_t>(
        props::readInteger(bag, QStringLiteral("color"), 255, 0, UINT32_MAX));
    decs_ = static_cast<std::int16_t>(
        props::readInteger(bag, QStringLiteral("decs"), 0, INT16_MIN, INT16_MAX));
    setCaption(bag.read(QStringLiteral("caption"), QStringLiteral("Roller")));
    readFont(bag);
    // The children take the bag's font first; redraw then sets their point sizes from the width.
    ApplyChildFonts(fontChildren(), font());
    redraw();
}

void gauge::WriteProperties(PropertyBag &bag) const
{
    // The keys match ReadProperties; offset, unit and the values are not stored.
    bag.write(QStringLiteral("key"), key_);
    props::writeFloat(bag, QStringLiteral("max"), max_);
    props::writeFloat(bag, QStringLiteral("min"), min_);
    props::writeInteger(bag, QStringLiteral("color"), foreColor_);
    props::writeInteger(bag, QStringLiteral("decs"), decs_);
    bag.write(QStringLiteral("caption"), Caption());
    writeFont(bag);
}

} // namespace kv::gauges
