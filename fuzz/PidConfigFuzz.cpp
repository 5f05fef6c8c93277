// The controller parameter file (pid_config.ini) as the store reads it,
// and the store's own bytes read back.
#include "FuzzFiles.h"

#include "chartcontrol/link/ConfigStore.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kv::fuzz::folder(); // the store's file lives in a private folder
    kv::chart::ConfigStore store;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (store.LoadPidConfigBytes(bytes) && !store.LoadPidConfigBytes(store.PidConfigBytes()))
        __builtin_trap(); // what the store writes it must read
    for (int key = 190; key < 256; ++key)
        store.GetConfigValue(0, key);
    return 0;
}
