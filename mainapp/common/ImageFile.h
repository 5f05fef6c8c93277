// Pictures: the chart as printed, and writing a picture whole or not at all.
#pragma once

#include <QSize>
#include <QString>

class QImage;
class QWidget;

namespace kv::common
{

class App;
class Dialogs;

// Saves `image` in `format` ("BMP", "PNG") through a temporary file that
// replaces `path` only when complete; false with the reason in `error`.
bool SaveImageFile(const QImage &image, const QString &path, const char *format, QString *error);

// The chart as the report prints it: every loaded test on a white page in
// print colours (dimmed with dark_print), `size` chart pixels drawn
// `scale` device pixels each, with `rightMargin` pixels of page beside it.
QImage ChartPicture(App &app, QSize size, double scale = 1, int rightMargin = 0);

// The save dialog of a picture ("Image" in the test folder, `filter`); a
// name without extension gets the first filter's. Saved as PNG when the name ends in
// ".png", else as a bitmap; a failed write is reported.
void SaveImageAs(App &app, Dialogs &dialogs, QWidget *owner, const QImage &picture,
                 const QString &filter);

} // namespace kv::common
