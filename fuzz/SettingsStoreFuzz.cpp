// A settings file as the store finds it, then a write and a reload.
#include "FuzzFiles.h"

#include "mainapp/common/SettingsStore.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using kv::common::SettingsStore;
    // The input is written as kv1_38.ini before either store is made.
    kv::fuzz::writeInput(QStringLiteral("kv1_38.ini"), data, size);
    {
        // This store lives only inside the block, so it is destroyed before the second store is
        // built.
        SettingsStore store(kv::fuzz::folder());
        store.read(QStringLiteral("kv1_38"), QStringLiteral("main"), QStringLiteral("temperature"));
        store.write(QStringLiteral("kv1_38"), QStringLiteral("Main"), QStringLiteral("k=[x]"),
                    QStringLiteral(" v"));
    }
    SettingsStore again(kv::fuzz::folder());
    // The reload asks for the written section and key in other letter cases.
    again.read(QStringLiteral("kv1_38"), QStringLiteral("MAIN"), QStringLiteral("K=[X]"));
    return 0;
}
