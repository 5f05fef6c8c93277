// The printed report in the program: the File menu's Preview and Print
// (and their toolbar buttons), and the configuration dialog's print column
// chooser.
#include "Program.h"

#include "mainapp/report/ReportPrinter.h"
#include "mainapp/report/frmPrintColumns.h"
#include "mainapp/report/frmPrinter.h"
#include "mainapp/testgrid/MainTestGrid.h"

#include <QAction>

#include <memory>

namespace kv::mainwindow
{

namespace
{

struct Printing
{
    Printing(kv::common::App &app, kv::common::Dialogs &dialogs, kv::report::ReportGrid grid)
        : printer(app, dialogs), env{app, dialogs, printer, std::move(grid)}
    {
    }
    kv::report::ReportPrinter printer;
    kv::report::PrintEnv env;
};

} // namespace

void Program::bindPrint()
{
    frmMain &w = *window;
    const auto *grid = w.findChild<kv::testgrid::MainTestGrid *>();
    // Made at the first report: the printer and its default file follow the
    // test folder, which the window's loading sets.
    auto printing = std::make_shared<std::unique_ptr<Printing>>();
    const auto report = [this, printing, grid](bool preview) {
        if (!*printing)
            *printing = std::make_unique<Printing>(app, dialogs, kv::report::GridOf(*grid));
        runHook(window->hooks.ResetZoom);
        kv::report::frmPrinter preview_window((*printing)->env, window.get());
        preview_window.Imprimir(preview);
    };
    w.menus.mnPreview->setEnabled(true);
    w.menus.mnImprimir->setEnabled(true);
    QObject::connect(w.menus.mnPreview, &QAction::triggered, &w, [report] { report(true); });
    QObject::connect(w.menus.mnImprimir, &QAction::triggered, &w, [report] { report(false); });
}

void Program::showPrintColumns(QWidget *owner)
{
    kv::report::frmPrintColumns chooser(app, window->tests, owner);
    chooser.exec();
}

} // namespace kv::mainwindow
