// One tick of the sequencer engine running a script line.
#include "mainapp/automation/Sequencer.h"

#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/devicelink/DeviceLink.h"
#include "mainapp/devicelink/Relays.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

// Goal: one tick under 0.1 ms.
void BM_SequencerTick(benchmark::State &state)
{
    // One temporary folder serves as the app's home and holds the script file.
    QTemporaryDir dir;
    kv::common::App app(dir.path());
    kv::common::Dialogs dialogs;
    kv::devicelink::DeviceLink link(app);
    kv::devicelink::Relays relays(app, link);
    kv::automation::Sequencer seq(app, dialogs, link, relays);
    app.cfg.show_seq_status = 0;
    const QString path = dir.path() + "/bench.seq";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // Four lines after the label, ending in a GOTO back to it, so ticking keeps going round the
    // same lines.
    f.write("a:\r\nTHR=10\r\nREF=3000\r\nMODE=R\r\nGOTO a\r\n");
    f.close();
    seq.SeqOpenFile(path, true);
    // A failed start marks the run skipped, and the timed loop then does not run.
    if (!seq.StartSequencer(1))
        state.SkipWithError("no start");
    for (auto _ : state)
        seq.SeqTimer();
    // Stopped before the objects on the stack are destroyed.
    seq.StopSequencer();
}
BENCHMARK(BM_SequencerTick)->Unit(benchmark::kMicrosecond);

} // namespace
