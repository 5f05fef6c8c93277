#include "ImageFile.h"

#include <QImage>
#include <QSaveFile>

namespace kv::common
{

bool SaveImageFile(const QImage &image, const QString &path, const char *format, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && image.save(&file, format) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace kv::common
