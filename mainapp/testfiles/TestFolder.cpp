// The test folder: where tests are saved and bare file names are found.
#include "TestFiles.h"

#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/ShellServices.h"
#include "mainapp/common/TextHelpers.h"

#include <QDir>
#include <QFileInfo>

namespace kv::testfiles
{

namespace
{

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Where tests go when no folder is set or the set one cannot be used.
QString fallbackFolder()
{
    return withSlash(QDir(QDir::homePath()).filePath(QStringLiteral("korvalint38-tests")));
}

} // namespace

void TestFiles::SetTestFolder(const QString &path)
{
    QString folder = path;
    if (kv::common::FileExtension(folder) == QStringLiteral(".kv1"))
        folder = folder.left(folder.lastIndexOf(QLatin1Char('/')) + 1);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (folder.isEmpty()) {
            folder = fallbackFolder();
            QDir().mkpath(folder);
        }
        folder = withSlash(QDir(folder).absolutePath());
        if (QFileInfo(folder).isDir())
            break;
        dialogs.information(QStringLiteral("%1: no such folder.").arg(folder), {}, owner);
        folder.clear();
    }
    app.cfg.test_folder = folder;
    if (hooks.SetCaption)
        hooks.SetCaption(QStringLiteral("KORVALINT KV1/KV3/KV4/KV5. Ver ") +
                         kv::common::VersionText() + QStringLiteral("  ") + folder);
}

void TestFiles::mnDir_Click()
{
    const QString folder = kv::common::BrowseForFolder(dialogs, owner, app.lang_text(190), {});
    if (!folder.isEmpty())
        SetTestFolder(folder);
}

} // namespace kv::testfiles
