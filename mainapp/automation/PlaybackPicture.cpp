/*
 * Draws the chart control's simulation test into an image the size of the widget and places a
 * 3-pixel green child widget over it as the playback cursor. The image is drawn again whenever its
 * size differs from the widget's, so clearing it makes the next paint or cursor placement draw
 * anew. Each drawing also keeps the chart's horizontal scale and origin, which turn the cursor's
 * seconds into an x position.
 */
#include "PlaybackPicture.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/ChartTypes.h"

#include <QPainter>

#include <cmath>

namespace kv::automation
{

namespace
{
constexpr int kCursorWidth = 3; // 45 twips
} // namespace

PlaybackPicture::PlaybackPicture(kv::chart::KVView38 *chart) : chart_(chart)
{
    setObjectName(QStringLiteral("picSimulation"));
    setMinimumSize(420, 180);
    picSimul = new QWidget(this);
    picSimul->setObjectName(QStringLiteral("picSimul"));
    picSimul->setAutoFillBackground(true);
    QPalette green = picSimul->palette();
    green.setColor(QPalette::Window, QColor(0, 0xFF, 0));
    picSimul->setPalette(green);
    picSimul->hide();
}

void PlaybackPicture::render()
{
    drawing_ = QImage(size(), QImage::Format_RGB32);
    drawing_.fill(Qt::black);
    if (!chart_ || drawing_.isNull())
        return;
    // The chart's selected test is switched to the simulation test only for this drawing and put
    // back on both return paths.
    const std::int16_t shown = chart_->testsel();
    chart_->setTestsel(kv::chart::TEST_SIMULATION);
    // Nothing loaded: the picture stays black.
    if (chart_->Test(kv::chart::TD_Channels).toInt() < 3 || chart_->count() <= 0) {
        chart_->setTestsel(shown);
        return;
    }
    {
        QPainter p(&drawing_);
        chart_->Render(&p, std::int16_t(width()), std::int16_t(height()), 0, 0, 0);
    }
    escalaX_ = chart_->escalaX();
    ox_ = chart_->ox();
    chart_->setTestsel(shown);
}

void PlaybackPicture::redraw()
{
    drawing_ = QImage();
    update();
    // A window being shown gets its laid-out size before it counts as
    // visible: the cursor follows whenever it is shown.
    if (!picSimul->isHidden())
        placeCursor(cursorSeconds_);
}

void PlaybackPicture::placeCursor(double seconds)
{
    cursorSeconds_ = seconds;
    if (drawing_.size() != size())
        render();
    // x = scale × seconds + origin, rounded; with scale 10 and origin 40, 2.5 s gives x 65.
    const int x = int(std::lround(double(escalaX_) * seconds + ox_));
    picSimul->setGeometry(x, 0, kCursorWidth, height());
    picSimul->show();
}

void PlaybackPicture::hideCursor()
{
    picSimul->hide();
}

void PlaybackPicture::paintEvent(QPaintEvent *)
{
    if (drawing_.size() != size())
        render();
    QPainter(this).drawImage(0, 0, drawing_);
}

void PlaybackPicture::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    redraw();
}

} // namespace kv::automation
