// Numeric readout: a caption and a large value text in a bevelled panel.
// Max and Min are only kept for the host.
#pragma once

#include "GaugeBase.h"
#include "platform/dispatch/Dispatch.h"

#include <QVariant>

namespace kv::gauges
{

// A numeric readout gauge. A host reads and writes its properties by dispatch id through Invoke,
// maps names to ids with DispIdOfName, and loads or saves them through a PropertyBag.
class KV_GAUGES_EXPORT number final : public GaugeBase
{
    Q_OBJECT
public:
    // Ids belong to this class alone: the same number names another property in other gauges
    // (0x68030008 is Caption here but value in scroller), so ids must not be carried from one
    // gauge type to another.
    enum DispId : int {
        DISPID_decs = 0x40030000,
        DISPID_speed = 0x40030001,
        DISPID_Caption = 0x68030008,
        DISPID_value = 0x68030007,
        DISPID_ForeColor = 0x68030006,
        DISPID_Key = 0x68030005,
        DISPID_Enabled = 0x68030004,
        DISPID_Max = 0x68030003,
        DISPID_Min = 0x68030002,
        DISPID_Font = 0x68030001,
        DISPID_Style = 0x68030000,
    };

    // Event ids: MouseDown, DblClick.
    enum EventId : int { EVENTID_MouseDown = 1, EVENTID_DblClick = 2 };

    explicit number(QWidget *parent = nullptr);
    ~number() override;

    void setValue(float v) override;
    void setEnabled(bool enabled) override;

    QVariant Invoke(int dispid, kv::dispatch::Access access, const QVariantList &args,
                    kv::dispatch::InvokeStatus *status = nullptr);
    // This is static, so a name can be resolved before any number exists.
    static int DispIdOfName(const QString &name);

    void ReadProperties(const PropertyBag &bag) override;
    void WriteProperties(PropertyBag &bag) const override;

protected:
    void redraw() override;
    QSize sizeRule(QSize twips) const override;
    QList<QWidget *> fontChildren() const override;
    void scaleChanged() override {}
    void foreColorChanged() override;
    void changeEvent(QEvent *event) override;

private:
    void fitValueWidth();
    void fitValueHeight();
    QLabel *lblValue_;
    QLabel *lblCaption_;
};

} // namespace kv::gauges
