// Pictures of windows for looking at: with KV_WINDOW_SHOTS set to a
// folder, a test's windows are saved there as PNG files.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace kv::test
{

inline void SaveShot(QWidget &w, const QString &name)
{
    const QString folder = qEnvironmentVariable("KV_WINDOW_SHOTS");
    if (!folder.isEmpty())
        w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A picture the program made (a saved chart image), saved the same way.
inline void SaveImageShot(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("KV_WINDOW_SHOTS");
    if (!folder.isEmpty())
        image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace kv::test
