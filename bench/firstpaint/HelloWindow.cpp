// The reference for the start-up time: a bare Qt Widgets window, maximized.
// Without a window manager (Xvfb) maximizing does nothing, so the window is
// given the screen's available area itself: the reference paints as many
// pixels as the program's main window does.
#include <QApplication>
#include <QLabel>
#include <QScreen>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Hello"));
    window.setWindowTitle(QStringLiteral("Hello"));
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.showMaximized();
    return QApplication::exec();
}
