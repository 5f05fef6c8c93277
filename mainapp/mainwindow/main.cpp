// Korvalint38: the main program. Test files named on the command line are
// opened at start-up. On a first start with no controller link chosen, the
// bundled bench simulator stands in for the controller (unless the
// environment sets KORVALINT_NO_SIM).
#include "Program.h"

#include "mainapp/common/FileAssociation.h"
#include "platform/HeapPolicy.h"

#include <QApplication>

int main(int argc, char **argv)
{
    kv::platform::KeepFreedMemory();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvalint38"));
    kv::mainwindow::Program program;
    program.window->hooks.RefreshDesktopDatabases = &kv::common::RefreshDesktopDatabases;
    program.start(QApplication::arguments().mid(1), !qEnvironmentVariableIsSet("KORVALINT_NO_SIM"));
    return QApplication::exec();
}
