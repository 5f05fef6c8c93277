#include "TestEdits.h"

#include "ChartSamples.h"
#include "SampleEdits.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/ChartModel.h"
#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/analysis/TestCreation.h"
#include "mainapp/analysis/TestRecalc.h"
#include "mainapp/channels/ChannelKey.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/SettingsIo.h"

#include <algorithm>
#include <cmath>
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

// The test an edit works on: the current test when the command starts,
// held by identity. A question's event loop takes frames, which select the
// live test, and may see a run start, which moves the indices; so the test
// is selected again after every answer, before its data are touched.
class EditedTest
{
public:
    explicit EditedTest(EditEnv &env) : env_(env)
    {
        if (recording(env))
            return;
        KVView38 &chart = chartOf(env);
        index_ = kv::analysis::SelectCurrentTest(chart);
        if (const ChartTest *test = index_ >= 0 ? chart.model().loadedTest(index_) : nullptr)
            serial_ = test->serial;
        else
            index_ = -1;
    }
    explicit operator bool() const { return index_ >= 0; }
    int index() const { return index_; }
    std::uint64_t serial() const { return serial_; }
    int row() const { return index_ + 1; }

    // Makes the test the one data calls address again; false, after telling
    // the operator, when a run started meanwhile or the test is gone.
    bool select()
    {
        KVView38 &chart = chartOf(env_);
        index_ = recording(env_) ? -1 : chart.model().indexOfSerial(serial_);
        if (index_ < 0) {
            env_.dialogs.warning(QStringLiteral("The test cannot be changed now (a test is being "
                                                "recorded, or it is no longer loaded). Nothing "
                                                "was changed."),
                                 QString(), env_.owner);
            return false;
        }
        chart.setTestsel(std::int16_t(index_));
        return true;
    }

private:
    EditEnv &env_;
    int index_ = -1;
    std::uint64_t serial_ = 0;
};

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

// Channel `ch` of the selected test takes `values`; false when none of
// its samples differs afterwards.
bool replaceSamples(KVView38 &chart, int ch, const std::vector<float> &values)
{
    const std::vector<float> before = ownSamples(chart, ch, chart.count());
    storeSamples(chart, ch, values);
    const std::vector<float> after = ownSamples(chart, ch, chart.count());
    return !std::equal(before.begin(), before.end(), after.begin(), after.end(),
                       [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); });
}

// The test's samples changed: it is marked, and the grid's computed cells
// (the maxima the header copies) are measured from them again.
void changed(EditEnv &env, const EditedTest &test)
{
    MarcarModificado(env.ctx.tests, test.row());
    run(env.ctx.ActualizaGrid);
}

// "Channel: 'K-name'" of channel `c` of the selected test.
QString channelLabel(KVView38 &chart, int c)
{
    const auto ch = std::int16_t(c);
    return QStringLiteral("Channel: '") + kv::channels::keyChar(chart.Info(ch, chkey).toInt()) +
           u'-' + chart.Info(ch, chname).toString() + u'\'';
}

// Tells the operator whether a filter changed a sample of `channel`.
void tellFiltered(EditEnv &env, bool filtered, const QString &channel)
{
    env.dialogs.information(filtered ? QStringLiteral("Filtering done")
                                     : channel + QStringLiteral(" is smooth already: the filter "
                                                                "changed none of its samples."),
                            QString(), env.owner);
}

} // namespace

void CortarTest(EditEnv &env)
{
    const auto refuse = [&env](const QString &text) {
        run(env.EndCutMode);
        env.dialogs.warning(text + QStringLiteral(" Nothing was cut."), QString(), env.owner);
    };
    const QString whileArmed =
        QStringLiteral("A test cannot be cut while a run is armed or recording.");
    if (armedOrRecording(env)) {
        refuse(whileArmed);
        return;
    }
    EditedTest test(env);
    if (!test)
        return;
    KVView38 &chart = chartOf(env);
    // The sample under the cursor the operator placed on this test.
    const std::int32_t pos = chart.curPos();
    const std::uint64_t placedOn = env.cursorPlacedOn ? env.cursorPlacedOn() : 0;
    if (placedOn != 0 && placedOn != test.serial()) {
        refuse(QStringLiteral("The cursor was placed on another test: place it inside the run "
                              "of the test to cut, then cut."));
        return;
    }
    if (placedOn == 0 || pos <= kRunStart || pos >= chart.count()) {
        refuse(QStringLiteral("Place the cursor inside the run of the test to cut, then cut."));
        return;
    }
    if (!ask(env, 147) || !test.select())
        return;
    if (armedOrRecording(env)) {
        refuse(whileArmed);
        return;
    }
    chart.setCount(pos);
    auto &grid = env.ctx.tests;
    grid.setTextMatrix(test.row(), 31, QString::number(pos));
    grid.setTextMatrix(test.row(), 32,
                       kv::common::FormatNum((pos - kRunStart) / env.ctx.app.cfg.sample_rate, 1));
    // Its curves computed from the kept samples alone, as a recalculation
    // or the next opening computes them.
    kv::analysis::RecalculaEnsayo(env.ctx);
    changed(env, test);
    run(env.EndCutMode);
    if (env.ActualizaTodo)
        env.ActualizaTodo(false);
    if (env.ctx.app.cfg.autosave && env.SaveTestFile && test.select())
        env.SaveTestFile(test.index());
}

void FiltrarGlitches(EditEnv &env)
{
    EditedTest test(env);
    if (!test)
        return;
    KVView38 &chart = chartOf(env);
    const int engine = chart.FindCh(CH_ENGINE);
    if (engine < 0)
        return;
    std::vector<float> x = samples(chart, engine);
    filterGlitches(x, kv::common::readLong(env.ctx.tests.TextMatrix(test.row(), 31)));
    const bool filtered = replaceSamples(chart, engine, x);
    if (filtered)
        changed(env, test);
    chart.Refresh();
    tellFiltered(env, filtered, channelLabel(chart, engine));
}

void mnFiltrarAnalog(EditEnv &env)
{
    EditedTest test(env);
    if (!test)
        return;
    KVView38 &chart = chartOf(env);
    const int key = chart.gch(chart.SelCh(), chkey).toInt();
    const int c = chart.FindCh(std::int16_t(key));
    if (c <= 0)
        return;
    const QString channel = channelLabel(chart, c);
    const QString title = QStringLiteral("Filter Analog Channel");
    // A filter the next opening or recalculation would undo is not offered.
    if (recomputed(chart, c)) {
        env.dialogs.warning(channel + QStringLiteral(" is computed again from the test's other "
                                                     "samples whenever the test is opened or "
                                                     "recalculated, so a filter on it would not "
                                                     "last. Nothing was filtered."),
                            title, env.owner);
        return;
    }
    const QString prompt = channel + QStringLiteral(" is going to be filtered.\r\n\r\n"
                                                    "Enter the size of filter (1-30)");
    const int n = kv::common::toInteger(readNumber(
        env.dialogs.inputBox(env.owner, prompt, title, QStringLiteral("15")).value_or(QString())));
    if (n < 1 || n > 30 || !test.select())
        return;
    std::vector<float> x = samples(chart, c);
    lowPass(x, n);
    const bool filtered = replaceSamples(chart, c, x);
    if (filtered)
        changed(env, test);
    chart.Refresh();
    tellFiltered(env, filtered, channel);
}

void mnRecalcular(EditEnv &env)
{
    EditedTest test(env);
    if (!test || !ask(env, 152) || !test.select())
        return;
    KVView38 &chart = chartOf(env);
    kv::analysis::ActCoeficientesEnsayo(env.ctx);
    auto &grid = env.ctx.tests;
    const int row = test.row();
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
    changed(env, test);
    chart.Refresh();
}

void mnSlip(EditEnv &env)
{
    EditedTest test(env);
    if (!test)
        return;
    KVView38 &chart = chartOf(env);
    // Without the engine speed there is no slip: the test stays as it was.
    if (chart.FindCh(CH_ENGINE) < 0)
        return;
    const std::optional<QString> answer =
        input(env, env.ctx.app.lang_text(367), 274, QStringLiteral("0"));
    if (!answer || !test.select())
        return;
    const double offset = readNumber(*answer);
    const int slip = derivedChannel(env, 122);
    const int engine = chart.FindCh(CH_ENGINE);
    if (slip < 0 || engine < 0)
        return;
    double k = readNumber(env.ctx.tests.TextMatrix(test.row(), 13)) - offset / 100;
    if (k == 0)
        k = 1;
    storeSamples(chart, slip, slipCurve(samples(chart, 0), samples(chart, engine), k, offset == 0));
    changed(env, test);
    chart.Refresh();
    run(env.LoadChannelListCtrl);
}

void mnCalcLambda(EditEnv &env)
{
    EditedTest test(env);
    if (!test)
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
    if (!test.select())
        return;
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
    changed(env, test);
    chart.Refresh();
    run(env.LoadChannelListCtrl);
}

void mnRemoveCh(EditEnv &env)
{
    EditedTest test(env);
    if (!test)
        return;
    KVView38 &chart = chartOf(env);
    const int key = chart.gch(chart.SelCh(), chkey).toInt();
    const int c = chart.FindCh(std::int16_t(key));
    if (c <= 0)
        return;
    env.ctx.channels.RemoveTestChannel(
        std::int16_t(c), env.ctx.tests.TextMatrix(test.row(), 1),
        [&env, &test](const QString &question) {
            return env.dialogs.question(question, QString(), env.owner) && test.select();
        });
}

} // namespace kv::postrun
