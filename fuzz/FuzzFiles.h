// A private folder for the fuzz targets that read files: the input is
// written to a file in it, and the per-user folders point into it.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace kv::fuzz
{

// The folder, made at the first call; XDG_CONFIG_HOME and XDG_STATE_HOME
// point into it from then on.
QString folder();

// Writes the input to `name` in the folder and returns its path.
QString writeInput(const QString &name, const std::uint8_t *data, std::size_t size);

} // namespace kv::fuzz
