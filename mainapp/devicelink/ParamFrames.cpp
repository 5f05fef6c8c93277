// The controller's parameter frames: received into the temporary values,
// compared with the program's copy at the frame's end, then adopted or
// answered with the program's values; the history of good frames and the
// configuration log.
#include "DeviceLink.h"

#include "mainapp/common/App.h"
#include "mainapp/common/DynoProfiles.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/ParamHold.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"

#include <cmath>
#include <utility>

namespace kv::devicelink
{
namespace
{

using namespace kv::chart;
using kv::common::paddedSingle;
using kv::common::plainSingle;

constexpr int kHistoryEntries = 10;
constexpr int kMaxTries = 3;
constexpr int kResendPauseMs = 250;
const QString kDashes = QString(26, QLatin1Char('-'));

QString hex(int v)
{
    return QString::number(v, 16).toUpper();
}

// Padded with blanks, or cut, to `width` characters.
QString fitted(const QString &text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

// Moves to the next 14-character print zone.
QString toNextZone(const QString &text)
{
    const int zone = 14;
    return text.leftJustified((text.size() / zone + 1) * zone, QLatin1Char(' '));
}

// A number printed in a list: sign or blank, digits, blank.
QString printedNumber(float v)
{
    return paddedSingle(v) + QLatin1Char(' ');
}

} // namespace

void DeviceLink::logText(const QString &text)
{
    app_.config_log.write(text);
}

void DeviceLink::logLine(const QString &text)
{
    app_.config_log.writeLine(text);
}

void DeviceLink::logDateTime()
{
    const QDateTime now = app_.wallClock();
    logLine(toNextZone(now.toString(QStringLiteral("dd/MM/yyyy"))) +
            now.toString(QStringLiteral("HH:mm:ss")));
}

void DeviceLink::connecting(int item, const QString &text)
{
    if (state.windows.frmConnecting_open && hooks.ConnectingUpdate)
        hooks.ConnectingUpdate(item, text);
}

namespace
{

// A value its key can hold as the controller sent it. Brake Offset keeps
// its own rule (above 160 it reads as 0).
bool keyHolds(std::int16_t key, float value)
{
    const float reported = key == CTRL_RAMP_RATE && value > 32767 ? value - 65536 : value;
    return key == CTRL_BRAKE_OFFSET || !IsConfigKey(key) || ParameterHolds(key, reported);
}

// A key the model keeps as a key of its own: the one it is sent and reports.
bool keptByKey(std::int16_t key, std::int16_t model)
{
    return kv::common::HowParamKept(key, model) == kv::common::ParamKept::ByKey;
}

} // namespace

void DeviceLink::ConfigFrameStart()
{
    frameBeyond_.clear();
    frameRequests_.FrameBegins();
    state.params.frame_offset1.reset();
    state.params.frame_offset2.reset();
    if (app_.chart != nullptr)
        app_.chart->SetConfig(CFG_START_OF_FRAME, 0, 0);
    logDateTime();
    logLine(QStringLiteral("START FRAME"));
}

void DeviceLink::ConfigFrameItem(std::int16_t key, std::int32_t raw)
{
    // A frame that a data key spoiled was no frame: its items are ignored.
    const std::int32_t frameState = decoder.shared.config_frame_state;
    if (key < 128 || key > 255 || app_.chart == nullptr || frameState == 2)
        return;
    float value = app_.chart->GetConvertedCommand(key, raw);
    if (key == CTRL_TC1 || key == CTRL_TC2) {
        // The offsets are a signed byte, outside the converted keys.
        const int b = raw & 0xFF;
        value = static_cast<float>(b < 128 ? b : b - 256);
    }
    const bool inFrame = frameState != 0;
    if (inFrame) {
        // Noise that moved the frame's bytes can leave its check right.
        if (!keyHolds(key, value))
            frameBeyond_.emplace_back(key, raw);
        app_.chart->SetConfig(CFG_TEMP_VALUE, key, value);
        if (key == CTRL_CONFIG_ID)
            logLine({});
        logText(hex(key) + QLatin1Char('(') + paddedSingle(value) + QStringLiteral("), "));
    } else {
        // A report of a value its key cannot hold is noise, never the
        // controller's: it reaches neither the windows nor the copy.
        if (!keyHolds(key, value))
            return;
        // An owed value stays the program's until a report holds it.
        if (state.params.owed.count(key)) {
            if (!owedSettledBy(key, value))
                return;
            state.params.owed.erase(key);
            keepOwed();
        }
        if (key == CTRL_BRAKE_OFFSET && value > 160)
            value = 0;
        gate.ThrottleReported(key, value);
        BroadcastParam(key, value);
    }
    StoreReceivedParam(key, value, inFrame);
}

void DeviceLink::StoreReceivedParam(std::int16_t key, float &value, bool inFrame)
{
    // Offsets inside a frame count only once the frame's check passed.
    ParamFrameState &p = state.params;
    const auto offset = static_cast<std::int32_t>(value);
    if (key == CTRL_TC1 && inFrame)
        p.frame_offset1 = offset;
    else if (key == CTRL_TC1)
        p.termo_offset1 = offset;
    else if (key == CTRL_TC2 && inFrame)
        p.frame_offset2 = offset;
    else if (key == CTRL_TC2)
        p.termo_offset2 = offset;
    if (key == CTRL_BRAKE_OFFSET && value > 160)
        value = 0;
    if (key < CTRL_MIN_KEY || key > CTRL_MAX_KEY)
        return;
    if (key == CTRL_RAMP_RATE && value > 32767)
        value -= 65536;
    app_.chart->SetConfig(inFrame ? CFG_TEMP_VALUE : CFG_CURR_VALUE, key, value);
}

bool DeviceLink::freshParamCopy() const
{
    // A copy that was loaded or accepted carries the controller's
    // configuration id; a zero copy has none.
    const float id = ReadParam(CTRL_CONFIG_ID);
    return id <= kNoValue || id == 0;
}

void DeviceLink::adoptControllerValues(bool all)
{
    for (std::int16_t key = CTRL_MIN_KEY; key < CTRL_MAX_KEY; ++key) {
        const float reported = app_.chart->ReadConfig(CFG_TEMP_VALUE, key);
        // A key without a value of the program's is owed nothing.
        if (reported > kNoValue &&
            (ReadParam(key) <= kNoValue || (all && !state.params.owed.count(key))))
            SetParamLocal(key, reported);
    }
}

void DeviceLink::ConfigFrameOK(std::int16_t check)
{
    if (app_.chart == nullptr)
        return;
    ParamFrameState &p = state.params;
    // A value its key cannot hold may be noise that kept the frame's check:
    // asked again once. The same values again are the controller's, and
    // the defaults bring them to what their keys hold.
    const auto beyond = std::exchange(frameBeyond_, {});
    if (!beyond.empty() && beyond != askedBeyond_ && p.bad_frame_tries < kMaxTries) {
        askedBeyond_ = beyond;
        ++p.bad_frame_tries;
        logLine({});
        logLine(QStringLiteral("Frame OK ") + hex(check));
        logLine(kDashes);
        connecting(10, QStringLiteral("InquiryConfig (1)"));
        InquiryConfig();
        return;
    }
    askedBeyond_.clear();
    KVView38 &chart = *app_.chart;
    const auto unseen = takeOutUnseenWrites();
    // The throttles as the frame reports them, less what was written since
    // it was asked for.
    for (const std::int16_t key : BenchState::kThrottles)
        if (const float value = chart.ReadConfig(CFG_TEMP_VALUE, key); value > kNoValue)
            gate.ThrottleReported(key, value);
    p.bad_frame_tries = 0;
    p.termo_offset1 = std::exchange(p.frame_offset1, std::nullopt).value_or(p.termo_offset1);
    p.termo_offset2 = std::exchange(p.frame_offset2, std::nullopt).value_or(p.termo_offset2);
    logLine({});
    logLine(QStringLiteral("Frame OK ") + hex(check));
    // A program that never held the controller's configuration takes it
    // instead of overwriting it with an empty copy; a key the program holds
    // no value for takes the controller's. What it owes the controller it
    // keeps until a frame reports it.
    adoptControllerValues(freshParamCopy());
    settleReportedParams();
    const bool held = gate.held();
    // The windows go on showing what the controller is owed.
    const std::set<std::int16_t> owed = state.params.owed;
    bool withheld = false;
    if (chart.ReadConfig(CFG_TEMP_VALUE, CTRL_CONFIG_ID) == 0) {
        logLine(QStringLiteral("KVx: BAD CONTENTS!"));
        // Held after a loss, the program keeps the id of its own copy.
        if (!held || freshParamCopy())
            NewConfigId();
        connecting(7, QStringLiteral("Bad KV5 contents"));
        withheld = held;
        if (held)
            withholdResend();
        else
            answerBySending();
    } else {
        logLine({});
        logLine(QStringLiteral("KVx: its config is OK"));
        connecting(7, QStringLiteral("Frame OK"));
        SaveConfigHistory();
        CheckParamDefaults();
        const bool differs = CompareDeviceConfig() != 0;
        if (differs && held) {
            // Back after a loss: nothing is resumed until the operator acts.
            withheld = true;
            withholdResend();
        } else if (differs) {
            connecting(7, QStringLiteral("Send Newer Data"));
            answerBySending();
        } else {
            logLine(QStringLiteral("Accept Frame. (CFG_ID = ") +
                    plainSingle(chart.ReadConfig(CFG_TEMP_VALUE, CTRL_CONFIG_ID)) +
                    QLatin1Char(')'));
            connecting(7, QStringLiteral("OK"));
            chart.SetConfig(CFG_END_OF_FRAME_OK, 0, 0);
            for (const auto &[key, value] : unseen)
                SetParamLocal(key, value);
            state.params.config_answered = -1;
        }
    }
    if (withheld) {
        // Withheld: the windows keep showing the program's values.
        BroadcastAllParams();
    } else {
        for (std::int16_t key = CTRL_MIN_KEY; key <= CTRL_MAX_KEY; ++key) {
            float shown = owed.count(key) ? ReadParam(key) : chart.ReadConfig(CFG_TEMP_VALUE, key);
            if (shown > kNoValue) {
                std::int16_t k = key;
                BroadcastParam(k, shown);
            }
        }
    }
    logLine(kDashes);
    if (!withheld)
        PayUnreportedOwed();
    // What the bench holds is what the frame reports: the closing
    // differences go out.
    ControllerReported(true);
}

std::vector<std::pair<std::int16_t, float>> DeviceLink::takeOutUnseenWrites()
{
    KVView38 &chart = *app_.chart;
    std::vector<std::pair<std::int16_t, float>> unseen;
    for (std::int16_t key = CTRL_MIN_KEY; key <= CTRL_MAX_KEY; ++key) {
        if (!frameRequests_.WrittenSince(key) || chart.ReadConfig(CFG_TEMP_VALUE, key) <= kNoValue)
            continue;
        unseen.emplace_back(key, chart.ReadConfig(CFG_CURR_VALUE, key));
        chart.SetConfig(CFG_TEMP_VALUE, key, kNoValue);
    }
    return unseen;
}

void DeviceLink::answerBySending()
{
    logLine({});
    logLine(QStringLiteral("PC sends config"));
    const auto by = sentBy(Sender::Handshake);
    connecting(7, QStringLiteral("Resend Frame. New ID=") + plainSingle(ReadParam(CTRL_CONFIG_ID)));
    std::int16_t onlyDiffs = -1;
    ResendConfig(onlyDiffs);
    // The controller stores the values before it is asked again.
    resendSteps.pause(kResendPauseMs);
    resendSteps.then([this] { askAgainAfterResend(); });
    resendSteps.poll();
}

void DeviceLink::askAgainAfterResend()
{
    if (app_.cfg.firmware_ver < 4)
        return;
    std::int16_t &tries = state.params.config_tries;
    ++tries;
    if (tries <= kMaxTries) {
        connecting(7, QStringLiteral("Ask Config Again. Try=") + QString::number(tries));
        InquiryConfig();
    } else {
        connecting(8, QStringLiteral("MAX TRIES exceeded!"));
    }
}

void DeviceLink::ConfigFrameBad(std::int16_t received, std::int16_t computed)
{
    state.params.config_answered = -1;
    logLine({});
    logLine(QStringLiteral("Frame BAD! ") + hex(received) + QLatin1Char(' ') + hex(computed));
    logLine(kDashes);
    // Asked again at most three times in a row.
    std::int16_t &tries = state.params.bad_frame_tries;
    if (tries >= kMaxTries) {
        connecting(8, QStringLiteral("MAX TRIES exceeded!"));
        // The controller answered, but its frame tells nothing: what is
        // owed goes out.
        ControllerReported(false);
        return;
    }
    ++tries;
    connecting(10, QStringLiteral("InquiryConfig (1)"));
    InquiryConfig();
    connecting(7, QStringLiteral("NOK"));
}

void DeviceLink::CheckParamDefaults()
{
    KVView38 &chart = *app_.chart;
    const std::int16_t model = app_.cfg.device_model;
    if (model == 4) {
        // A frame without the teeth keeps the prescaler as it is.
        const float teeth = chart.ReadConfig(CFG_TEMP_VALUE, CTRL_TEETH);
        if (teeth > kNoValue) {
            std::int16_t t = kv::common::toInteger(teeth);
            SetParamLocal(CTRL_PRESCALER, static_cast<float>(kv::common::CalcPrescaler(app_, t)));
        }
    } else {
        for (std::int16_t key = CTRL_MIN_KEY; key <= CTRL_MAX_KEY; ++key)
            if (const auto forced = kv::common::ModelForcedParam(model, key))
                SetParamLocal(key, *forced);
    }
    SetParamLocal(CTRL_APPROX, 0);
    for (std::int16_t key = CTRL_MIN_KEY; key <= CTRL_MAX_KEY; ++key) {
        const float max = chart.ReadConfig(CFG_GET_MAX, key);
        if (ReadParam(key) > max)
            SetParamLocal(key, max);
    }
}

std::int16_t DeviceLink::CompareDeviceConfig()
{
    KVView38 &chart = *app_.chart;
    const std::int16_t model = writtenModel();
    for (std::int16_t key = CTRL_MIN_KEY; key <= CTRL_MAX_KEY; ++key) {
        const float reported = chart.ReadConfig(CFG_TEMP_VALUE, key);
        if (!keptByKey(key, model) || reported <= kNoValue)
            continue;
        const float tolerance = 2 * chart.ReadConfig(CFG_GET_ACCURACY, key);
        const float program = controllerValue(key);
        const float diff = std::fabs(program - reported);
        // What is owed matches only by its count.
        if (state.params.owed.count(key) ? sameCount(key, program, reported) : diff <= tolerance)
            continue;
        logLine(QStringLiteral("Compare: ") + hex(key) + QStringLiteral(" '") +
                chart.GetConfigName(key) + QStringLiteral("'\t") + plainSingle(program) +
                QStringLiteral(" != ") + plainSingle(reported) + QLatin1Char('\t') +
                plainSingle(diff) + QLatin1Char('\t') + plainSingle(tolerance));
        logLine({});
        logLine(QStringLiteral("KVx DOES NOT MATCH PC config!"));
        return key;
    }
    logLine({});
    logLine(QStringLiteral("KVx and PC config ARE EQUAL"));
    logLine({});
    return 0;
}

void DeviceLink::SaveConfigHistory()
{
    kv::common::SettingsStore &store = app_.store;
    const QString section = QStringLiteral("config");
    const auto entry = [](int n) { return QStringLiteral("cfg") + QString::number(n); };
    kv::common::SettingsStore::Batch batch(store);
    for (int n = kHistoryEntries - 1; n >= 1; --n)
        store.write(kv::common::kAppSettings, section, entry(n),
                    store.read(kv::common::kAppSettings, section, entry(n - 1)));
    const QDateTime now = app_.wallClock();
    QString value = now.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
                    now.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('|');
    for (std::int16_t key = CTRL_MIN_KEY; key <= CTRL_MAX_KEY; ++key) {
        const float reported = app_.chart->ReadConfig(CFG_TEMP_VALUE, key);
        if (reported > kNoValue)
            value += hex(key) + QLatin1Char('|') + paddedSingle(reported) + QLatin1Char('|');
    }
    store.write(kv::common::kAppSettings, section, entry(0), value);
}

void DeviceLink::NewConfigId()
{
    // The new id must differ from the void one by more than a step, or the
    // resend would not carry it.
    std::uniform_int_distribution<int> ids(1, 10000);
    const float reported = app_.chart->ReadConfig(CFG_TEMP_VALUE, CTRL_CONFIG_ID);
    const float step = app_.chart->ReadConfig(CFG_GET_ACCURACY, CTRL_CONFIG_ID);
    int id = ids(configIds_);
    while (std::fabs(static_cast<float>(id) - reported) <= step)
        id = ids(configIds_);
    SetParamLocal(CTRL_CONFIG_ID, static_cast<float>(id));
    logLine(QStringLiteral("New ID: ") + QString::number(id));
}

void DeviceLink::ResendConfig(std::int16_t &onlyDiffs, const std::function<bool(std::int16_t)> &only)
{
    LoadOwed();
    KVView38 &chart = *app_.chart;
    if (onlyDiffs == 0)
        logLine(QStringLiteral("Resend: ALL"));
    logLine(QString(10, QLatin1Char(' ')) + QLatin1Char('\t') + QString(25, QLatin1Char(' ')) +
            QLatin1Char('\t') + fitted(QStringLiteral(" KVx"), 9) + QLatin1Char('\t') +
            fitted(QStringLiteral(" PC"), 9) + QLatin1Char('\t') + QStringLiteral("Diff"));
    const std::int16_t model = writtenModel();
    const bool everyLevel = onlyDiffs == 0;
    std::set<std::int16_t> &owed = state.params.owed;
    bool owedMore = false;
    for (std::int16_t key = CTRL_MIN_KEY; key <= CTRL_MAX_KEY; ++key) {
        if (!keptByKey(key, model) || (only && !only(key)))
            continue;
        const float reported = chart.ReadConfig(CFG_TEMP_VALUE, key);
        const float program = controllerValue(key);
        // An absent value is never sent; every value of a full resend is owed
        // until the controller's frame reports it.
        if (program <= kNoValue)
            continue;
        if (everyLevel && owed.insert(key).second)
            owedMore = true;
        if (reported <= kNoValue)
            continue;
        const float accuracy = chart.ReadConfig(CFG_GET_ACCURACY, key);
        const bool same = owed.count(key) ? sameCount(key, program, reported)
                                          : std::fabs(reported - program) <= accuracy;
        if (onlyDiffs != 0 && same)
            continue;
        // Sent in its turn, as the program's copy then holds it; the log
        // line is written now.
        resendSteps.then([this, key, sender = gate.sender()] { resendParam(key, sender); });
        if (onlyDiffs != 0)
            logLine(toNextZone(QStringLiteral(">Resend: ") + hex(key) + QLatin1Char('\t') +
                               fitted(chart.GetConfigName(key), 25) + QLatin1Char('\t') +
                               fitted(paddedSingle(reported), 9) + QLatin1Char('\t') +
                               fitted(paddedSingle(program), 9)) +
                    toNextZone(printedNumber(reported - program)) + paddedSingle(accuracy));
        if (model <= 4)
            resendSteps.pause(kKeyPauseMs);
    }
    if (owedMore)
        keepOwed();
    resendSteps.poll();
}

float DeviceLink::controllerValue(std::int16_t key) const
{
    // The controller keeps the load cell scale without its sign.
    const float program = ReadParam(key);
    return key == CTRL_LC_SCALE && program > kNoValue ? std::fabs(program) : program;
}

void DeviceLink::resendParam(std::int16_t key, Sender sender)
{
    const float program = controllerValue(key);
    const auto by = sentBy(sender);
    if (app_.chart != nullptr && program > kNoValue && CommandGate::GoesOut(admit(key, program)))
        app_.chart->SendCommand(key, program);
}

} // namespace kv::devicelink
