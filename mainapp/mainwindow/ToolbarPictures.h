// Toolbar pictures the style has none for: scissors for cutting a test and
// a printer for printing, drawn in the window text colour.
#pragma once

#include <QIcon>

namespace kv::mainwindow
{

QIcon ScissorsIcon(int side);
QIcon PrinterIcon(int side);

} // namespace kv::mainwindow
