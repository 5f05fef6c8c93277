// The device link's own state: live values by channel code, sample row
// counters, roller period state, run flags, link flags, controller identity
// and parameter frame bookkeeping. The controller identity that the
// settings keep (model, firmware, checksum flag, clock, sample rate,
// enabled channels) lives in App::cfg.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace kv::devicelink
{

constexpr float kNoValue = -999999.0f;
// How long a taken channel list keeps others out (ms).
constexpr std::int64_t kChannelListLockMs = 60000;
// The controller silent this long: the link is lost.
constexpr std::int64_t kLinkSilenceMs = 1200;
// A controller up to model 4 stores one parameter in this long (ms).
constexpr int kKeyPauseMs = 10;
// How far a test's rows may run ahead of the time since its start (ms):
// the controller's periods end a little before they are read.
constexpr std::int64_t kRowTimeToleranceMs = 200;
// A value taken this long before a sign of noise may be noise itself (ms).
constexpr std::int64_t kNoiseLeadMs = 100;

struct LiveValues {
    std::array<float, 256> ch_value{};
    std::array<std::int32_t, 256> ch_raw{};
    float roller_rpm = 0;
    // The roller speed the receive path last put into ch_value(48): the
    // step test holds its previous step there for the display while it
    // records, which no measurement may take for the roller's speed.
    float roller_measured = 0;
    std::int32_t auto_value = 0;
    float board_temp = 0;
    std::int32_t lcell_raw = 0;
    float load_cell_torque = 0;
    std::int32_t engine_frame_sum = 0;
    std::int16_t engine_frame_count = 0;

    LiveValues() { ch_raw.fill(-1); }
};

struct RowCounters {
    std::int32_t sample_pos = 0;
    std::int32_t frame_pos = 0;
    std::int32_t count_dplus = 0;
    std::int32_t count_dminus = 0;
    // The last row a data frame wrote the channels of (-1: none).
    std::int32_t frame_written = -1;
};

struct RollerPeriod {
    std::int32_t period_low_word = 0;
    double period_pulses = 0;
    double last_period_rpm = 0;
    double row_phase = 0; // s, -0.02 .. 0
    bool skip_period_rows = false;
    // When the last period pair was taken (-1: none yet), and whether pairs
    // were dropped as noise since.
    std::int64_t last_period_ms = -1;
    bool periods_dropped = false;
    // The controller was asked to stream: the next period is its stream's
    // first, with no speed before it.
    bool stream_begins = false;
};

// The rows noise leaves: from the last clean values taken before it, the
// rows are written over the time that passed once the roller is taken
// again, the roller straight to its next value, every other channel held.
struct NoiseBridge {
    bool open = false;
    // The first row of the span, and the values it holds.
    std::int32_t from_row = 0;
    std::array<float, 256> held{};
    // Rows the bridge writes, and those it still writes; the last takes
    // the values after the noise.
    std::int32_t rows = 0;
    std::int32_t rows_left = 0;
    // Arrival of the last roller frame taken (-1: none yet).
    std::int64_t last_roller_ms = -1;
    // The running test's rows written so: first and last of each span.
    std::vector<std::pair<std::int32_t, std::int32_t>> spans;
};

// Shared with the run control.
struct RunFlags {
    bool test_running = false;
    bool stop_armed = false;
    std::int32_t post_count_left = 0;
    std::int16_t auto_stop_count = 0;
    std::int16_t test_sequencer = 0;
    // The test being recorded, by identity: the chart's test created at the
    // start of the run (null while idle).
    const void *running_test = nullptr;
    // The start of the recording on the monotonic clock (where the time
    // its rows cover begins), and its first row.
    std::int64_t started_ms = -1;
    std::int32_t start_row = 0;
    // The controller's ratio request that came while a test recorded (its
    // arrival; -1: none): the tool waits for the test's end.
    std::int64_t ratio_asked_ms = -1;
};

// Shared with the link state machine.
struct LinkFlags {
    std::int16_t link_state = 0; // 0 disconnected, 1 probing, 3 idle, 4 streaming
    bool port_open = false;
    std::int16_t connected = 0;
    std::int64_t chlist_lock = 0; // monotonic ms; 0: no list taken yet
    // Channel lists asked for and not yet answered: each answer is taken.
    std::int32_t chlist_asked = 0;
    // When the program last asked the controller to stream (-1: never).
    std::int64_t stream_asked_ms = -1;
    // Monotonic ms: no handshake and no loss before it; 0 when a port opens.
    std::int64_t link_deadline = 0;
    // Requests waiting for the controller's one-byte acknowledgement of a
    // table value, or for its answer to a network settings enquiry or frame:
    // only then are those bytes not data keys.
    bool table_ack_waiting = false;
    bool network_answer_waiting = false;
};

// Controller identity set by the controller's messages.
struct ControllerIdentity {
    QString fw_version_text;
    QString pid_i_label = QStringLiteral("TI");
    QString device_channels;
    bool has_load_cell = false;
    // The model the controller said it is since the program started; 0
    // before it spoke.
    std::int16_t announced_model = 0;
};

// Open flags of the windows the device link looks at.
struct WindowFlags {
    bool frmRatio_open = false;
    bool tool_window_open = false;
    bool frmPIDMonitor_open = false;
    bool frmConnecting_open = false;
    bool frmConfiguration_open = false;
    bool frmOnLine_open = false;
    bool gauges_open = false;
    bool frmLoadCell_open = false;
    bool frmSequencer_open = false;
    bool seq_running = false;
    // A stopped sequence runs its end until then (monotonic ms; 0: none).
    std::int64_t seq_end_ms = 0;
    bool frmAutoComms_open = false;
    // The throttle window shows its sensor's voltage: a live consumer.
    bool frmThrottle_open = false;
    bool frmPIDConfiguration_open = false;
    bool frmEthernetConfig_open = false;
    bool calc_engine_rpm = false;
};

struct ParamFrameState {
    std::int16_t config_answered = 0;
    std::int16_t config_tries = 0;
    std::int32_t termo_offset1 = 0;
    std::int32_t termo_offset2 = 0;
    // The offsets of the frame being received, taken when its check passes.
    std::optional<std::int32_t> frame_offset1;
    std::optional<std::int32_t> frame_offset2;
    // Bad frames asked again in a row; the connect sequence clears it.
    std::int16_t bad_frame_tries = 0;
    std::int32_t device_options = 0;
    std::int64_t next_key_time = 0; // monotonic ms
    // Values the program took for the controller (an import) that its
    // parameter frame has not reported yet: compared and sent, whatever
    // their level, once a frame of the controller is accepted, never
    // replaced by the controller's. Kept in the settings store.
    std::set<std::int16_t> owed;
};

struct DeviceLinkState {
    LiveValues live;
    RowCounters rows;
    RollerPeriod period;
    NoiseBridge bridge;
    RunFlags run;
    LinkFlags link;
    ControllerIdentity identity;
    WindowFlags windows;
    ParamFrameState params;
};

} // namespace kv::devicelink
