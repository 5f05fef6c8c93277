// The program's side of the brake controller: decodes the bytes of the
// chart control's link, turns data frames into live values and sample rows,
// interprets the controller's messages, and keeps the controller's
// parameters and the program's copy in step. Owned by the main program;
// tests create one over a fresh App with a chart control.
#pragma once

#include "ByteDecoder.h"
#include "CommandGate.h"
#include "DeviceLinkHooks.h"
#include "DeviceLinkState.h"
#include "FrameRequests.h"
#include "ParamWindow.h"
#include "RxSink.h"
#include "SpacedSteps.h"
#include "TeethFrameSender.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::common
{
class App;
}

namespace kv::devicelink
{

class DeviceLink final : public RxSink
{
public:
    explicit DeviceLink(kv::common::App &app);
    ~DeviceLink() override;
    DeviceLink(const DeviceLink &) = delete;
    DeviceLink &operator=(const DeviceLink &) = delete;

    DeviceLinkState state;
    DeviceLinkHooks hooks;
    // Every command to the controller passes it.
    CommandGate gate{state};
    // The commands sent while the result lives are `sender`'s.
    CommandGate::SentBy sentBy(Sender sender) { return {gate, sender}; }
    // The operator's entry points: the operator sends, unless a caller
    // already named who does.
    CommandGate::SentBy sentByOperator()
    {
        return {gate, gate.sender() == Sender::Unnamed ? Sender::Operator : gate.sender()};
    }
    ParamWindows windows;
    ByteDecoder decoder{*this};
    // The resent parameters and the request after them, spaced in time;
    // they wait while the teeth set-up goes out.
    SpacedSteps resendSteps;
    // The teeth set-up ("X") of the models below 4, one byte at a time.
    TeethFrameSender teethSetUp;
    // Sends the teeth set-up: `teeth`, then `prescaler`.
    void SendTeethSetUp(int teeth, std::int32_t prescaler);

    // The chart control's Oncom: drains the link into the decoder while the
    // controller port is open.
    void Oncom();
    // Reads what waits in the port now, the system's buffer included,
    // unless a byte is being delivered: what waits behind that byte came
    // after it. Returns the moment the stream stands at: the earliest the
    // byte being delivered may have arrived, or now.
    std::int64_t TakeWaitingBytes();
    // When the press being handled happened: the arrival of the byte being
    // decoded (the controller's button), else now.
    kv::chart::Arrival pressMoment() const;
    // A test starts: what waits in the port now was sent before the
    // controller could know of it, and is read as a stream with no test.
    void TestStarts();
    // The bytes received so far: those delivered and those waiting in the
    // port, the system's buffer included.
    std::uint64_t bytesReceived();
    // The place among them of the last byte that counted as arrived (1: the
    // first byte).
    std::uint64_t lastBytePlace() const { return lastBytePlace_; }
    // Throws away what waits in the port now.
    void DiscardWaitingBytes();
    // The bytes taken from the port, delivered or thrown away.
    std::uint64_t bytesRead() const { return bytesRead_; }
    // One received byte: to the stream's owner while one is set, else to
    // the decoder. Either way the link counts as alive.
    void deliver(std::uint8_t byte, kv::chart::Arrival arrival);
    // The port was read empty: once the system's buffer holds nothing
    // either, a report nothing followed is taken.
    void PortDrained();
    // Every byte that arrived was taken: nothing waits in the port, the
    // system's buffer included.
    bool PortHoldsNothing() const;
    // The controller has been silent for the link's limit: the port holds
    // nothing and its last byte arrived longer ago than that.
    bool ControllerSilent() const;
    // A table transfer owns the byte stream while it runs; cleared when it
    // ends, however it ends.
    std::function<void(std::uint8_t byte)> streamOwner;
    // When the byte the owner is given arrived.
    kv::chart::Arrival ownedArrival() const { return ownedArrival_; }
    // A closing command needs the stream: the owner ends its transfer at
    // once and is told to say so.
    std::function<void()> streamInterrupt;
    // The owner lets go: the decoder has the stream again (StreamReleased),
    // and what waited for the transfer goes out.
    void ReleaseStream();
    // The table transfer that last held the stream is told of a loss, the
    // controller's last byte having come at `lastByteMs`.
    std::function<void(std::int64_t lastByteMs)> transferLost;

    // The controller fell silent after it had answered.
    void LinkLost();
    // A handshake begins: the controller's report after it is awaited, and
    // no frame asked for before it is still to come.
    void HandshakeBegins();
    // The controller reported after a handshake, in its parameter frame
    // (`frame`) or only by answering: each output's closing difference goes
    // out as the stop's own.
    void ControllerReported(bool frame);

    // The program asks the controller to stream: what comes from here on is
    // a stream of its own, whose rows run from no speed of an earlier one.
    void StreamAsked();
    // The bench closes, as the stop's own: throttle 0 for every throttle
    // (the first ends a table transfer, protected mode off), protected mode
    // off where a loss left it owed, then "S" while a table transfer runs
    // or when `stop` asks for it.
    void CloseBench(bool stop);
    // Letter commands (the first `len` bytes of `letters`), through the gate;
    // true when they went out.
    bool SendLetters(const QString &letters, short len = 1);
    // The operator arms, starts or sets a value: a hold after a loss ends,
    // and the parameters it kept from the controller are brought in step
    // (never a set point or a mode).
    void OperatorActs();

    // Live values and sample rows.
    void ProcessSample(std::int16_t key, std::int16_t low, std::int16_t high) override;
    void StoreSampleRow();
    void FillMissingSample();
    void DropExtraSample();
    // The time one row of the running test covers (s): 0.02 s for rows
    // from roller periods, the controller's sample interval otherwise.
    double rowStepSeconds() const;
    // The automatic stop's countdown of consecutive qualifying roller frames.
    void ResetAutoStop();
    bool AutoStopCountdown();

    // Controller messages.
    void ProcessDeviceMessage(std::string_view line) override;
    bool ProcessAvailableChannels(const QString &line);
    // Asks the controller for its channel list ("C"); its answer is taken
    // whenever it comes, whatever answers came between.
    void AskChannelList();
    void BuildChannelString();
    void SetChannelFreqVolt(const QString &line);

    // Parameter changes.
    // `value` goes out, is shown and kept as its key holds it, at the
    // `decimals` the sender's box writes (all when negative). False when
    // the gate did not take it (refused, dropped, or kept until a transfer
    // ends): nothing is shown or kept.
    bool SendParam(std::int16_t &key, float &value, int decimals = -1);
    // The same for a constant key and value.
    bool SendParamValue(std::int16_t key, float value, int decimals = -1)
    {
        return SendParam(key, value, decimals);
    }
    void BroadcastParam(std::int16_t &key, float &value);
    void BroadcastAllParams();
    // True while the parameter windows see the program's own values (a
    // change it makes, or its copy shown again), not a controller report.
    bool ownBroadcast() const { return ownBroadcast_ > 0; }
    float ReadParam(std::int16_t key) const;
    // The value in force of a key: the program's copy (the ratio: the one
    // the program measures with).
    float KeptValue(std::int16_t key) const;
    // The value of a key that waits for a table transfer's end, if one does.
    std::optional<float> WaitingValue(std::int16_t key) const;
    // The engine-to-roller ratio the clamp measures, 0 while it has none:
    // the selected test's histogram, or a recording step test's own (the
    // rows it rewrites are no measurement).
    float MeasuredRatio() const;
    // The measured ratio the controller may be sent, 0 while there is none:
    // during a recording, whose histogram holds every row, only its last
    // second of steady paired rows measures; otherwise `MeasuredRatio`.
    float SteadyRatio() const;
    void SetParamLocal(std::int16_t key, float value);
    void SetSecureMode(std::int16_t mode);
    void SendDeviceOptions();
    void InquiryConfig();
    void SetDeviceModel(std::int16_t model);
    void ResetControlPanels();
    void BrakeKeyControl(std::int16_t keyCode);

    // Parameter frames.
    void ConfigFrameStart() override;
    void ConfigFrameItem(std::int16_t key, std::int32_t raw) override;
    void ConfigFrameOK(std::int16_t check) override;
    void ConfigFrameBad(std::int16_t received, std::int16_t computed) override;
    void StoreReceivedParam(std::int16_t key, float &value, bool inFrame);
    void CheckParamDefaults();
    std::int16_t CompareDeviceConfig();
    void SaveConfigHistory();
    void NewConfigId();
    // Sends the program's parameters (those that differ from the
    // controller's when `onlyDiffs` is set), only the keys `only` accepts
    // when it is given.
    void ResendConfig(std::int16_t &onlyDiffs, const std::function<bool(std::int16_t)> &only = {});
    // The controller is owed the program's value of `key` (an import) until
    // its parameter frame reports it, across restarts.
    void OweParam(std::int16_t key);
    // The owed keys the settings store keeps, read once: before the first
    // handshake, import or full resend.
    void LoadOwed();
    // The controller keys an import took: owed until the controller's report
    // holds them, sent at once to a controller that answers (but for those
    // `sent` by their own command).
    void OweImported(const std::set<std::int16_t> &keys, const std::set<std::int16_t> &sent);
    // The controller has said its model and the link is up.
    bool ControllerAnswers() const;
    // The owed keys the controller never reports go out once it has
    // answered; one its model does not keep is named. Neither stays owed.
    void PayUnreportedOwed();
    // The controller's model once it has said which, or the operator's
    // fixed one; 0 before.
    std::int16_t ControllerModel() const;
    // The model the program writes for: the controller's, else the one it
    // assumes until the controller speaks.
    std::int16_t writtenModel() const;

    // RxSink.
    RxContext rxContext() const override;
    bool pidMonitorOpen() const override { return state.windows.frmPIDMonitor_open; }
    void LinkByte(std::uint8_t byte, std::int64_t ms) override;
    void ButtonPressed(std::int16_t v) override;
    void RatioContinue() override;
    void PressHeldByToolWindow() override;
    void UpdatePIDMonitor() override;
    void NetworkAnswer(std::uint8_t id, std::string_view value) override;
    void NetworkAck(std::uint8_t id) override;
    void ItemCheckRuleDiffers() override;
    void NoiseSign(std::int64_t ms) override;

    // The guard code in the low byte of the secure-mode word.
    static constexpr int kSecureGuard = 0x5A;

private:
    struct SampleTarget;
    // The rows and values as they stood when a roller frame was taken.
    struct CleanPoint {
        std::int64_t ms;
        std::int64_t started_ms;
        RowCounters rows;
        RollerPeriod period;
        LiveValues live;
        std::int64_t last_roller_ms;
    };
    // The last clean points, a ring written in place: `cleanCount_` of
    // them, the newest before `cleanNext_`.
    std::vector<CleanPoint> cleanPoints_;
    std::size_t cleanNext_ = 0;
    std::size_t cleanCount_ = 0;
    void keepCleanPoint();
    // Rows from roller periods (not one a roller frame).
    bool periodRows() const;
    // Frame rows: the rows noise left before this roller frame's own.
    void bridgeRollerFrames();
    // The channels of a row an open bridge writes.
    void bridgeRow();
    // Noise left rows to bridge (a step test writes its own rows).
    bool bridging() const { return state.bridge.open && !stepTestHoldsRows(); }

    bool delivering_ = false;
    // The bytes delivered; those up to the second count were sent before
    // the running test began.
    std::uint64_t delivered_ = 0;
    std::uint64_t sentBeforeTest_ = 0;
    std::uint64_t lastBytePlace_ = 0;
    kv::chart::Arrival ownedArrival_;
    std::uint64_t bytesRead_ = 0;
    // Items of the frame being received that hold what their key cannot
    // (key, raw value), and those of the frame last asked again for them.
    std::vector<std::pair<std::int16_t, std::int32_t>> frameBeyond_;
    std::vector<std::pair<std::int16_t, std::int32_t>> askedBeyond_;
    // The data keys of the channel list, made from the list they came from.
    mutable QString streamedList_;
    mutable std::array<std::uint64_t, 2> streamed_{};
    // The data keys of the channel table, made when the list or the table's
    // size changed.
    mutable std::array<std::uint64_t, 2> channelKeys_{};
    mutable std::int16_t channelKeysCount_ = -1;
    // Makes the keys again when the list or the table's size changed.
    void takeChannelKeys(std::int16_t count) const;

    // Selects the test the sample path writes (the live test while idle, the
    // running test by identity); false when the running test is gone.
    bool selectTarget();
    void periodInterpolation(std::int32_t value, std::int16_t high);
    void rollerFrame(std::int32_t value);
    void engineFrame(std::int32_t value, std::int16_t row);
    void otherChannel(std::int16_t key, std::int32_t value, std::int16_t row);
    // A row of the running test that would cover more time than passed
    // since its start (beyond the tolerance): refused and counted.
    bool rowAheadOfTime();
    // A refused row of the running test joins the span of its errors.
    void noteRefusedRow();
    void writeFrameValue(std::int16_t key, std::int16_t row);
    // The status bar while a test records: its row, and the controller's
    // ratio request when one came during it.
    void showRecordingStatus(bool recVisible);
    // Channel `ch` of the running test holds samples at a rate of its own,
    // not one a row.
    bool ownRate(std::int16_t ch) const;
    // The value of `key` as channel `ch`'s next sample at its own rate.
    void writeOwnRateSample(std::int16_t ch, std::int16_t key);
    // The next sample of each key's channel at its own rate in the running
    // test (-1: none written yet).
    std::array<std::int32_t, 256> ownRateNext_{};
    // While a step test runs, a row is kept only when the step test records
    // it; until then the next roller frame writes over it.
    bool stepTestHoldsRows() const;
    // The controller's last channel list names `key`; with no list, any key.
    bool controllerStreams(std::int16_t key) const;
    // The engine speed reckoned from the roller (code 53): the live value,
    // and the roller's row of the test at `pos` (none below 0).
    void calculatedEngineSpeed(std::int32_t pos);
    // A row from before the start of the running test, read after it: the
    // pre-trigger moves on by one row.
    void preTriggerRow();
    // Processes the row at sample_pos and moves on to the next.
    void nextRow();
    void rollerFrameDuties();
    void automaticStop();
    void calculatedLiveValues();
    float channelFactor(std::int16_t row) const;
    float limitToMaxv(std::int16_t row, float v) const;

    void logLine(const QString &text);
    void logText(const QString &text);
    void logDateTime();
    void connecting(int item, const QString &text = {});
    void answerBySending();
    void askAgainAfterResend();
    // The program's value of a key as the controller is given it.
    float controllerValue(std::int16_t key) const;
    void resendParam(std::int16_t key, Sender sender);
    void adoptControllerValues(bool all);
    // The owed values the frame just received reports are owed no more.
    void settleReportedParams();
    // The frame just received cannot show a key written after it was asked
    // for: its value is taken out of the frame. The keys, with the values the
    // program's copy holds.
    std::vector<std::pair<std::int16_t, float>> takeOutUnseenWrites();
    // An owed key is owed no more once `reported` is the count of the
    // program's value, or when the program has none.
    bool owedSettledBy(std::int16_t key, float reported) const;
    // `reported` is the count the program's value of `key` gives.
    static bool sameCount(std::int16_t key, float program, float reported);
    // The owed keys, to and from the settings store.
    void keepOwed();
    bool freshParamCopy() const;
    // The gate's verdict, acted on: a transfer ended, a command kept for
    // its end, the bench's state brought up to date, a refusal told.
    CommandGate::Verdict admit(std::optional<std::int16_t> key, float value,
                               const QString &letters = {}, short len = 0);

    void withholdResend();

    // Commands kept until a table transfer ends.
    struct Waiting {
        Sender sender;
        std::optional<std::int16_t> key;
        float value;
        QString letters;
        short len;
    };
    std::vector<Waiting> waiting_;
    // The writes each parameter frame cannot show.
    FrameRequests frameRequests_;
    // A closing command is ending the table transfer.
    bool cutting_ = false;
    // The settings store's owed keys have been read.
    bool owedLoaded_ = false;

    kv::common::App &app_;
    std::minstd_rand configIds_;
    // False while the running test cannot be found: no row is written.
    bool rowsWritable_ = true;
    int ownBroadcast_ = 0;
};

} // namespace kv::devicelink
