/*
 * Saves and restores window placement in the settings store as comma-separated twips plus a state
 * field, and keeps windows reachable on the screens. LoadWindowPos clamps the stored fields,
 * applies them, then recentres a window that cannot be grabbed on any screen. LoadWindowPlacement
 * accepts a stored rectangle only if it is large enough and lies whole on one screen, otherwise it
 * sizes and centres the window. SaveWindowPos writes the fields both loaders read. CentreOverOwner
 * and GrowToContent bound a window's size by its screen's available area before placement.
 */
#include "WindowPos.h"
#include "WindowPlacement.h"

#include "App.h"
#include "NumberText.h"
#include "TextHelpers.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kv::common
{
namespace
{

const QString kKey = QStringLiteral("window");

double nextNumber(QString &text)
{
    // The text is passed by reference, and successive calls read the fields left to right.
    return readNumber(NextToken(text, QStringLiteral(",")));
}

// Enough of the window shows on some screen to grab it.
bool reachable(const QRect &frame)
{
    // The grip is 32x16 pixels, or the whole frame when it is smaller: a 20x10 frame needs all of
    // itself visible.
    const QSize grip(std::min(frame.width(), 32), std::min(frame.height(), 16));
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect overlap = screen->availableGeometry().intersected(frame);
        if (overlap.width() >= grip.width() && overlap.height() >= grip.height())
            return true;
    }
    return false;
}

bool onOneScreen(const QRect &frame)
{
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().contains(frame))
            return true;
    return false;
}

QRect availableArea(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // Without any screen, the window's own rectangle stands in as the area.
    return screen ? screen->availableGeometry() : QRect(window->pos(), window->size());
}

// The owner's menu bar on the screen, or an empty rectangle.
QRect menuBarOf(const QWidget *owner)
{
    // findChild searches the whole tree under the owner and takes the first QMenuBar it finds.
    const QMenuBar *bar = owner ? owner->findChild<QMenuBar *>() : nullptr;
    if (!bar || !bar->isVisible())
        return {};
    return QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
}

void bringOnScreen(QWidget *window)
{
    if (!reachable(QRect(window->pos(), window->size())))
        CentreWindow(window, CentreOver::Screen);
}

} // namespace

void CentreOverOwner(QWidget *window)
{
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QRect area = availableArea(owner ? owner : window);
    const QRect bar = menuBarOf(owner);
    // The usable height starts just below the owner's menu bar when one shows.
    const int top = bar.isEmpty() ? area.top() : std::max(area.top(), bar.bottom() + 1);
    // The window's frame is not known before it shows: the owner's stands in.
    const QSize decoration = owner ? owner->frameGeometry().size() - owner->size() : QSize();
    // For an area 1080 high with a bar bottom of 29, the height is capped at 1050 minus the
    // owner's decoration height; the width is capped at the area's width minus the decoration
    // width.
    window->resize(window->size().boundedTo(
        QSize(area.width(), area.bottom() + 1 - top) - decoration));
    CentreWindow(window);
}

void GrowToContent(QWidget *window, const QSize &need)
{
    const QRect area = availableArea(window);
    // Growing comes first, then the bound, so a need larger than the area is cut down to it.
    window->resize(window->size().expandedTo(need).boundedTo(area.size()));
}

bool IsResizableWindow(const QString &name)
{
    // The comparison is exact and case-sensitive.
    static const QStringList resizable = {"frmMain",           "frmChannelConf", "frmComment",
                                          "frmTestProperties", "frmPIDMonitor",  "frmOnLine",
                                          "frmOBDII"};
    return resizable.contains(name);
}

bool LoadWindowPos(App &app, QWidget *window, const QString &suffix)
{
    QString text = app.store.read(kAppSettings, window->objectName() + suffix, kKey);
    if (text.isEmpty())
        return false;
    // Far-left values are raised to -20000, so a very negative left cannot push the window further
    // away.
    const double left = std::max(nextNumber(text), -20000.0);
    double top = nextNumber(text);
    // Any top under 500 twips, negatives included, becomes 0.
    if (top < 500)
        top = 0;
    window->move(toPixels(left), toPixels(top));
    if (IsResizableWindow(window->objectName())) {
        // Width and height are raised to their minimums: a stored width of 1000 becomes 3000
        // twips, 200 pixels at 15 twips per pixel.
        const double width = std::max(nextNumber(text), 3000.0);
        const double height = std::max(nextNumber(text), 2300.0);
        window->resize(toPixels(width), toPixels(height));
    }
    const double state = readNumber(text);
    // A state other than 0 or 2 leaves the window state as it is.
    if (state == 0)
        window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
    else if (state == 2)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    // Reachability is checked after the stored values are applied, so a position from a screen no
    // longer present gets recentred.
    bringOnScreen(window);
    return true;
}

bool LoadWindowPlacement(App &app, QWidget *window, const QString &suffix, QSize needed)
{
    QString text = app.store.read(kAppSettings, window->objectName() + suffix, kKey);
    const double left = nextNumber(text), top = nextNumber(text);
    const double width = nextNumber(text), height = nextNumber(text);
    const QRect stored(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
    const bool maximised = readNumber(text) == 2;
    // Both dimensions must be at least the needed size, and one screen's available area must
    // contain the whole rectangle.
    if (stored.width() >= needed.width() && stored.height() >= needed.height() &&
        onOneScreen(stored)) {
        window->move(stored.topLeft()); // the stored corner is the frame's
        window->resize(stored.size());
        if (maximised)
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
        return true;
    }
    window->resize(needed);
    CentreWindow(window, CentreOver::Screen);
    return false;
}

void SaveWindowPos(App &app, QWidget *window, const QString &suffix)
{
    // Returning early keeps the earlier stored placement, so minimised coordinates are never
    // written.
    if (window->isMinimized())
        return;
    // Widening to 64 bits before multiplying keeps large coordinates from overflowing int.
    const QStringList fields = {plainInt(std::int64_t{window->x()} * kTwipsPerPixel),
                                plainInt(std::int64_t{window->y()} * kTwipsPerPixel),
                                plainInt(std::int64_t{window->width()} * kTwipsPerPixel),
                                plainInt(std::int64_t{window->height()} * kTwipsPerPixel),
                                window->isMaximized() ? QStringLiteral("2") : QStringLiteral("0")};
    app.store.write(kAppSettings, window->objectName() + suffix, kKey, fields.join(u','));
}

} // namespace kv::common
