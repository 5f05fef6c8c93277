/*
 * Turns a stored mode number into its language text, with the built-in caption as the default; any
 * other stored text is returned unchanged.
 */
#include "TestModes.h"

#include "mainapp/channels/ChannelTable.h"

#include <iterator>

namespace kv::analysis
{

QString TestModeName(const kv::common::App &app, const QString &stored)
{
    bool number = false;
    const int mode = stored.trimmed().toInt(&number);
    if (!number || mode < 0 || mode >= int(std::size(kTestModes)))
        return stored;
    const TestModeText &t = kTestModes[mode];
    return kv::channels::langText(app, t.tag, QString::fromLatin1(t.text));
}

} // namespace kv::analysis
