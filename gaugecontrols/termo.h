// Vertical bar thermometer: a tube with a bar rising from the bottom, eleven
// scale labels, a caption at the top and a value panel at the bottom.
#pragma once

#include "GaugeBase.h"
#include "platform/dispatch/Dispatch.h"

#include <QRectF>
#include <QVariant>

#include <array>

namespace kv::gauges
{

class KV_GAUGES_EXPORT termo final : public GaugeBase
{
    Q_OBJECT
public:
    enum DispId : int {
        DISPID_decs = 0x40030000,
        DISPID_speed = 0x40030001,
        DISPID_Caption = 0x68030008,
        DISPID_value = 0x68030007,
        DISPID_Max = 0x68030006,
        DISPID_Min = 0x68030005,
        DISPID_Key = 0x68030004,
        DISPID_Enabled = 0x68030003,
        DISPID_ForeColor = 0x68030002,
        DISPID_Font = 0x68030001,
        DISPID_Style = 0x68030000,
    };

    // Event ids: MouseDown, DblClick.
    enum EventId : int { EVENTID_MouseDown = 1, EVENTID_DblClick = 2 };

    explicit termo(QWidget *parent = nullptr);
    ~termo() override;

    void setValue(float v) override;
    void setEnabled(bool enabled) override;

    QVariant Invoke(int dispid, kv::dispatch::Access access, const QVariantList &args,
                    kv::dispatch::InvokeStatus *status = nullptr);
    static int DispIdOfName(const QString &name);

    void ReadProperties(const PropertyBag &bag) override;
    void WriteProperties(PropertyBag &bag) const override;

    // Geometry of the last redraw and bar placement, in twips.
    std::int16_t barRight() const { return barRight_; }
    std::int32_t bottomMargin() const { return bottomMargin_; }
    std::int32_t barLength() const { return barLength_; }
    QRectF bar() const { return bar_; }
    bool barVisible() const { return enabled_ && bar_.height() > 0; }

protected:
    void redraw() override;
    QSize sizeRule(QSize twips) const override;
    QList<QWidget *> fontChildren() const override;
    void foreColorChanged() override;
    void paintOverlay(QPainter &painter) override;

private:
    void ApplyEnabledState();
    void PlaceBar();

    std::array<QLabel *, 11> lblTermo_{};
    QLabel *lblValue_;
    QLabel *lblCaption_;
    std::int16_t barRight_ = 0;
    std::int32_t bottomMargin_ = 0;
    std::int32_t barLength_ = 0;
    QRectF bar_;
};

} // namespace kv::gauges
