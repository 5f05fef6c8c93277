// What the test file commands share.
#include "TestFiles.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"

#include <QTimer>

namespace kv::testfiles
{

using kv::common::runHook;

TestFiles::TestFiles(kv::common::App &app, kv::common::Dialogs &dialogs,
                     kv::channels::ChannelTable &table, kv::analysis::TestGrid &grid)
    : app(app), dialogs(dialogs), table(table), grid(grid)
{
}

std::uint64_t TestFiles::serialOf(int test) const
{
    const kv::chart::ChartTest *t = app.chart->model().loadedTest(test);
    // A missing loaded test gives serial 0, the value callers take as "none".
    return t ? t->serial : 0;
}

int TestFiles::currentTest() const
{
    // A negative result from SelectCurrentTest is clamped to 0.
    return std::max(kv::analysis::SelectCurrentTest(*app.chart), 0);
}

bool TestFiles::refusedWhileRunning(const QString &what)
{
    // An empty test_running hook counts as not running, so nothing is refused.
    if (!hooks.test_running || !hooks.test_running())
        return false;
    status(QStringLiteral("comment"),
           QStringLiteral("A test is running: tests cannot be %1 now.").arg(what));
    return true;
}

void TestFiles::refresh(int current)
{
    runHook(hooks.ActualizaColoresEnsayos);
    if (current >= 0)
        kv::analysis::MakeCurrentTest(*app.chart, current);
    // Grid rows start at 1, so the chart's selected test 0 selects row 1; this is done only when a
    // test exists.
    if (app.chart->testcount() > 0)
        grid.setRow(app.chart->TestSelCUR() + 1);
    if (hooks.NextVisibleChannel)
        hooks.NextVisibleChannel(0);
    if (hooks.ActualizaTodo)
        hooks.ActualizaTodo(false);
}

void TestFiles::status(const QString &key, const QString &text)
{
    if (hooks.StatusText)
        hooks.StatusText(key, text);
}

void TestFiles::showErrors(const QStringList &errors)
{
    if (errors.isEmpty())
        return;
    const QString text = errors.join(QLatin1Char('\n'));
    // Not inside the drop or the command that read the files: afterwards.
    QTimer::singleShot(0, owner, [this, text] {
        dialogs.warning(text, QStringLiteral("Reading file"), owner);
    });
}

QString dialogFilter(const QString &languageText)
{
    // Pairs of description and pattern; the descriptions name the patterns.
    const QStringList parts = languageText.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs: "Test files|*.kv1|All|*.*" gives "Test files (*.kv1);;All (*.*)".
    // A description that already holds "(", or one with no pattern after it, is kept as it is.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString pattern = i + 1 < parts.size() ? parts[i + 1] : QString();
        filters << (parts[i].contains(QLatin1Char('(')) || pattern.isEmpty()
                        ? parts[i]
                        : QStringLiteral("%1 (%2)").arg(parts[i], pattern));
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace kv::testfiles
