// A whole test file, header and sample block, read into a new test: the
// input is the file. A file the reader accepts is removed again, so every
// input starts from an empty chart.
#include "FuzzFiles.h"
#include "FuzzTests.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static kv::fuzz::LoadedTests tests;
    tests.load(kv::fuzz::writeInput(QStringLiteral("input.kv1"), data, size));
    tests.clear();
    return 0;
}
