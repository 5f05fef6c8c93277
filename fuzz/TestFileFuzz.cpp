// A whole test file, header and sample block, read into a new test: the
// input is the file. A file the reader accepts is removed again, so every
// input starts from an empty chart.
#include "FuzzFiles.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestFile.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

struct Reader {
    Reader()
    {
        app.chart = &chart;
        app.units.speed_label = QStringLiteral("KMH");
    }
    kv::common::App app{kv::fuzz::folder()};
    kv::chart::KVView38 chart;
    kv::channels::ChannelTable table{app};
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Reader r;
    kv::analysis::TestRow row = kv::analysis::emptyTestRow();
    const QString path = kv::fuzz::writeInput(QStringLiteral("input.kv1"), data, size);
    kv::analysis::ReadTestFile(r.app, r.table, path, row);
    while (r.chart.testcount() > 0)
        r.chart.RemoveTest(0);
    return 0;
}
