// Round dial: a full-circle scale, a needle for the live value, an optional
// second needle, a value panel, a caption, a unit text and a small option
// list whose entries the host gives a meaning.
#pragma once

#include "GaugeBase.h"
#include "platform/dispatch/Dispatch.h"

#include <QLineF>
#include <QVariant>

class QComboBox;

namespace kv::gauges
{

// Only the private drawing helpers take one, by reference.
class TwipsPainter;

// A dial control built on GaugeBase. Its drawing is in gaugeDial.cpp and its dispatch table is in
// gaugeDispatch.cpp.
class KV_GAUGES_EXPORT gauge final : public GaugeBase
{
    Q_OBJECT
public:
    // Ids that the member table in gaugeDispatch.cpp pairs with each property's getter and setter;
    // value has id 0.
    enum DispId : int {
        DISPID_decs = 0x40030000,
        DISPID_offset = 0x40030001,
        DISPID_unit = 0x40030002,
        DISPID_speed = 0x40030003,
        DISPID_Caption = 0x6803000A,
        DISPID_value = 0,
        DISPID_value2 = 0x68030009,
        DISPID_Max = 0x68030008,
        DISPID_Min = 0x68030007,
        DISPID_Key = 0x68030006,
        DISPID_Enabled = 0x68030005,
        DISPID_ForeColor = 0x68030004,
        DISPID_opcion = 0x68030003,
        DISPID_Font = 0x68030002,
        DISPID_Style = 0x68030001,
        DISPID_Background = 0x68030000,
    };

    // Event ids: MouseDown, OptionChanged, DblClick.
    enum EventId : int { EVENTID_MouseDown = 1, EVENTID_OptionChanged = 2, EVENTID_DblClick = 3 };

    // One scale label as drawLabels drew it, kept so it can be read back.
    struct ScaleLabel {
        QString text;
        QPoint at; // top left, twips
    };

    explicit gauge(QWidget *parent = nullptr);
    ~gauge() override;

    QString offset() const { return offset_; }
    void setOffset(const QString &offset) { offset_ = offset; }
    QString unit() const { return unit_; }
    void setUnit(const QString &unit) { unit_ = unit; }
    // When disabled, the text shows "- " and the needle rests straight down, while the stored
    // value stays unchanged.
    void setValue(float v) override;
    float value2() const { return value2_; }
    // Makes the grey second needle visible from then on.
    void setValue2(float v);
    void setEnabled(bool enabled) override;
    std::int16_t opcion() const;
    // Takes -1 to count - 1; anything else is ignored.
    void setOpcion(std::int16_t index);
    QString Background() const;
    // Non-empty text sets the back colour and turns off the dial texture.
    void setBackground(const QString &text);

    QVariant Invoke(int dispid, kv::dispatch::Access access, const QVariantList &args,
                    kv::dispatch::InvokeStatus *status = nullptr);
    static int DispIdOfName(const QString &name);

    void ReadProperties(const PropertyBag &bag) override;
    void WriteProperties(PropertyBag &bag) const override;

    // What the last redraw and value set worked out (twips where positions).
    std::int16_t centerX() const { return centerX_; }
    std::int16_t centerY() const { return centerY_; }
    std::int16_t radius() const { return radius_; }
    std::int32_t labelStep() const { return labelStep_; }
    std::int16_t labelCount() const { return labelCount_; }
    std::int32_t divisor() const { return divisor_; }
    QString unitText() const { return unitText_; }
    const QList<ScaleLabel> &scaleLabels() const { return scaleLabels_; }
    int tickCount() const { return tickCount_; }
    // 0 means none, 1 the right edge, 2 the bottom edge and 3 both.
    std::int16_t resizeZone() const { return resizeZone_; }
    QLineF needle() const { return needle_; }
    std::uint32_t needleColor() const { return needleColor_; }
    bool line2Visible() const { return line2Visible_; }
    QLineF line2() const { return line2_; }
    bool hasBackgroundPicture() const { return hasPicture_; }

signals:
    // Sent on a user's choice and on every accepted setOpcion.
    void OptionChanged(short value);

protected:
    // Rebuilds the kept picture and places the value label and option list for the current size.
    void redraw() override;
    QSize sizeRule(QSize twips) const override;
    QList<QWidget *> fontChildren() const override;
    void foreColorChanged() override;
    void keyChanged() override;
    void paintOverlay(QPainter &painter) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void ApplyEnabledColors();
    float needleAngle(float v) const;
    void setNeedle(QLineF &line, const QLineF &next);
    void fillOptions(const QStringList &entries);
    void drawScale(TwipsPainter &painter);
    void drawLabels(TwipsPainter &painter);
    void drawValuePanel(TwipsPainter &painter);

    QLabel *lblCaption_;
    QLabel *lblValor_;
    QComboBox *cmbOptions_;
    QString offset_;
    QString unit_;
    float value2_ = 0;
    std::int16_t centerX_ = 0;
    std::int16_t centerY_ = 0;
    std::int16_t radius_ = 0;
    // Zero until the first redraw; setValue raises it to 1 if it is still zero.
    std::int32_t labelStep_ = 0;
    // Used only until the first redraw works out the real count.
    std::int16_t labelCount_ = 12;
    std::int32_t divisor_ = 1;
    std::int16_t resizeZone_ = 0;
    QString unitText_;
    QList<ScaleLabel> scaleLabels_;
    int tickCount_ = 0;
    QLineF needle_;
    QLineF line2_;
    std::uint32_t needleColor_ = 0x0000FF;
    bool line2Visible_ = false;
    // The texture is used until a non-empty Background text is set.
    bool hasPicture_ = true;
    bool painted_ = false; // the texture is drawn from the first paint on
};

} // namespace kv::gauges
