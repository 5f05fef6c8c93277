/*
 * Checks that RegisterFileType writes a MIME package and a desktop entry under the temporary
 * home's data folder, with an Exec line built from the program path. A true result means something
 * was written. A repeated call with the same path returns false and leaves both files' inodes
 * unchanged. Awkward paths are traced through the Exec line's escaping, and folders blocked by
 * plain files make the call return false.
 */
#include "mainapp/common/FileAssociation.h"

#include "TempHome.h"

#include <QFile>

#include <sys/stat.h>

namespace kv::common::test
{
namespace
{

class FileAssociationTest : public kv::test::TempHomeTest
{
protected:
    static QString read(const QString &path)
    {
        QFile f(path);
        // An unreadable file reads as "missing", so content checks fail instead of matching an
        // empty text.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("missing");
    }
    // A rewrite replaces the file, so its inode changes.
    static ino_t inode(const QString &path)
    {
        struct stat st {
        };
        // A failed stat gives 0.
        return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
    }
    static QString execLine()
    {
        // Returns the text after the first "Exec=" line, or an empty string when the entry has
        // none.
        for (const QString &line : read(DesktopEntryPath()).split(u'\n'))
            if (line.startsWith("Exec="))
                return line.mid(5);
        return {};
    }
};

TEST_F(FileAssociationTest, FilesLandInTheUsersDataFolder)
{
    const QString data = QString::fromStdString(home.root()) + "/data";
    EXPECT_EQ(MimePackagePath(), data + "/mime/packages/korvalint38-kv1.xml");
    EXPECT_EQ(DesktopEntryPath(), data + "/applications/korvalint38.desktop");
    EXPECT_TRUE(RegisterFileType("/opt/korvalint38/bin/Korvalint38"));

    const QString mime = read(MimePackagePath());
    EXPECT_TRUE(mime.contains("<mime-type type=\"application/x-kv1\">"));
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.kv1\"/>"));
    EXPECT_TRUE(mime.contains("<comment>Korvalint KVx file</comment>"));
    const QString desktop = read(DesktopEntryPath());
    EXPECT_TRUE(desktop.startsWith("[Desktop Entry]\nType=Application\n"));
    EXPECT_TRUE(desktop.contains("\nMimeType=application/x-kv1;\n"));
    EXPECT_EQ(execLine(), "/opt/korvalint38/bin/Korvalint38 %f");
}

TEST_F(FileAssociationTest, RewrittenOnlyWhenItDiffers)
{
    ASSERT_TRUE(RegisterFileType("/opt/a/Korvalint38"));
    const ino_t mime = inode(MimePackagePath()), desktop = inode(DesktopEntryPath());
    // The contents already match, so nothing is rewritten and both inodes stay the same.
    EXPECT_FALSE(RegisterFileType("/opt/a/Korvalint38"));
    EXPECT_EQ(inode(MimePackagePath()), mime);
    EXPECT_EQ(inode(DesktopEntryPath()), desktop);

    // Started from another folder: only the desktop entry changes.
    EXPECT_TRUE(RegisterFileType("/srv/b/Korvalint38"));
    EXPECT_EQ(execLine(), "/srv/b/Korvalint38 %f");
    // The MIME package holds no program path, so a new path leaves its inode alone.
    EXPECT_EQ(inode(MimePackagePath()), mime);
    EXPECT_NE(inode(DesktopEntryPath()), desktop);
}

TEST_F(FileAssociationTest, ExecIsEscaped)
{
    // A space, ";" or "&" makes the path quoted, and "%" doubles to "%%". Inside quotes, "$", "`"
    // and a double quote each get a backslash, and a backslash becomes two. The desktop entry's
    // string escaping then doubles every backslash again. A newline becomes the two characters \n.
    const struct {
        const char *program, *exec;
    } cases[] = {
        {"/opt/k/Korvalint38", "/opt/k/Korvalint38 %f"},
        {"/home/op/My Dyno/Korvalint38", "\"/home/op/My Dyno/Korvalint38\" %f"},
        {"/opt/100%/k", "/opt/100%%/k %f"},
        {"/opt/a$b`c\"d/k", "\"/opt/a\\\\$b\\\\`c\\\\\"d/k\" %f"},
        {"/opt/back\\slash/k", "\"/opt/back\\\\\\\\slash/k\" %f"},
        {"/opt/semi;amp&/k", "\"/opt/semi;amp&/k\" %f"},
        {"/opt/new\nline/k", "\"/opt/new\\nline/k\" %f"},
    };
    for (const auto &c : cases) {
        // Each call rewrites the same entry, so only the latest case's Exec line is read.
        RegisterFileType(c.program);
        EXPECT_EQ(execLine(), c.exec) << c.program;
    }
}

TEST_F(FileAssociationTest, UnwritableDataFolderIsSilent)
{
    // Plain files stand where the mime and applications folders belong, so neither folder can be
    // created.
    home.writeFile(home.root() + "/data/mime", "a file where the folder belongs");
    home.writeFile(home.root() + "/data/applications", "");
    EXPECT_FALSE(RegisterFileType("/opt/k/Korvalint38"));
}

} // namespace
} // namespace kv::common::test
