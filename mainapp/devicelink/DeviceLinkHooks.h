// The seam where the composition root plugs the parts above the device link
// into it: the run, the windows around a run, the channel windows and the
// controller windows. Outside the program (in tests) an empty hook skips its
// step (a hook with a result then gives the neutral answer).
#pragma once

#include "mainapp/common/HookList.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace kv::devicelink
{

struct DeviceLinkHooks {
    // Link state machine: a byte other than 0 and 255 arrived.
    std::function<void(std::uint8_t byte, std::int64_t ms)> LinkByte;

    // Run control and the windows around a run.
    std::function<void(std::int16_t)> ButtonPressed;
    std::function<void()> EndOfTest;
    // The controller went silent; its last data arrived at `lastDataMs`.
    std::function<void(std::int64_t lastDataMs)> LinkLost;
    std::function<void(const QString &comment, bool recVisible)> RecordingStatus;
    // The histogram's ratio at a 50th row while rpm_ratio is 0.
    std::function<void(float ratio)> HistoRatio;
    std::function<void()> RatioContinue; // frmRatio.cmdTerminar_Click
    // A start-button press dropped while the histogram or the comment
    // editor is open.
    std::function<void()> PressHeldByToolWindow;
    std::function<void()> ShowRatioTool;
    std::function<void()> RelayTimers;
    std::function<void()> UpdateGauges;
    std::function<void(std::int32_t row)> LeerValoresAux;
    // True when the row is kept for the current step.
    std::function<bool(std::int32_t row)> ProcessStepTest;
    // While a step test records: the ratio measured over its steps (0 while
    // none is); nothing otherwise.
    std::function<std::optional<float>()> StepTestRatio;
    std::function<void()> SeqRequestStop;
    std::function<void()> SeqEmergencyStop;

    // Channel table and channel windows.
    std::function<void()> UpdateSpecialChannels;
    std::function<void()> ActualizaCanalesAux;
    std::function<void()> LoadChannelListCtrl;
    // The channel settings window's refresh, while it waits for the list.
    std::function<void()> ActualizaFreqs;
    std::function<void()> CargarCanales;

    // Controller windows.
    std::function<void(int item, const QString &text)> ConnectingUpdate;
    std::function<void()> PIDMonitorLabels;
    std::function<void()> UpdatePIDMonitor;
    std::function<void()> PIDMonitorClear;
    std::function<void()> LimpiarRelays;
    std::function<void()> ResetThrottleBar;
    std::function<void()> ActualizaImgConexion;
    // The configuration dialog shows the model and the prescaler.
    std::function<void()> ConfigDialogModel;
    // The controller's answers to network settings enquiries and frames.
    std::function<void(std::uint8_t id, std::string_view value)> NetworkAnswer;
    std::function<void(std::uint8_t id)> NetworkAck;
    // A table transfer let go of the byte stream, however it ended; `cut`
    // when a command that closes the bench ended it.
    std::function<void(bool cut)> StreamReleased;
    // A command was refused: the status bar says why.
    std::function<void(const QString &text)> CommandRefused;
    // Something the operator is to be told once the current event is over.
    std::function<void(const QString &text)> ReportLater;

    kv::common::HookList hookList() const
    {
        return {KV_HOOK(LinkByte),
                KV_HOOK(ButtonPressed),
                KV_HOOK(EndOfTest),
                KV_HOOK(LinkLost),
                KV_HOOK(RecordingStatus),
                KV_HOOK(HistoRatio),
                KV_HOOK(RatioContinue),
                KV_HOOK(PressHeldByToolWindow),
                KV_HOOK(ShowRatioTool),
                KV_HOOK(RelayTimers),
                KV_HOOK(UpdateGauges),
                KV_HOOK(LeerValoresAux),
                KV_HOOK(ProcessStepTest),
                KV_HOOK(StepTestRatio),
                KV_HOOK(SeqRequestStop),
                KV_HOOK(SeqEmergencyStop),
                KV_HOOK(UpdateSpecialChannels),
                KV_HOOK(ActualizaCanalesAux),
                KV_HOOK(LoadChannelListCtrl),
                KV_HOOK(ActualizaFreqs),
                KV_HOOK(CargarCanales),
                KV_HOOK(ConnectingUpdate),
                KV_HOOK(PIDMonitorLabels),
                KV_HOOK(UpdatePIDMonitor),
                KV_HOOK(PIDMonitorClear),
                KV_HOOK(LimpiarRelays),
                KV_HOOK(ResetThrottleBar),
                KV_HOOK(ActualizaImgConexion),
                KV_HOOK(ConfigDialogModel),
                KV_HOOK(NetworkAnswer),
                KV_HOOK(NetworkAck),
                KV_HOOK(StreamReleased),
                KV_HOOK(CommandRefused),
                KV_HOOK(ReportLater)};
    }
};

} // namespace kv::devicelink
