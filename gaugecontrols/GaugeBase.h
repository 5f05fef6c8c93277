// Common ground of the four gauge controls: the properties they share, the
// control's size in twips with each control's size rule, the kept drawing
// surface, the child fonts, the mouse events and the font persistence.
#pragma once

#include "GaugesExport.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <cstdint>

class QLabel;

namespace kv::gauges
{

class PropertyBag;

class KV_GAUGES_EXPORT GaugeBase : public QWidget
{
    Q_OBJECT
public:
    ~GaugeBase() override;

    std::int16_t decs() const { return decs_; }
    void setDecs(std::int16_t decs) { decs_ = decs; }
    std::int16_t speed() const { return speed_; }
    void setSpeed(std::int16_t speed) { speed_ = speed; }

    QString Caption() const;
    void setCaption(const QString &caption);
    float value() const { return value_; }
    virtual void setValue(float v) = 0;
    float Max() const { return max_; }
    void setMax(float max);
    float Min() const { return min_; }
    void setMin(float min);
    QString Key() const { return key_; }
    void setKey(const QString &key);
    // The control's own enabled look; the widget keeps taking mouse input.
    bool Enabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) = 0;
    std::uint32_t ForeColor() const { return foreColor_; }
    void setForeColor(std::uint32_t color);
    // Reading or setting the font spreads its family to the children. The
    // family is the one chosen (and stored with the design); the control
    // draws in the bundled family standing in for it.
    QFont Font();
    void setFont(const QFont &font);
    std::int16_t Style() const { return style_; }
    void setStyle(std::int16_t style);
    // Character set of the font as stored with the design; kept, not applied.
    std::int16_t charSet() const { return charSet_; }

    int widthTwips() const { return twips_.width(); }
    int heightTwips() const { return twips_.height(); }
    // Sets the size in twips; the control's size rule may change it.
    void setSizeTwips(int width, int height);
    // The size (twips) the control would take for `twips`.
    QSize sizeFor(QSize twips) const { return sizeRule(twips); }

    virtual void ReadProperties(const PropertyBag &bag) = 0;
    virtual void WriteProperties(PropertyBag &bag) const = 0;

    // What the control has drawn so far (pixels).
    const QImage &surface() const { return surface_; }

signals:
    void MouseDown(short Button, short Shift, float X, float Y);
    void DblClick();

protected:
    explicit GaugeBase(QWidget *parent);

    // Full redraw of the kept drawing.
    virtual void redraw() = 0;
    virtual QSize sizeRule(QSize twips) const { return twips; }
    virtual QList<QWidget *> fontChildren() const = 0;
    // Hooks after a property was stored.
    virtual void scaleChanged() { redraw(); }
    virtual void foreColorChanged() {}
    virtual void keyChanged() {}
    virtual void captionChanged() {}
    // Drawn over the kept drawing on every paint (needles, bars).
    virtual void paintOverlay(QPainter &) {}

    // Mouse presses on a child raise MouseDown with the child's coordinates
    // (Relative), with them moved by the child's position (Control), or not
    // at all (Swallow); a double click raises DblClick when asked.
    enum class ChildPress { Relative, Control, Swallow };
    void routeChildMouse(QWidget *child, ChildPress press, bool doubleClick);
    void raiseMouseDown(const QMouseEvent *event, QPointF originTwips);

    // The caption spans the control less `marginTwips` a side, centred, its
    // point size lowered from `pointSize` where the text needs it (not below
    // kMinCaptionPoints, where the control grows instead); kept so through
    // caption and size changes.
    void keepCaptionFitted(double marginTwips, double pointSize);
    static constexpr double kMinCaptionPoints = 6;

    void readFont(const PropertyBag &bag);
    void writeFont(PropertyBag &bag) const;
    QString chosenFamily() const;

    QImage &beginSurface(std::uint32_t backColor);

    void paintEvent(QPaintEvent *event) override;
    // A font that reaches the control through QWidget spreads as Font does.
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QLabel *captionLabel_ = nullptr;
    std::int16_t decs_ = 0;
    std::int16_t speed_ = 0;
    std::int16_t style_ = 0;
    std::int16_t charSet_ = 0;
    QString family_; // chosen; empty: the widget font's own
    float value_ = 0;
    float max_ = 0;
    float min_ = 0;
    QString key_;
    bool enabled_ = true;
    std::uint32_t foreColor_ = 0;
    QImage surface_;

private:
    struct ChildRoute {
        QWidget *child;
        ChildPress press;
        bool doubleClick;
    };
    void fitCaption();
    // Width (twips) the caption needs at its smallest size; 0 when not kept.
    int captionMinTwips() const;

    QList<ChildRoute> routes_;
    QSize twips_;
    double captionMargin_ = -1, captionPoints_ = 0;
};

// Child helpers shared by the controls.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &family, double pointSize,
                  bool bold);
void setChildPointSize(QWidget *child, double pointSize);
void setTextColor(QWidget *child, std::uint32_t color);
// Enables or disables a caption; disabled, it still names its box in its own
// colour (only the value greys).
void setCaptionEnabled(QLabel *caption, bool enabled);
void placeTwips(QWidget *child, double left, double top, double width, double height);
void moveTwips(QWidget *child, double left, double top);
// The height a line of `text` takes in `font`: at small and large sizes the
// laid-out line can be a pixel taller than the font's own height.
int lineHeight(const QFont &font, const QString &text);
KV_GAUGES_EXPORT QRectF twipsGeometry(const QWidget *child);
KV_GAUGES_EXPORT QRect pixelRect(QRectF twips);

} // namespace kv::gauges
