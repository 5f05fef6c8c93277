// A test's comments are kept on one line in the test grid and the test
// file: a line break is held as "|" and a "#" as "[]".
#pragma once

#include <QString>

namespace kv::common
{

// The readable form of stored comments: "|" becomes CR LF, "[]" becomes "#".
QString CommentsToText(const QString &stored);

// The stored form of typed comments: every line break (CR LF, a lone CR or
// a lone LF) becomes "|", every "#" becomes "[]".
QString TextToComments(const QString &text);

} // namespace kv::common
