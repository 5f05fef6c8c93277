// A program for benchmarks in a temporary home, its language chosen and
// its main window loaded.
#pragma once

#include "mainapp/mainwindow/Program.h"

#include <QTemporaryDir>

#include <memory>

struct ProgramHome {
    ProgramHome()
    {
        for (const char *var : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"})
            qputenv(var, (home.path() + "/" + var).toLocal8Bit());
        program = std::make_unique<kv::mainwindow::Program>();
        program->app.store.write(kv::common::kAppSettings, "menu", "language", "English");
        program->window->Form_Load({});
    }

    QTemporaryDir home;
    std::unique_ptr<kv::mainwindow::Program> program;
};
