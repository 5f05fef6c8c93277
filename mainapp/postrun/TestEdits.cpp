#include "TestEdits.h"

#include "ChartSamples.h"
#include "SampleEdits.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/analysis/TestCreation.h"
#include "mainapp/analysis/TestRecalc.h"
#include "mainapp/channels/ChannelKey.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/SettingsIo.h"

#include <optional>

namespace kv::postrun
{

using namespace kv::chart;
using kv::analysis::MarcarModificado;
using kv::common::readNumber;

namespace
{

KVView38 &chartOf(EditEnv &env)
{
    return *env.ctx.app.chart;
}

// The test the operator sees selected, made the one data calls address;
// -1 with no test loaded or while a test records.
int editedTest(EditEnv &env)
{
    if (recording(env))
        return -1;
    return kv::analysis::SelectCurrentTest(chartOf(env));
}

std::vector<float> samples(KVView38 &chart, int ch)
{
    return channelSamples(chart, ch, chart.count());
}

bool ask(EditEnv &env, int text)
{
    return env.dialogs.question(env.ctx.app.lang_text(text), QString(), env.owner);
}

// Nothing when the operator cancels.
std::optional<QString> input(EditEnv &env, const QString &prompt, int title, const QString &def)
{
    return env.dialogs.inputBox(env.owner, prompt, env.ctx.app.lang_text(title), def);
}

// The selected test's channel of `code`, added with the table's settings
// when it lacks one; -1 when it cannot hold it.
int derivedChannel(EditEnv &env, int code)
{
    KVView38 &chart = chartOf(env);
    if (chart.FindCh(std::int16_t(code)) < 0) {
        chart.AddCh(std::int16_t(code), 0);
        env.ctx.channels.CopiarCanalTest(std::int16_t(code));
    }
    return chart.FindCh(std::int16_t(code));
}

// Whether the selected test computes channel `c` again from its other
// samples whenever it is opened or recalculated: its calculated channels
// (a recalculable test's file holds none of them), and the power and
// torque of a recalculable test.
bool recomputed(KVView38 &chart, int c)
{
    const auto ch = std::int16_t(c);
    const bool recalculable = chart.Test(TD_Recalculable).toInt() != 0;
    if (chart.Info(ch, chcalculated).toInt() != 0)
        return recalculable || !chart.Info(ch, chformula).toString().isEmpty();
    const int key = chart.Info(ch, chkey).toInt();
    return recalculable && (key == CH_POWER || key == CH_TORQUE);
}

void run(const std::function<void()> &step)
{
    if (step)
        step();
}

} // namespace

void CortarTest(EditEnv &env)
{
    const int test = editedTest(env);
    if (test < 0 || !ask(env, 147))
        return;
    KVView38 &chart = chartOf(env);
    const std::int32_t pos = chart.curPos();
    if (pos < kRunStart || pos >= chart.count())
        return;
    chart.setCount(pos);
    const int row = test + 1;
    auto &grid = env.ctx.tests;
    grid.setTextMatrix(row, 31, QString::number(pos));
    grid.setTextMatrix(row, 32,
                       kv::common::FormatNum((pos - kRunStart) / env.ctx.app.cfg.sample_rate, 1));
    MarcarModificado(grid, row);
    run(env.EndCutMode);
    if (env.ctx.app.cfg.autosave && env.SaveTestFile)
        env.SaveTestFile(test);
    if (env.ActualizaTodo)
        env.ActualizaTodo(false);
}

void FiltrarGlitches(EditEnv &env)
{
    const int test = editedTest(env);
    if (test < 0)
        return;
    KVView38 &chart = chartOf(env);
    const int engine = chart.FindCh(CH_ENGINE);
    if (engine < 0)
        return;
    const int row = test + 1;
    std::vector<float> x = samples(chart, engine);
    filterGlitches(x, kv::common::readLong(env.ctx.tests.TextMatrix(row, 31)));
    storeSamples(chart, engine, x);
    MarcarModificado(env.ctx.tests, row);
    chart.Refresh();
}

void mnFiltrarAnalog(EditEnv &env)
{
    const int test = editedTest(env);
    if (test < 0)
        return;
    KVView38 &chart = chartOf(env);
    const int key = chart.gch(chart.SelCh(), chkey).toInt();
    const int c = chart.FindCh(std::int16_t(key));
    if (c <= 0)
        return;
    const QString channel = QStringLiteral("Channel: '") + kv::channels::keyChar(key) + u'-' +
                            chart.Info(std::int16_t(c), chname).toString() + u'\'';
    // A filter the next opening or recalculation would undo is not offered.
    if (recomputed(chart, c)) {
        env.dialogs.warning(channel + QStringLiteral(" is computed again from the test's other "
                                                     "samples whenever the test is opened or "
                                                     "recalculated, so a filter on it would not "
                                                     "last. Nothing was filtered."),
                            QStringLiteral("Filter Analog Channel"), env.owner);
        return;
    }
    const QString prompt = channel + QStringLiteral(" is going to be filtered.\r\n\r\n"
                                                    "Enter the size of filter (1-30)");
    const int n = kv::common::toInteger(
        readNumber(env.dialogs
                       .inputBox(env.owner, prompt, QStringLiteral("Filter Analog Channel"),
                                 QStringLiteral("15"))
                       .value_or(QString())));
    if (n < 1 || n > 30)
        return;
    std::vector<float> x = samples(chart, c);
    lowPass(x, n);
    storeSamples(chart, c, x);
    chart.Refresh();
    env.dialogs.information(QStringLiteral("Filtering done"), QString(), env.owner);
    MarcarModificado(env.ctx.tests, test + 1);
}

void mnRecalcular(EditEnv &env)
{
    const int test = editedTest(env);
    if (test < 0 || !ask(env, 152))
        return;
    KVView38 &chart = chartOf(env);
    kv::analysis::ActCoeficientesEnsayo(env.ctx);
    const int row = test + 1;
    auto &grid = env.ctx.tests;
    const int n = kv::common::readLong(grid.TextMatrix(row, 31));
    const float ratio = float(readNumber(grid.TextMatrix(row, 13)));
    const int engine = derivedChannel(env, CH_ENGINE);
    if (engine < 0)
        return;
    std::vector<float> values = samples(chart, engine);
    const float largest =
        engineFromRoller(samples(chart, 0), values, n, ratio, env.ctx.app.cfg.unit_speed != 0);
    storeSamples(chart, engine, values);
    // The scale grows to the values; the values stay as computed.
    const auto scaleRow = std::int16_t(env.ctx.app.channels.ch_idx_engine);
    if (scaleRow >= 0 && chart.AutoScale() && largest > chart.ScaleInfo(scaleRow))
        chart.setScaleInfo(scaleRow, largest);
    if (!grid.TextMatrix(row, 25).contains(u'1'))
        grid.setTextMatrix(row, 25, grid.TextMatrix(row, 25) + u'1');
    MarcarModificado(grid, row);
    chart.Refresh();
}

void mnSlip(EditEnv &env)
{
    const int test = editedTest(env);
    if (test < 0)
        return;
    KVView38 &chart = chartOf(env);
    // Without the engine speed there is no slip: the test stays as it was.
    if (chart.FindCh(CH_ENGINE) < 0)
        return;
    const std::optional<QString> answer =
        input(env, env.ctx.app.lang_text(367), 274, QStringLiteral("0"));
    if (!answer)
        return;
    const double offset = readNumber(*answer);
    const int slip = derivedChannel(env, 122);
    const int engine = chart.FindCh(CH_ENGINE);
    if (slip < 0 || engine < 0)
        return;
    const int row = test + 1;
    double k = readNumber(env.ctx.tests.TextMatrix(row, 13)) - offset / 100;
    if (k == 0)
        k = 1;
    storeSamples(chart, slip, slipCurve(samples(chart, 0), samples(chart, engine), k, offset == 0));
    MarcarModificado(env.ctx.tests, row);
    chart.Refresh();
    run(env.LoadChannelListCtrl);
}

void mnCalcLambda(EditEnv &env)
{
    const int test = editedTest(env);
    if (test < 0)
        return;
    KVView38 &chart = chartOf(env);
    // Every answer comes before the test changes: a cancelled or empty one
    // leaves it as it was.
    kv::common::SettingsIo io(env.ctx.app);
    const QString section = QStringLiteral("lambda");
    const float target =
        float(readNumber(input(env, env.ctx.app.lang_text(368), 356,
                               io.get(section, QStringLiteral("target"), QStringLiteral("12.4")))
                             .value_or(QString())));
    if (target == 0)
        return;
    const QString targetText = kv::common::plainSingle(target);
    io.put(section, QStringLiteral("target"), targetText);
    const QString channel = input(env, env.ctx.app.lang_text(369), 356,
                                  io.get(section, QStringLiteral("channel"), QStringLiteral("J")))
                                .value_or(QString());
    if (channel.isEmpty())
        return;
    io.put(section, QStringLiteral("channel"), channel);
    const std::optional<QString> filter =
        input(env, QStringLiteral("Enter lambda filter"), 356,
              QString::number(kv::common::readInteger(
                  io.get(section, QStringLiteral("filter"), QStringLiteral("2")))));
    const int f = filter ? kv::common::toInteger(readNumber(*filter)) : -1;
    if (f < 0)
        return;
    io.put(section, QStringLiteral("filter"), QString::number(f));
    const int lambda = derivedChannel(env, 121);
    if (lambda < 0)
        return;
    const int tableRow = chart.FindGch(121);
    if (tableRow >= 0)
        chart.setInfo(std::int16_t(lambda), chname,
                      chart.gch(std::int16_t(tableRow), chname).toString() +
                          QStringLiteral(" (Target=") + targetText + u')');
    const int src = chart.FindCh(std::int16_t(kv::channels::keyCode(channel.at(0))));
    std::vector<float> values = samples(chart, lambda);
    lambdaCurve(src >= 0 ? samples(chart, src) : std::vector<float>(), values, target, f);
    storeSamples(chart, lambda, values);
    MarcarModificado(env.ctx.tests, test + 1);
    chart.Refresh();
    run(env.LoadChannelListCtrl);
}

void mnRemoveCh(EditEnv &env)
{
    const int test = editedTest(env);
    if (test < 0)
        return;
    KVView38 &chart = chartOf(env);
    const int key = chart.gch(chart.SelCh(), chkey).toInt();
    const int c = chart.FindCh(std::int16_t(key));
    if (c <= 0)
        return;
    env.ctx.channels.RemoveTestChannel(
        std::int16_t(c), env.ctx.tests.TextMatrix(test + 1, 1),
        [&env](const QString &question) {
            return env.dialogs.question(question, QString(), env.owner);
        });
}

} // namespace kv::postrun
