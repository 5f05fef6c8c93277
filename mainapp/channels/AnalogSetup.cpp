// The analog input set-up of models 4 and up: the "F" frame and the "C"
// request of the channel configuration.
#include "ChannelTable.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"

#include <QByteArray>

namespace kv::channels
{

using namespace kv::chart;

// Builds the five-byte F frame: the letter 'F', the low byte of each of a, b and c, then a check
// byte that is the XOR of the other four. For a=0x41, b=1, c=5 the check is 0x46^0x41^0x01^0x05 =
// 0x03.
QByteArray commandF(int a, int b, int c)
{
    QByteArray frame(5, '\0');
    frame[0] = 'F';
    frame[1] = static_cast<char>(a & 0xFF);
    frame[2] = static_cast<char>(b & 0xFF);
    frame[3] = static_cast<char>(c & 0xFF);
    frame[4] = static_cast<char>('F' ^ (a & 0xFF) ^ (b & 0xFF) ^ (c & 0xFF));
    return frame;
}

// Only exactly 2.5 gives code 1; any other voltage, 5 included, gives 0.
int voltageCode(float chvoltage)
{
    return chvoltage == 2.5f ? 1 : 0;
}

// The frame carries the frequency divided by ten, so 50 is sent as 5.
int frequencyByte(double chfreq)
{
    return kv::common::toInteger(chfreq / 10);
}

void ChannelTable::SendCommandF(int a, int b, int c)
{
    // Each character carries one byte of the file codec.
    if (app.hooks.SendLetters)
        app.hooks.SendLetters(kv::common::fromFileBytes(commandF(a, b, c)), 5);
}

void ChannelTable::SendAnalogSetup(int row)
{
    KVView38 &chart = *app.chart;
    const auto r = static_cast<i16>(row);
    // The F frame goes out only on an open port with firmware above 3. The channel-config request
    // follows in every case, and it returns at once on a closed port.
    if (portOpen() && app.cfg.firmware_ver > 3)
        SendCommandF(chart.gch(r, chkey).toInt(), voltageCode(chart.gch(r, chvoltage).toFloat()),
                     frequencyByte(chart.gch(r, chfreq).toInt()));
    RequestChannelConfig();
}

void ChannelTable::RequestChannelConfig()
{
    if (!portOpen())
        return;
    // The request mark is set to -1 before the hook asks for the channel list.
    chlist_request = -1;
    kv::common::runHook(app.hooks.AskChannelList);
}

int ChannelTable::LimitFrequencies()
{
    // Caps every row's frequency at 50 and returns how many rows it lowered, so 0 means none was
    // above 50.
    int changed = 0;
    for (i16 r = 0; r < app.channels.ch_count; ++r) {
        if (app.chart->gch(r, chfreq).toInt() > 50) {
            app.chart->setGch(r, chfreq, 50);
            ++changed;
        }
    }
    return changed;
}

} // namespace kv::channels
