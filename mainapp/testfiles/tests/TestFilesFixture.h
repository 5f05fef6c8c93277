// The test file commands over a real chart and grid in a temporary home,
// with their dialogs answered by the test and every question recorded.
#pragma once

#include "mainapp/testfiles/TestFiles.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestCreation.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/analysis/TestRecalc.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/Language.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QList>

namespace kv::testfiles::test
{

using kv::common::Dialogs;

// Gives each test a chart, grid, channel table and English texts wired into one TestFiles, with
// its dialogs answered from answers and paths.
class TestFilesTest : public kv::test::TempHomeTest
{
protected:
    TestFilesTest()
    {
        app.chart = &chart;
        app.units.speed_label = QStringLiteral("KMH");
        app.cfg.language = QStringLiteral("English");
        kv::common::LoadLanguage(app);
        // Ends in a slash, so it equals app.cfg.test_folder after SetTestFolder and the two can be
        // compared directly.
        folder = QString::fromStdString(home.root()) + QStringLiteral("/runs/");
        QDir().mkpath(folder);
        files.SetTestFolder(folder);
        // Every dialog is recorded; buttons come from answers in order, then No once they run out,
        // and an empty paths list reads as a cancelled file dialog.
        dialogs.setHandler([this](const Dialogs::Request &r) {
            asked << r.text;
            requests << r;
            Dialogs::Reply reply;
            reply.button = answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
            reply.accepted = !paths.isEmpty();
            reply.paths = paths;
            return reply;
        });
        // Only the "comment" status text is kept.
        files.hooks.StatusText = [this](const QString &key, const QString &text) {
            if (key == QStringLiteral("comment"))
                comment = text;
        };
        files.hooks.SetCaption = [this](const QString &text) { caption = text; };
        // Loading goes through the real AddTest and coefficient code, so an opened file fills grid
        // rows as it does in the program.
        files.hooks.AddTest = [this](const QString &f) { kv::analysis::AddTest(context, f); };
        files.hooks.ActCoeficientesEnsayo = [this] { kv::analysis::ActCoeficientesEnsayo(context); };
    }

    // A test on roller and engine at chart index 0, grid row 1.
    void addTest(const QString &name, const QString &mark, const QString &path = {},
                 int samples = 20)
    {
        chart.AddTest(samples);
        for (std::int16_t code : {std::int16_t(48), std::int16_t(49)}) {
            const std::int16_t ch = chart.AddCh(code, samples);
            // Each sample is code * 100 + index, e.g. channel 49 at sample 29 holds 4929, so a
            // curve read back from a file can be checked value by value.
            for (int i = 0; i < samples; ++i)
                chart.setDataMatrix(i, ch, float(code * 100 + i));
        }
        chart.setTest(kv::chart::TD_Version, 3.8f);
        grid.insertTestRow();
        grid.setRow(1);
        grid.setTextMatrix(1, kColName, name);
        grid.setTextMatrix(1, kColMark, mark);
        grid.setTextMatrix(1, kColPath, path);
        grid.setTextMatrix(1, 25, QStringLiteral("01"));
    }
    QString inFolder(const QString &name) const { return folder + name; }
    QByteArray bytesOf(const QString &path) const
    {
        QFile f(path);
        // An unreadable file gives an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString &path, const QByteArray &bytes) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    kv::common::App app;
    kv::common::Dialogs dialogs;
    kv::chart::KVView38 chart;
    // Members are built in declaration order: app before the table, and dialogs, table and grid
    // before files, which is given all of them.
    kv::channels::ChannelTable table{app};
    kv::analysis::TestGrid grid;
    TestFiles files{app, dialogs, table, grid};
    std::int32_t sample_pos = 0;
    QString fw_version_text;
    int service_mode = 0;
    // The three fields it refers to are declared above it and so are built first.
    kv::analysis::TestContext context{app, table, grid, sample_pos, fw_version_text, service_mode};
    QString folder, comment, caption;
    QStringList asked;
    QList<Dialogs::Request> requests;
    QList<QMessageBox::StandardButton> answers;
    QStringList paths; // what the file and folder dialogs choose
};

} // namespace kv::testfiles::test
