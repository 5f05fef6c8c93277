// Where the rest of the main program plugs into the device link. An empty
// hook means that part is not built into this program yet: the step is
// skipped (a hook with a result then gives the neutral answer).
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string_view>

namespace kv::devicelink
{

struct DeviceLinkHooks {
    // Link state machine: a byte other than 0 and 255 arrived.
    std::function<void(std::uint8_t byte, std::int64_t ms)> LinkByte;

    // Run control and the windows around a run.
    std::function<void(std::int16_t)> ButtonPressed;
    std::function<void()> EndOfTest;
    std::function<void(const QString &comment, bool recVisible)> RecordingStatus;
    // The histogram's ratio at a 50th row while rpm_ratio is 0.
    std::function<void(float ratio)> HistoRatio;
    std::function<void()> RatioContinue; // frmRatio.cmdTerminar_Click
    std::function<void()> ShowRatioTool;
    std::function<void()> RelayTimers;
    std::function<void()> UpdateGauges;
    std::function<void(std::int32_t row)> LeerValoresAux;
    // True when the row is kept for the current step.
    std::function<bool(std::int32_t row)> ProcessStepTest;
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
};

} // namespace kv::devicelink
