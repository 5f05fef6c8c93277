/*
 * Builds the gauge frame window: a black top-level widget holding a frmGauge panel and, in
 * "gauges" mode when the environment supplies a factory, a test-data panel below it. The
 * constructor sets loading_ so that layout does not run while the panels are created and the
 * stored placement is applied. After that, Form_Resize runs on every resize, show and activation:
 * it docks the test panel at the bottom and gives the gauge panel the space above it. Closing runs
 * the panel's QueryUnload and Unload once, closes the test panel, clears the shared flag and saves
 * the placement under "_" plus the mode.
 */
#include "MDIgauge.h"

#include "frmGauge.h"

#include "mainapp/common/App.h"
#include "mainapp/common/ToolWindowFocus.h"
#include "mainapp/common/Twips.h"
#include "mainapp/common/WindowPos.h"

#include <QCloseEvent>

#include <algorithm>
#include <cmath>

namespace kv::gaugewin
{

// These wrap the common conversions so the layout arithmetic can work in twips, the unit of
// kDesignWidth/kDesignHeight and of the thresholds in Form_Resize.
constexpr auto px = [](int t) { return kv::common::toPixels(t); };
constexpr auto twips = [](int pixels) { return kv::common::toTwips(pixels); };

MDIgauge::MDIgauge(GaugesEnv &env, const QString &mode_, QWidget *parent)
    : QWidget(parent, Qt::Window), mode(mode_), env_(env)
{
    setObjectName(QStringLiteral("MDIgauge"));
    kv::common::TakeFocusWhenShown(this);
    setWindowTitle(QStringLiteral("Gauge"));
    // An accepted close also deletes the frame, and with it every panel it parents.
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    resize(px(kDesignWidth), px(kDesignHeight));

    // Form_Resize returns at once while this is set, so resize events raised during construction
    // move nothing.
    loading_ = true;
    if (mode.isEmpty())
        mode = QStringLiteral("gauges");
    gaugePanel = new frmGauge(env_, mode, this);
    // A close request from the panel goes through this frame's close, so closeEvent's unload and
    // save steps run.
    gaugePanel->closeFrame = [this] { close(); };
    // This does nothing when there is no test panel, or once the QPointer has been cleared because
    // the panel was destroyed.
    gaugePanel->focusTestData = [this] {
        if (frmTestData)
            frmTestData->setFocus();
    };
    if (mode == QLatin1String("gauges") && env_.hooks.CreateTestData) {
        frmTestData = env_.hooks.CreateTestData(this);
        // The flag records whether the factory actually returned a panel; Form_Resize docks the
        // panel only while it is set.
        env_.shared.frmTestData_in_gauges = frmTestData != nullptr;
        // The set-up panel is at least as large as its controls need.
        if (frmTestData)
            frmTestData->resize(frmTestData->size().expandedTo(frmTestData->minimumSizeHint()));
    }
    // A stored placement too small for the panels or off the screen is not
    // taken: the frame opens at the size they need, centred.
    kv::common::LoadWindowPlacement(env_.app, this, QLatin1Char('_') + mode, neededSize());
    // The title falls back to "Gauge" when the panel has no title of its own.
    setWindowTitle(gaugePanel->windowTitle().isEmpty() ? windowTitle() : gaugePanel->windowTitle());
    loading_ = false;
}

MDIgauge::~MDIgauge() = default;

QSize MDIgauge::neededSize() const
{
    // The window's decorations lie outside its geometry: the panels alone.
    QSize needed = gaugePanel->size();
    // The panels stack vertically, so the width is the wider of the two and the height is their
    // sum; a 900x160 gauge panel over a 700x120 test panel needs 900x280.
    if (frmTestData)
        needed = QSize(std::max(needed.width(), frmTestData->width()),
                       needed.height() + frmTestData->height());
    return needed;
}

void MDIgauge::Form_Resize()
{
    if (loading_)
        return;
    int h = std::int16_t(twips(height()));
    if (env_.shared.frmTestData_in_gauges && frmTestData) {
        // The dock top is the frame height minus the panel height, in twips: a 3000-twip frame
        // with a 1200-twip panel puts the top at 1800, and the gauge panel gets those 1800 twips.
        const int top = std::int16_t(h - twips(frmTestData->height()));
        frmTestData->move(0, px(top));
        // The test panel is stretched to the frame's width only when the frame is wider than 13000
        // twips; otherwise it keeps its own width.
        if (twips(width()) > 13000)
            frmTestData->resize(width(), frmTestData->height());
        h = top;
    }
    // The gauge panel keeps its old geometry when the frame width, or the height left above the
    // test panel, is below 1000 twips.
    if (twips(width()) >= 1000 && h >= 1000)
        gaugePanel->setGeometry(0, 0, width(), px(h));
}

void MDIgauge::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void MDIgauge::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Form_Resize();
    // Layout runs before Activate, so the panel already has its laid-out size when it is
    // activated.
    gaugePanel->Activate();
}

void MDIgauge::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Activation during teardown is ignored, so panels that are being unloaded are not laid out
    // again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !closing_)
        Form_Resize();
}

void MDIgauge::closeEvent(QCloseEvent *event)
{
    // A second close, for example one coming back through closeFrame, returns at once, so the
    // unload and the save happen only once.
    if (closing_)
        return;
    closing_ = true;
    // QueryUnload's result is not checked, so this frame cannot refuse a close.
    gaugePanel->QueryUnload();
    gaugePanel->Unload();
    if (frmTestData)
        frmTestData->close();
    // The flag is cleared even when no test panel was created.
    env_.shared.frmTestData_in_gauges = false;
    // The placement is saved under the same key that LoadWindowPlacement read, so each mode
    // remembers its own placement.
    kv::common::SaveWindowPos(env_.app, this, QLatin1Char('_') + mode);
    event->accept();
}

} // namespace kv::gaugewin
