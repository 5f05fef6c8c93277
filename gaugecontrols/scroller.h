// Strip chart: one channel as a trace scrolling from right to left, a value
// scale with grid rows on the left and a bar with caption and value below.
#pragma once

#include "GaugeBase.h"
#include "platform/dispatch/Dispatch.h"

#include <QVariant>

class QFrame;

namespace kv::gauges
{

class StripPicture;

// A strip chart gauge; any redraw, including the one captionChanged triggers, clears the trace and
// rebuilds the scale from Min and Max.
class KV_GAUGES_EXPORT scroller final : public GaugeBase
{
    Q_OBJECT
public:
    // Ids differ from the other gauges: 0x68030008 is value here but Caption in number.
    enum DispId : int {
        DISPID_decs = 0x40030000,
        DISPID_speed = 0x40030001,
        DISPID_value = 0x68030008,
        DISPID_Key = 0x68030007,
        DISPID_Max = 0x68030006,
        DISPID_Min = 0x68030005,
        DISPID_Caption = 0x68030004,
        DISPID_ForeColor = 0x68030003,
        DISPID_Enabled = 0x68030002,
        DISPID_Font = 0x68030001,
        DISPID_Style = 0x68030000,
    };

    // Event ids: MouseDown, DblClick.
    enum EventId : int { EVENTID_MouseDown = 1, EVENTID_DblClick = 2 };

    explicit scroller(QWidget *parent = nullptr);
    ~scroller() override;

    void setValue(float v) override;
    void setEnabled(bool enabled) override;

    QVariant Invoke(int dispid, kv::dispatch::Access access, const QVariantList &args,
                    kv::dispatch::InvokeStatus *status = nullptr);
    static int DispIdOfName(const QString &name);

    void ReadProperties(const PropertyBag &bag) override;
    void WriteProperties(PropertyBag &bag) const override;

    // The plot and what the last redraw and values worked out (pixels).
    const QImage &picture() const;
    std::int16_t plotLeft() const { return plotLeft_; }
    std::int16_t plotBottom() const { return plotBottom_; }
    float gridStep() const { return gridStep_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    const QList<float> &gridValues() const { return gridValues_; }
    std::int16_t lastY() const { return lastY_; }
    std::int16_t stepCountdown() const { return stepCountdown_; }
    std::int16_t columnCount() const { return columnCount_; }
    std::uint32_t gridColor() const { return gridColor_; }

protected:
    void redraw() override;
    QList<QWidget *> fontChildren() const override;
    void foreColorChanged() override;
    void captionChanged() override { redraw(); }
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void ApplyLabelColor();
    void startColumn(float v);
    int gridRowOffset(float y) const;

    StripPicture *pic_;
    QFrame *Frame1_;
    QLabel *lblCaption_;
    QLabel *lblValue_;
    // These are pixel positions in the picture, written by redraw: plotLeft_ lies one right of the
    // axis line, and plotBottom_ is the picture height less 5.
    std::int16_t plotLeft_ = 20;
    std::int16_t plotBottom_ = 0;
    float gridStep_ = 0;
    // Pixels per unit of value, computed as (picture height - 10) / (Max - Min).
    float pixelsPerUnit_ = 1;
    QList<float> gridValues_;
    // Height above plotBottom_ of the previous value, where the next stroke starts.
    std::int16_t lastY_ = 0;
    // Values left in the current column; 0 makes the next setValue open a new column.
    std::int16_t stepCountdown_ = 0;
    // Columns opened since the last solid grid line, 0 to 49 between calls.
    std::int16_t columnCount_ = 0;
    std::uint32_t gridColor_ = 0;
};

} // namespace kv::gauges
