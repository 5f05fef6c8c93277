// The step test in the program: its settings with the general settings,
// the set-up panel's and the PID monitor's fields, the receive path's call
// for every sample, the run's start and end, and its picture in the
// sequencer status window.
#include "Program.h"

#include "mainapp/automation/Automation.h"
#include "mainapp/automation/Sequencer.h"
#include "mainapp/automation/StepTest.h"
#include "mainapp/automation/StepTestStatusWindow.h"
#include "mainapp/automation/frmSequencerStatus.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/setup/TestDataEnv.h"

#include <QTimer>

namespace kv::mainwindow
{

void Program::bindStepTest()
{
    using kv::automation::StepTest;
    kv::devicelink::StepTestSettings &settings = testData->state.step;
    automation->stepTest =
        std::make_unique<StepTest>(app, link, settings, window->tests, *automation);
    StepTest &step = *automation->stepTest;
    step.hooks.ReportLater = [this](const QString &text) { warnLater(text); };
    app.hooks.LoadStepTestSettings = [this, &settings] {
        kv::automation::LoadStepTestSettings(app, settings);
    };
    app.hooks.SaveStepTestSettings = [this, &settings] {
        kv::automation::SaveStepTestSettings(app, settings);
    };
    testData->hooks.SetStepTarget = [&step](float target) {
        step.step_target = kv::common::toInteger(target);
    };
    step.hooks.ShowStatus = [this, &step] {
        sequencer->showStatusWindow();
        if (kv::automation::frmSequencerStatus *status = sequencer->statusWindow())
            kv::automation::SetUpStepTestStatus(*status, step.status());
    };
    step.hooks.CloseStatus = [this] { sequencer->closeStatusWindow(); };
    link.hooks.ProcessStepTest = [this, &step](std::int32_t pos) {
        const bool recording = step.ProcessStepTest(pos);
        if (!step.status().running)
            return recording;
        kv::automation::frmSequencerStatus *status = sequencer->statusWindow();
        if (status && status->isVisible())
            kv::automation::ShowStepTestStatus(*status, step.status());
        return recording;
    };
    link.hooks.StepTestRatio = [&step]() -> std::optional<float> {
        if (step.active())
            return step.MeasuredRatio();
        return std::nullopt;
    };
}

} // namespace kv::mainwindow
