/*
 * Renders the chart into an image and writes images through QSaveFile, so a failed write leaves
 * any earlier file in place. SaveImageAs ties the two to the save dialog, its remembered folder
 * and the warning box.
 */
#include "ImageFile.h"

#include "App.h"
#include "DialogFolders.h"
#include "Dialogs.h"

#include "chartcontrol/KVView38.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

namespace kv::common
{

bool SaveImageFile(const QImage &image, const QString &path, const char *format, QString *error)
{
    QSaveFile file(path);
    // Commit runs only after open and encoding succeed. On any failure, the uncommitted QSaveFile
    // discards its temporary file.
    if (file.open(QIODevice::WriteOnly) && image.save(&file, format) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

QImage ChartPicture(App &app, QSize size, double scale, int rightMargin)
{
    // The buffer holds chart plus margin in device pixels: 600x400 with margin 100 at scale 2
    // gives 1400x800, while the painter works in 700x400 logical pixels.
    QImage picture((size + QSize(rightMargin, 0)) * scale, QImage::Format_RGB32);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::white);
    if (!app.chart || size.isEmpty())
        return picture;
    QPainter painter(&picture);
    QFont font = app.cfg.ui_font.isEmpty() ? QFont() : QFont(app.cfg.ui_font);
    font.setPointSizeF(8.25);
    painter.setFont(font);
    app.chart->Render(&painter, std::int16_t(size.width()), std::int16_t(size.height()), 0, 1,
                      app.cfg.dark_print);
    return picture;
}

void SaveImageAs(App &app, Dialogs &dialogs, QWidget *owner, const QImage &picture,
                 const QString &filter)
{
    const QString kind = QStringLiteral("image");
    const QString path = dialogs.getSaveFileName(
        owner, app.lang_text(243), InDialogFolder(app, dialogs, kind, QStringLiteral("Image")),
        filter);
    if (path.isEmpty())
        return;
    RememberDialogFolder(dialogs, kind, path);
    // The format follows only the chosen name: anything not ending in .png, in any case, is
    // written as BMP.
    const bool png = path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
    QString error;
    if (!SaveImageFile(picture, path, png ? "PNG" : "BMP", &error))
        dialogs.warning(path + QStringLiteral("\n") + error, app.lang_text(243), owner);
}

} // namespace kv::common
