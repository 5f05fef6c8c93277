// A configuration file (.cfg) imported and read back key by key.
#include "FuzzFiles.h"

#include "mainapp/common/Settings.h"
#include "mainapp/common/SettingsStore.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kv::common;
    const QString path = kv::fuzz::writeInput(QStringLiteral("in.cfg"), data, size);
    // The store works in the fuzz folder, and folder() has already pointed the XDG variables into
    // that folder.
    SettingsStore store(kv::fuzz::folder());
    Settings settings(store);
    // A key is read and SettingsEndFile is called only when the import begins, so each begin is
    // paired with one end.
    if (settings.SettingsBeginFile(path, 0)) {
        settings.GetSettingEx(QStringLiteral("kv1_38"), QStringLiteral("main"),
                              QStringLiteral("temperature"), QStringLiteral("d"));
        settings.SettingsEndFile();
    }
    return 0;
}
