// Texts of the set-up panel that come from the language table.
#pragma once

#include "mainapp/common/App.h"

#include <QString>

namespace kv::setup
{

// A language text, or the design caption while the table has none.
inline QString textOr(const kv::common::App &app, int n, const char *design)
{
    const QString text = app.lang_text(n);
    return text.isEmpty() ? QString::fromUtf8(design) : text;
}

} // namespace kv::setup
