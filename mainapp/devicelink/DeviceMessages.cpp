// The controller's text messages and its channel list.
#include "ControllerMessages.h"
#include "DeviceLink.h"

#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"

#include "chartcontrol/KVView38.h"
#include "platform/Cp1252.h"
#include "platform/MonoClock.h"

namespace kv::devicelink
{
namespace
{

using kv::common::readNumber;

// The clock of controllers up to model 3, and the unit a Clock message multiplies unless its
// number is 3.
constexpr double kOldClockHz = 921600;
// The chavailable value of a channel the controller offers; BuildChannelString collects exactly
// these rows.
constexpr std::int16_t kAvailHw = 2;

} // namespace

void DeviceLink::ProcessDeviceMessage(std::string_view bytes)
{
    decoder.shared.bytes_arrived = -1;
    kv::common::SettingsState &cfg = app_.cfg;
    ControllerIdentity &id = state.identity;
    // Latin-1 maps each byte to one QChar, so the mid() offsets below count bytes of the message.
    const QString line = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const auto pidLabels = [this] {
        if (state.windows.frmPIDMonitor_open)
            kv::common::runHook(hooks.PIDMonitorLabels);
    };
    switch (classifyMessage(bytes)) {
    case MessageKind::Model: {
        // With auto_model 0 the level stays 0; otherwise model 2 becomes 3 with a load cell and 1
        // without, and any other digit, e.g. 5, is kept as it is.
        const std::int16_t m = kv::common::readInteger(line.mid(4, 1));
        std::int16_t level = 0;
        if (cfg.auto_model != 0)
            level = m == 2 ? (id.has_load_cell ? 3 : 1) : m;
        cfg.firmware_ver = level;
        id.announced_model = level;
        SetDeviceModel(level);
        if (app_.chart != nullptr)
            app_.chart->setGch(0, kv::chart::chfactor, 0.5f);
        connecting(0);
        break;
    }
    case MessageKind::Firmware: {
        const std::int16_t level = kv::common::readInteger(line.mid(3, 2));
        cfg.firmware_ver = level;
        // Reads device_model as it stands now. From model 4 up, the frame checksum follows the
        // firmware level: "06" gives 6 and a checksum, "04" gives 4 and none.
        if (cfg.device_model <= 3) {
            cfg.device_clock = kOldClockHz;
            cfg.frame_checksum = 0;
            id.pid_i_label = QStringLiteral("TI");
        } else {
            cfg.frame_checksum = level > 4 ? 1 : 0;
            id.pid_i_label = QStringLiteral("KI");
        }
        pidLabels();
        connecting(1, QString::number(level));
        break;
    }
    case MessageKind::TiLabel:
        id.pid_i_label = QStringLiteral("TI");
        pidLabels();
        connecting(2);
        break;
    case MessageKind::SampleRate:
        cfg.sample_rate = readNumber(line.mid(3, 2));
        connecting(3);
        break;
    case MessageKind::Clock: {
        const double n = readNumber(line.mid(3));
        // Example: a number of 2 gives 2 × 921600 = 1843200 Hz; 3 alone means 2.5 MHz.
        cfg.device_clock = n == 3 ? 2500000 : n * kOldClockHz;
        connecting(4);
        break;
    }
    case MessageKind::AnalogSetup:
        SetChannelFreqVolt(line);
        break;
    case MessageKind::ChannelList:
        // An answer to a request is always taken and settles one request; an unasked list is
        // dropped while the lock from the last list taken still runs.
        if (state.link.chlist_asked > 0)
            --state.link.chlist_asked;
        else if (kv::platform::nowMs() < state.link.chlist_lock)
            break;
        id.has_load_cell = ProcessAvailableChannels(line);
        connecting(5);
        break;
    case MessageKind::FirmwareText:
        id.fw_version_text = line.mid(5);
        pidLabels();
        connecting(6);
        break;
    case MessageKind::Panic:
        kv::common::runHook(hooks.SeqEmergencyStop);
        break;
    case MessageKind::Ratio:
        // A recording goes on untouched: the operator opens the tool after it.
        if (state.run.test_running) {
            // The request is kept by its arrival time and the recording status shows it;
            // ShowRatioTool is not called while the test records.
            state.run.ratio_asked_ms = decoder.arrivalMs();
            showRecordingStatus(true);
        } else {
            kv::common::runHook(hooks.ShowRatioTool);
        }
        break;
    case MessageKind::None:
        break;
    }
}

void DeviceLink::AskChannelList()
{
    const auto by = sentByOperator();
    // Clearing the lock and counting the request make sure its answer is taken even within the
    // lock window.
    state.link.chlist_lock = 0;
    ++state.link.chlist_asked;
    SendLetters(QStringLiteral("C"));
}

bool DeviceLink::ProcessAvailableChannels(const QString &line)
{
    // A load cell is marked by an 'I' anywhere in the line, and that result is returned even when
    // the line is rejected below.
    const bool result = line.contains(QLatin1Char('I'));
    // The lock is set before the check, so a rejected line also keeps unasked lists out for
    // kChannelListLockMs.
    state.link.chlist_lock = kv::platform::nowMs() + kChannelListLockMs;
    for (const QChar c : line) {
        // One character outside 32..127 rejects the whole line: device_channels and the chart keep
        // the previous list.
        if (c.unicode() < 32 || c.unicode() > 127)
            return result;
    }
    state.identity.device_channels = line;
    app_.frmMain.cargando = true;
    kv::common::runHook(hooks.UpdateSpecialChannels);
    if (app_.chart != nullptr) {
        kv::chart::KVView38 &chart = *app_.chart;
        // The first character is not a channel key. Rows are only ever marked here, never cleared,
        // and row 0 is not visited by this loop.
        const QString keys = line.mid(1);
        for (std::int16_t row = 1; row < app_.channels.ch_count; ++row) {
            const int key = chart.gch(row, kv::chart::chkey).toInt();
            if (chart.gch(row, kv::chart::chavailable).toInt() == kAvailHw ||
                (key >= 32 && key <= 127 &&
                 keys.contains(QChar(kv::platform::channelKeyChar(key)))))
                chart.setGch(row, kv::chart::chavailable, kAvailHw);
        }
    }
    kv::common::runHook(hooks.ActualizaCanalesAux);
    app_.frmMain.cargando = false;
    // Runs after the marking, so enabled_channels includes the channels this list just added.
    BuildChannelString();
    if (!state.run.test_running)
        kv::common::runHook(hooks.LoadChannelListCtrl);
    kv::common::runHook(hooks.ActualizaFreqs);
    if (state.windows.frmOnLine_open)
        kv::common::runHook(hooks.CargarCanales);
    return result;
}

void DeviceLink::BuildChannelString()
{
    if (app_.chart == nullptr)
        return;
    kv::chart::KVView38 &chart = *app_.chart;
    QString keys;
    // Unlike the marking loop, this one starts at row 0, so a row 0 marked elsewhere is collected
    // too.
    for (std::int16_t row = 0; row < app_.channels.ch_count; ++row) {
        if (chart.gch(row, kv::chart::chavailable).toInt() == kAvailHw)
            keys.append(
                QChar(kv::platform::channelKeyChar(chart.gch(row, kv::chart::chkey).toInt())));
    }
    app_.cfg.enabled_channels = keys;
}

void DeviceLink::SetChannelFreqVolt(const QString &line)
{
    // After the three-character prefix the fields are: channel code character, voltage flag,
    // frequency. Example: "k|0|250" sets 250 and 5 V on the row whose code is 'k'.
    const QStringList fields = line.mid(3).split(QLatin1Char('|'));
    if (app_.chart == nullptr || fields.value(0).isEmpty())
        return;
    const int code = fields[0].at(0).unicode();
    // Only codes up to 255 are looked up.
    if (code > 255)
        return;
    kv::chart::KVView38 &chart = *app_.chart;
    const std::int16_t row = chart.FindGch(static_cast<std::int16_t>(code));
    if (row < 0)
        return;
    const float freq = kv::common::readInteger(fields.value(2));
    // A voltage flag of 0 selects 5 V; any other value selects 2.5 V.
    const float volt = kv::common::readInteger(fields.value(1)) == 0 ? 5.0f : 2.5f;
    chart.setGch(row, kv::chart::chfreq, freq);
    chart.setGch(row, kv::chart::chvoltage, volt);
    // The settings key is the code in upper-case hex, e.g. code 107 gives "6B_freq" and "6B_volt".
    const QString prefix = QString::number(code, 16).toUpper();
    const QString section = QStringLiteral("channels");
    app_.settings.SaveSettingEx(kv::common::kAppSettings, section, prefix + QStringLiteral("_freq"),
                                kv::common::paddedSingle(freq));
    app_.settings.SaveSettingEx(kv::common::kAppSettings, section, prefix + QStringLiteral("_volt"),
                                kv::common::paddedSingle(volt));
}

} // namespace kv::devicelink
