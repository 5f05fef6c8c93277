// The edits of a loaded test from the main window: the cut at the cursor
// the operator placed on the test (never while armed or recording),
// the spike and analog filters, the engine speed recalculated from the
// roller, slip and lambda correction channels, removing a channel. Each
// edit works on the test current when it starts, whatever its questions let
// arrive meanwhile; an edit that changes samples marks the test modified and
// refreshes the grid's maxima. None runs while a test records.
#pragma once

#include <cstdint>
#include <functional>

class QWidget;

namespace kv::analysis
{
struct TestContext;
}
namespace kv::common
{
class Dialogs;
}

namespace kv::postrun
{

struct EditEnv {
    kv::analysis::TestContext &ctx;
    kv::common::Dialogs &dialogs;
    QWidget *owner = nullptr;
    std::function<bool()> test_running;
    // The program is armed: the next press of Start records.
    std::function<bool()> test_armed;
    // The serial of the test the operator last placed the chart's cursor
    // on; 0 for none.
    std::function<std::uint64_t()> cursorPlacedOn;
    // Releases the toolbar's cut button.
    std::function<void()> EndCutMode;
    std::function<bool(int test)> SaveTestFile;
    std::function<void(bool recalculate)> ActualizaTodo;
    std::function<void()> LoadChannelListCtrl;
};

// A test records: edits are refused.
inline bool recording(const EditEnv &env)
{
    return env.test_running && env.test_running();
}

// Armed or recording: a cut is refused.
inline bool armedOrRecording(const EditEnv &env)
{
    return recording(env) || (env.test_armed && env.test_armed());
}

void CortarTest(EditEnv &env);
void FiltrarGlitches(EditEnv &env);
void mnFiltrarAnalog(EditEnv &env);
void mnRecalcular(EditEnv &env);
void mnSlip(EditEnv &env);
void mnCalcLambda(EditEnv &env);
void mnRemoveCh(EditEnv &env);

} // namespace kv::postrun
