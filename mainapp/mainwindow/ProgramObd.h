// The program's OBD-II link and its window while open.
#pragma once

#include "mainapp/auxsources/OBDII.h"
#include "mainapp/auxsources/frmOBDII.h"

#include <QPointer>

namespace kv::mainwindow
{

struct ObdParts {
    explicit ObdParts(kv::auxsources::OBDIIEnv env) : link(std::move(env)) {}
    kv::auxsources::OBDII link;
    QPointer<kv::auxsources::frmOBDII> window;
};

} // namespace kv::mainwindow
