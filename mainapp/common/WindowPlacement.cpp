/*
 * Sizes windows from a design size and places them centred, kept inside the screen's available
 * area. CentreWindow takes the parent's top-level window as the owner, but only when that owner is
 * visible. It picks the owner's screen (or the window's, then the primary one) and asks
 * CentredFrame for the frame. Other main windows' menu bars are the area to keep clear.
 * PlaceOnFirstShow defers that call to the window's first Show event through a filter object that
 * removes and deletes itself.
 */
#include "WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kv::common
{
namespace
{

int clampStart(int start, int length, int areaStart, int areaLength)
{
    // Take start -50, length 200 and an area starting at 0 with length 1000: the result is 0, and
    // a start of 900 gives 800. The max keeps clamp's bounds ordered, so a frame longer than the
    // area starts at the area's start.
    return std::clamp(start, areaStart, std::max(areaStart, areaStart + areaLength - length));
}

// The menu bars of the program's other shown windows, in global coordinates.
QRect otherMenuBars(const QWidget *window)
{
    // A null rectangle unites to the other one, so bars ends as the bounding box of all bars
    // found, gaps between them included.
    QRect bars;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *main = qobject_cast<QMainWindow *>(top);
        if (!main || main == window || !main->isVisible() || !main->menuWidget() ||
            !main->menuWidget()->isVisible())
            continue;
        const QWidget *bar = main->menuWidget();
        bars |= QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    }
    return bars;
}

} // namespace

void CentreWindow(QWidget *window, CentreOver over)
{
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // A hidden owner counts as none, so the window centres on its own screen.
    if (owner && !owner->isVisible())
        owner = nullptr;
    const QScreen *screen = owner ? owner->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Owner centring falls back to the screen area when there is no visible owner.
    const QRect centre = over == CentreOver::Owner && owner ? owner->frameGeometry() : area;
    window->move(CentredFrame(window->frameGeometry().size(), centre, area, otherMenuBars(window))
                     .topLeft());
}

namespace
{

class FirstShowPlacer : public QObject
{
public:
    FirstShowPlacer(QWidget *window, CentreOver over) : QObject(window), over_(over)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            CentreWindow(static_cast<QWidget *>(watched), over_);
            // Only the first Show is handled. The object is deleted later because this runs inside
            // its own filter call, and returning false lets the show go on.
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    CentreOver over_;
};

} // namespace

QSize FitDesignSize(const QWidget *window, const QSize &design)
{
    // Each dimension takes the larger value: a design of 400x300 with a hint of 450x250 gives
    // 450x300.
    return design.expandedTo(window->minimumSizeHint());
}

void SetDesignSize(QWidget *window, const QSize &design, bool fixed)
{
    const QSize size = FitDesignSize(window, design);
    if (fixed)
        window->setFixedSize(size);
    else
        window->resize(size);
}

QRect CentredFrame(const QSize &size, const QRect &over, const QRect &area, const QRect &keepClear)
{
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(over.center());
    frame.moveLeft(clampStart(frame.left(), size.width(), area.left(), area.width()));
    frame.moveTop(clampStart(frame.top(), size.height(), area.top(), area.height()));
    // The frame moves below the bars only if its whole height fits between them and the area's
    // bottom. With an area 0..1079, a bar bottom of 29 and a height of 1000, 30 + 1000 ≤ 1080
    // holds, so the top becomes 30.
    if (frame.intersects(keepClear) && keepClear.bottom() + 1 + size.height() <= area.bottom() + 1)
        frame.moveTop(keepClear.bottom() + 1);
    return frame;
}

void PlaceOnFirstShow(QWidget *window, CentreOver over)
{
    new FirstShowPlacer(window, over);
}

} // namespace kv::common
