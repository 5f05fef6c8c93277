// A whole program in a temporary home: its dialogs answered by the test,
// every question recorded.
#pragma once

#include "mainapp/mainwindow/Program.h"
#include "mainapp/mainwindow/tests/TestEnding.h"

#include "TempHome.h"

#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace kv::mainwindow::test
{

// File › Open, its file chooser answering `path`; the dialogs go on
// answering so.
inline void OpenFromFileMenu(Program &program, const QString &path)
{
    program.dialogs.setHandler([path](const kv::common::Dialogs::Request &) {
        kv::common::Dialogs::Reply reply;
        reply.accepted = true;
        reply.paths = {path};
        return reply;
    });
    program.window->menus.mnAbrir->trigger();
}

class ProgramTest : public kv::test::TempHomeTest
{
protected:
    ProgramTest()
    {
        store("menu", "language", "English"); // no first-start chooser
        recordQuestions();
    }
    // Every question goes to `asked` and is answered `answer`.
    void recordQuestions()
    {
        program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            asked << r.title + "|" + r.text;
            kv::common::Dialogs::Reply reply;
            reply.button = answer;
            return reply;
        });
    }
    frmMain &w() { return *program.window; }
    kv::common::App &app() { return program.app; }
    // Delivers the waiting events of a program on the test clock.
    void processEventsOnTestClock()
    {
        ownRunTimerTick();
        QCoreApplication::processEvents();
    }
    // The window's run timer ticks on real time; a fixture on the test
    // clock, or one that ticks once the controller has spoken, ticks the
    // link machine itself, so the timer's own tick is cut off (on a busy
    // machine it could tick right after the fixture's, with no bytes
    // between, and find the link silent). The timer still starts and stops
    // as the program says.
    void ownRunTimerTick()
    {
        QObject::disconnect(w().tmrRun, &QTimer::timeout, &w(), nullptr);
    }
    // How the last test ended, for a failing assertion to print.
    std::string testEnding() { return howTheTestEnded(program, asked); }
    void store(const QString &section, const QString &key, const QString &value)
    {
        program.app.store.write(kv::common::kAppSettings, section, key, value);
    }

    // Another program in the same home, loaded with the settings `stored`
    // (section, key, value) written first; the texts of the messages it
    // shows go to `messages`.
    std::unique_ptr<Program> loadedWith(const std::vector<std::array<QString, 3>> &stored,
                                        QStringList &messages)
    {
        auto p = std::make_unique<Program>(QString::fromStdString(home.configDir()));
        p->dialogs.setHandler([&messages](const kv::common::Dialogs::Request &r) {
            messages << r.text;
            return kv::common::Dialogs::Reply{};
        });
        for (const auto &[section, key, value] : stored)
            p->app.store.write(kv::common::kAppSettings, section, key, value);
        p->window->Form_Load({});
        return p;
    }

    // Before the program: it may still ask as it closes.
    QStringList asked;
    QMessageBox::StandardButton answer = QMessageBox::No;
    Program program;
};

} // namespace kv::mainwindow::test
