// The File menu's exports of the selected test (raw data CSV, power CSV)
// and of the chart as drawn (an image). Every file is written atomically
// and a failed write is reported.
#pragma once

#include <QChar>
#include <QString>

class QWidget;

namespace kv::common
{
class App;
class Dialogs;
} // namespace kv::common
namespace kv::channels
{
class ChannelTable;
}
namespace kv::analysis
{
class TestGrid;
}

namespace kv::postrun
{

struct ExportEnv {
    kv::common::App &app;
    kv::common::Dialogs &dialogs;
    kv::channels::ChannelTable &table;
    kv::analysis::TestGrid &grid;
    QWidget *owner = nullptr;
};

// The operator's decimal separator, as the system's locale gives it.
QChar systemDecimal();

void mnGuardarDatos(ExportEnv &env);
void mnGuardarPotencia(ExportEnv &env);
// mnSavePic and mnSavePic2.
void mnSavePic(ExportEnv &env);

// Writes the text with the program's single-byte codec; false with `error`
// set when the file could not be written (an existing one is kept).
bool writeExportFile(const QString &path, const QString &text, QString *error);

} // namespace kv::postrun
