// Painting, rendering into a host's painter, the mouse, the keyboard and
// the 20 ms poll of the device link.
#include "KVView38.h"

#include "chartcontrol/view/PainterCanvas.h"
#include "platform/dispatch/EventCodes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <cstring>

namespace kv::chart
{

namespace
{

// Surfaces beyond this size cannot be painted on.
constexpr int kMaxSurfaceSide = 32767;

// Key code of the original's keyboard events for the keys a host handles.
short keyCode(const QKeyEvent &e)
{
    const int k = e.key();
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z))
        return static_cast<short>(k);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return static_cast<short>(0x70 + (k - Qt::Key_F1));
    static const struct {
        int key;
        short code;
    } table[] = {
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},      {Qt::Key_Return, 13},   {Qt::Key_Enter, 13},
        {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},      {Qt::Key_Escape, 27},
        {Qt::Key_Space, 32},    {Qt::Key_PageUp, 33},  {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},
        {Qt::Key_Home, 36},     {Qt::Key_Left, 37},    {Qt::Key_Up, 38},       {Qt::Key_Right, 39},
        {Qt::Key_Down, 40},     {Qt::Key_Insert, 45},  {Qt::Key_Delete, 46}};
    for (const auto &row : table)
        if (row.key == k)
            return row.code;
    return static_cast<short>(e.nativeVirtualKey() & 0xFFFF);
}

} // namespace

void KVView38::paintEvent(QPaintEvent *event)
{
    // Until a test or the cursor needs the chart's picture, the empty chart
    // is drawn straight onto the window: no full-size picture to fill first.
    if (surface_.isNull() && front_.isNull() && testCount() == 0 &&
        model_->testsel() != TEST_SIMULATION && width() <= kMaxSurfaceSide &&
        height() <= kMaxSurfaceSide) {
        fullPending_ = frontOnly_ = false;
        prepareScale();
        QPainter p(this);
        p.setClipRegion(event->region());
        p.fillRect(event->rect(), toQColor(backColor_));
        drawChart(p);
        return;
    }
    if (fullPending_)
        OnDraw(rect());
    else if (!frontOnly_)
        OnDraw(event->rect());
    fullPending_ = false;
    frontOnly_ = false;
    // Until the cursor first draws, the window shows the chart picture.
    const bool overChart = front_.isNull() || frontStale_;
    const QImage &shown = overChart ? surface_ : front_;
    QPainter p(this);
    for (const QRect &r : event->region()) {
        if (shown.isNull())
            p.fillRect(r, toQColor(backColor_));
        else
            p.drawImage(r, shown, r);
    }
    if (frontStale_) {
        p.setClipRegion(event->region());
        drawCursor(p);
    }
}

void KVView38::OnDraw(const QRect &invalid)
{
    if (drawing_)
        return;
    drawing_ = true;
    const bool rendered = RedrawsChart(!surface_.isNull(), rect(), invalid);
    if (rendered)
        renderChart();
    // The cursor's picture is made when the cursor first has marks to draw.
    if (front_.isNull() && !surface_.isNull() && testCount() > 0) {
        front_ = QImage(surface_.size(), QImage::Format_RGB32);
        frontStale_ = true;
    } else if (!front_.isNull() && !surface_.isNull() && !frontStale_) {
        if (rendered) {
            frontStale_ = true; // no copy of the whole chart for each redraw
        } else {
            // The kept chart, widened 15 pixels to the left.
            const QRect copy = invalid.adjusted(-15, 0, 0, 0);
            QPainter p(&front_);
            p.drawImage(copy.topLeft(), surface_, copy);
        }
    }
    drawCursorOverlay(); // the cursor on top
    drawing_ = false;
}

void KVView38::prepareScale()
{
    ChartScale &s = *screen_;
    s.width = width();
    s.height = height();
    s.BackColor = backColor_;
    if (!pollTimer_->isActive())
        pollTimer_->start();
}

void KVView38::renderChart()
{
    prepareScale();
    if (width() > kMaxSurfaceSide || height() > kMaxSurfaceSide) {
        surface_ = front_ = QImage();
        frontStale_ = false;
        reportDrawingFailure(QStringLiteral("Failed on CreateCompatibleBitmap"));
        return;
    }
    // Both pictures are kept while the size stays; the cursor's is made
    // again from the chart when the cursor next draws.
    if (surface_.size() != size()) {
        surface_ = QImage(size(), QImage::Format_RGB32);
        front_ = QImage();
        frontStale_ = false;
    }
    if (surface_.isNull()) {
        surface_ = front_ = QImage();
        frontStale_ = false;
        reportDrawingFailure(QStringLiteral("Failed on CreateCompatibleBitmap"));
        return;
    }
    surface_.fill(toQColor(backColor_));
    QPainter p(&surface_);
    drawChart(p);
}

void KVView38::drawChart(QPainter &painter)
{
    ChartScale &s = *screen_;
    ScaleAdjust();
    ChartTest &grd = model_->liveTest();
    float base = 0;
    if (s.mode == GM_MODE_SPEED)
        base = scaleRange(grd, item_minrpm1);
    else if (s.mode == GM_MODE_RPM)
        base = scaleRange(grd, item_minrpm2);
    s.xMin = base + s.xRange * props_.scroll;
    s.yScroll = 1 - props_.ScrollY;
    PainterCanvas canvas(painter);
    s.DrawChart(canvas, 0);
}

void KVView38::drawCursorOverlay()
{
    if (front_.isNull() || frontStale_)
        return;
    QPainter p(&front_);
    drawCursor(p);
}

void KVView38::drawCursor(QPainter &painter)
{
    PainterCanvas canvas(painter, &surface_);
    const CursorProperties was = props_;
    cursor_->UpdateCursor(canvas, std::nullopt);
    cursor_->DrawCursorPanel(canvas);
    const bool moved = was.curPos != props_.curPos || was.curValueX != props_.curValueX ||
                       was.curValueY != props_.curValueY || was.TestSelCUR != props_.TestSelCUR;
    if (moved && !props_.running && followCursor_)
        followCursor_();
}

void KVView38::syncFront()
{
    frontStale_ = false;
    std::memcpy(front_.bits(), surface_.constBits(), static_cast<std::size_t>(surface_.sizeInBytes()));
    drawCursorOverlay();
}

void KVView38::Render(QPainter *hdc, std::int16_t width, std::int16_t height, std::int32_t pos,
                      std::int16_t print_mode, std::int16_t dark)
{
    model_->ResolveTest();
    if (!hdc)
        return;
    PainterCanvas canvas(*hdc);
    if (pos != 0) {
        screen_->DrawChart(canvas, pos);
        return;
    }
    ChartScale &s = *screen_;
    ChartScale &p = *print_;
    p.offsetY = s.offsetY;
    p.width = width;
    p.height = height;
    p.xMin = s.xMin;
    p.yScroll = s.yScroll;
    p.zoomX = s.zoomX;
    p.zoomY = s.zoomX;
    p.dark = dark != 0 ? 1 : 0;
    p.HideNegative = s.HideNegative;
    if (print_mode != 0) {
        p.mode = s.mode;
        p.printing = 1;
        p.BackColor = kWhite;
        p.caption = s.caption;
        p.zoomX = p.zoomY = 1;
        p.yScroll = 1;
        ChartTest &grd = model_->liveTest();
        p.xMin = p.mode == GM_MODE_SPEED ? scaleRange(grd, item_minrpm1)
                 : p.mode == GM_MODE_RPM ? scaleRange(grd, item_minrpm2)
                                         : 0;
    } else {
        p.mode = GM_MODE_TIME;
        p.printing = 0;
    }
    if (model_->testsel() == TEST_SIMULATION) {
        p.offsetY = 0.99f;
        p.xMin = 0;
        p.yScroll = 1;
        p.zoomX = p.zoomY = 1;
    }
    p.AdjustScale();
    p.DrawChart(canvas, 0);
}

void KVView38::onPollTick()
{
    if (link_->PollLink())
        emit Oncom();
}

void KVView38::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    std::vector<QRect> changed; // the columns and the panels the cursor leaves and enters
    if (front_.isNull() && surface_.isNull())
        renderChart(); // the empty chart was drawn straight onto the window
    if (frontStale_)
        syncFront();
    if (front_.isNull() && !surface_.isNull()) {
        front_ = surface_.copy(); // what the window shows already
    } else if (front_.isNull()) {
        front_ = QImage(size(), QImage::Format_RGB32);
        front_.fill(toQColor(backColor_));
        changed.push_back(rect());
    }
    // Only a button, Shift or Control makes a move a pan; Alt does not.
    const bool keyHeld = event->modifiers().testAnyFlags(Qt::ShiftModifier | Qt::ControlModifier);
    const int flags = dispatch::ButtonCode(event->buttons()) | (keyHeld ? 1 : 0);
    bool fire;
    {
        QPainter p(&front_);
        PainterCanvas canvas(p, &surface_);
        canvas.trackTouched(&changed);
        fire = cursor_->OnMouseMove(&canvas, flags, pos);
    }
    // Each piece is shown at once on its own: a window updated through
    // one region of separate pieces repaints far slower than piece by piece.
    for (const QRect &r : changed) {
        frontOnly_ = true;
        repaint(r);
    }
    if (fire)
        emit MouseMove(dispatch::ButtonCode(event->buttons()),
                       dispatch::ShiftCode(event->modifiers()), pos.x(), pos.y());
}

void KVView38::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        cursor_->OnLButtonDown();
    const QPoint pos = event->position().toPoint();
    emit MouseDown(dispatch::ButtonCode(event->button()), dispatch::ShiftCode(event->modifiers()),
                   pos.x(), pos.y());
}

void KVView38::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && !cursor_->OnLButtonUp(pos))
        return;
    emit MouseUp(dispatch::ButtonCode(event->button()), dispatch::ShiftCode(event->modifiers()),
                 pos.x(), pos.y());
}

void KVView38::mouseDoubleClickEvent(QMouseEvent *)
{
    emit DblClick();
}

void KVView38::wheelEvent(QWheelEvent *event)
{
    // A horizontal turn or an empty event (the end of a touchpad scroll)
    // is no turn of the wheel.
    if (const int delta = event->angleDelta().y(); delta != 0)
        cursor_->OnMouseWheel(delta);
    event->ignore(); // the wheel goes on to the parent
}

void KVView38::keyPressEvent(QKeyEvent *event)
{
    short code = keyCode(*event);
    emit KeyDown(code, dispatch::ShiftCode(event->modifiers()));
    QWidget::keyPressEvent(event);
}

} // namespace kv::chart
