#include "WindowPos.h"

#include "App.h"
#include "NumberText.h"
#include "TextHelpers.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace kv::common
{
namespace
{

const QString kKey = QStringLiteral("window");

double nextNumber(QString &text)
{
    return readNumber(NextToken(text, QStringLiteral(",")));
}

// Enough of the window shows on some screen to grab it.
bool reachable(const QRect &frame)
{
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

void centre(QWidget *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(area.left() + std::max(0, (area.width() - window->width()) / 2),
                 area.top() + std::max(0, (area.height() - window->height()) / 2));
}

void bringOnScreen(QWidget *window)
{
    if (!reachable(QRect(window->pos(), window->size())))
        centre(window);
}

} // namespace

bool IsResizableWindow(const QString &name)
{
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
    const double left = std::max(nextNumber(text), -20000.0);
    double top = nextNumber(text);
    if (top < 500)
        top = 0;
    window->move(toPixels(left), toPixels(top));
    if (IsResizableWindow(window->objectName())) {
        const double width = std::max(nextNumber(text), 3000.0);
        const double height = std::max(nextNumber(text), 2300.0);
        window->resize(toPixels(width), toPixels(height));
    }
    const double state = readNumber(text);
    if (state == 0)
        window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
    else if (state == 2)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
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
    if (stored.width() >= needed.width() && stored.height() >= needed.height() &&
        onOneScreen(stored)) {
        window->setGeometry(stored);
        if (maximised)
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
        return true;
    }
    window->resize(needed);
    centre(window);
    return false;
}

void SaveWindowPos(App &app, QWidget *window, const QString &suffix)
{
    if (window->isMinimized())
        return;
    const QStringList fields = {plainInt(std::int64_t{window->x()} * kTwipsPerPixel),
                                plainInt(std::int64_t{window->y()} * kTwipsPerPixel),
                                plainInt(std::int64_t{window->width()} * kTwipsPerPixel),
                                plainInt(std::int64_t{window->height()} * kTwipsPerPixel),
                                window->isMaximized() ? QStringLiteral("2") : QStringLiteral("0")};
    app.store.write(kAppSettings, window->objectName() + suffix, kKey, fields.join(u','));
}

} // namespace kv::common
