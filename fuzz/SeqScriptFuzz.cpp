// Sequencer scripts as the operator writes them: read, then run line by
// line with nothing attached, a bounded number of steps.
#include "mainapp/automation/SeqScript.h"
#include "mainapp/automation/SeqScriptRun.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kv::automation;
    const SeqScript script =
        ReadSeqScript(std::string_view(reinterpret_cast<const char *>(data), size));
    if (script.error)
        return 0;
    SeqScriptRun run;
    run.start(&script);
    for (int i = 0; i < 2000; ++i)
        if (run.step().kind == SeqScriptRun::Step::End)
            break;
    return 0;
}
