// Reading and checking a long sequencer script.
#include "mainapp/automation/SeqScript.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

// Gives `lines` CRLF-ended lines for 2 or more: a `start:` label, lines - 2 body lines cycling
// from the second entry, and a GOTO back to the label. For 10,000 that is 1 + 9,998 + 1.
std::string longScript(int lines)
{
    const char *body[] = {"MODE=S", "REF=3000 ; target", "RAMP=-5000", "THR=55.5",
                          "REL7 = ON", "WAIT_CH 30 > 2.5", "TIME=0.5", "LOOP 3", "BRAKE=10",
                          "ENDLOOP"};
    std::string s = "start:\r\n";
    for (int i = 1; i < lines - 1; ++i)
        s += std::string(body[i % 10]) + "\r\n";
    s += "GOTO start\r\n";
    return s;
}

// Goal: under 20 ms in Release for 10,000 lines.
void BM_ReadSeqScript(benchmark::State &state)
{
    // Built once, outside the timed loop, so only reading is measured.
    const std::string text = longScript(int(state.range(0)));
    for (auto _ : state) {
        kv::automation::SeqScript s = kv::automation::ReadSeqScript(text);
        benchmark::DoNotOptimize(s);
        // A rejected script skips the run with the reader's own message.
        if (s.error)
            state.SkipWithError(s.error->message.c_str());
    }
}
BENCHMARK(BM_ReadSeqScript)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
