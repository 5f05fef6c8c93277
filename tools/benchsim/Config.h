// What a simulated controller is: model, firmware level, channels, the
// bench profile, and the switches for behaviour the program does not fix.
#pragma once

#include "Profile.h"

#include <string>

namespace kv::benchsim
{

struct Switches {
    // The identity lines ("%KV-", "%V-" and, on models 4 and 5, the
    // sample-rate and clock lines "%F-", "%X-") every 500 ms while not
    // streaming, so the program's watchdog sees a live link.
    bool idleChatter = true;
    // "S" is answered with the identity lines.
    bool answerStop = true;
    // Each stored parameter write is reported back as a single item.
    bool echoParamWrites = false;
    // When above 0, streaming stops after this long without an "R".
    int keepAliveMs = 0;
    // Table transfers: the acknowledgement of table write n after a start
    // marker (0: the marker itself, n: the n-th value) is lost, once; -1 none.
    int loseTableAck = -1;
    // The brake map or road table sent back carries value n one higher; -1 none.
    int wrongReadBack = -1;
    // Each analog input sends, in millivolts, how many values it has sent
    // (1, 2, 3, ... within its range), so a recording can be matched value
    // for value with the stream.
    bool countingInputs = false;
};

struct Config {
    int model = 5;        // 1, 2, 3, 4 or 5
    int firmware = 0;     // 0: the model's own level
    std::string channels; // channel keys; empty: the model's default set
    Profile profile = Profile{};
    Switches switches;
    std::string firmwareText; // empty: "BenchSim KV<model>"
    bool recordInput = true;  // keep every received byte for tests
    // A weight hanging on the load cell's calibration bar from the start.
    double staticLoadKg = 0;
    double leverMm = 1000;
    // The port the network settings report (the link's own port).
    int networkPort = 31099;
};

// Fills the defaults and checks the values; returns an error text, or ""
// when the configuration is usable.
std::string normalize(Config &config);

// Keys the controller can measure: roller "0", engine "1", PID target "<",
// brake output "=", thermocouples "A".."H", load cell "I", analog inputs
// "J".."Q".
bool isChannelKey(char key);

} // namespace kv::benchsim
