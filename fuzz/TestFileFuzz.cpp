// A whole test file, header and sample block, read into a new test: the
// input is the file. A file the reader accepts is removed again, so every
// input starts from an empty chart.
#include "FuzzFiles.h"
#include "FuzzTests.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static kv::fuzz::LoadedTests tests;
    tests.load(kv::fuzz::writeInput(QStringLiteral("input.kv1"), data, size));
    tests.clear();
    return 0;
}
