// The gauge panel: the live instrument board. Boxes of the four gauge
// controls, each bound to a channel by its one-character key, fed from the
// live values; the operator adds, removes, drags, restacks and styles them.
// Its layout is stored per mode ("gauges" before a test, "running" during
// one).
#pragma once

#include "GaugesEnv.h"

#include "gaugecontrols/gauge.h"
#include "gaugecontrols/number.h"
#include "gaugecontrols/scroller.h"
#include "gaugecontrols/termo.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QMenu;
class QTimer;

namespace kv::gaugewin
{

enum class BoxKind { gauge, termo, number, scroller };

class frmGauge : public QWidget
{
    Q_OBJECT
public:
    frmGauge(GaugesEnv &env, const QString &mode, QWidget *parent = nullptr);
    ~frmGauge() override;

    // Push the live values into the boxes; `todo` false: the dials only.
    void UpdateGauges(bool todo);
    void UpdateCombosAndMaxs();
    void datos_defecto_control(kv::gauges::GaugeBase *ctl);
    void Interchange_RPM_Controls();
    void ResetBoxes();

    // Layout of the current mode in the settings (or a configuration file
    // while one is open).
    void CargarGauges();
    void CargarBox(const QString &value, BoxKind kind, int index);
    void GuardarGauges(bool all);
    void GuardarBox(kv::gauges::GaugeBase *box, BoxKind kind, int index);
    void ImportConfig();
    void ExportConfig();

    // Lifecycle steps the frame runs.
    void Activate();
    // The layout is saved; in mode "running" during a test the start/stop
    // logic is asked to end it.
    void QueryUnload();
    void Unload();

    kv::gauges::GaugeBase *AddBox(BoxKind kind);
    void MoveSelectedBox(int x, int y);
    // A dragged box dropped at (x, y) twips of the panel.
    void DropAt(int x, int y);
    void ApplyStyle(std::int16_t s);
    void ApplyBackground();
    void ApplyRollerMode();
    void BoxMouseDown(kv::gauges::GaugeBase *box, int button, float x, float y);
    void ShowProperties();
    void ChooseColour();
    void ChooseBitmap();

    QList<kv::gauges::gauge *> gauge;
    QList<kv::gauges::termo *> termo;
    QList<kv::gauges::number *> number;
    QList<kv::gauges::scroller *> scroller;
    QCheckBox *chkKeepVisible;
    QTimer *Timer1;
    QMenu *mnbox;
    QAction *mnAddGauge, *mnAddTemp, *mnAddBox, *mnAddScroller, *mnRemove, *mnFront, *mnBack,
        *mnDefaultBackground, *mnPlainColour, *mnBitmap, *mnCyan, *mnYellow, *mnBlue, *mnImport,
        *mnExport, *mnProperties;

    QString mode;
    std::int32_t roller_mode = 1;
    std::int16_t style = 0;
    QString background, bitmap;
    QPointer<kv::gauges::GaugeBase> selected_box;
    int grab_x = 0, grab_y = 0;
    std::int16_t boxes_loaded = 0;
    bool warmup_pending = false;
    bool loading = false;
    // The frame closes the panel (Esc) and focuses the test set-up panel
    // (Ctrl); the box properties dialog opens.
    std::function<void()> closeFrame;
    std::function<void()> focusTestData;
    std::function<void(kv::gauges::GaugeBase *box)> showBoxProperties;

    static BoxKind kindOf(const kv::gauges::GaugeBase *box);
    int indexOf(const kv::gauges::GaugeBase *box) const;
    // Every box, by kind then index.
    QList<kv::gauges::GaugeBase *> boxes() const;
    // The panel's design size, twips.
    static constexpr int kDesignWidth = 14115, kDesignHeight = 5010;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // While one lives, the channel defaults given to boxes set the gauges'
    // options and full scales once, when the outermost one ends.
    class DefaultsBatch
    {
    public:
        explicit DefaultsBatch(frmGauge &panel);
        ~DefaultsBatch();
        DefaultsBatch(const DefaultsBatch &) = delete;
        DefaultsBatch &operator=(const DefaultsBatch &) = delete;

    private:
        frmGauge &panel_;
    };

    void buildBoxes();
    void buildMenu();
    template <typename T> T *newBox(QList<T *> &list);
    void wireBox(kv::gauges::GaugeBase *box);
    void optionChanged(kv::gauges::gauge *g, short value);
    void setOpcion(kv::gauges::gauge *g, std::int16_t index);
    void keepVisibleClicked();
    void DefaultLayout();
    void load();
    float chartFactor() const;

    GaugesEnv &env_;
    QPixmap picBuffer_;
    QPixmap bitmapPicture_;
    bool settingOption_ = false;
    int defaultsBatch_ = 0;
    bool combosPending_ = false;
};

// The size (twips) a box takes for a stored one: within the screen, also
// after the box's own size rule.
QSize BoundedBoxSize(const kv::gauges::GaugeBase &box, QSize stored, QSize screen);

} // namespace kv::gaugewin
