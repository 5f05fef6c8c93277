/*
 * Test file number texts are the program's plain form, with a zero put before a bare leading
 * point.
 */
#include "TestFileNumbers.h"

#include "mainapp/common/NumberText.h"

namespace kv::analysis
{

namespace
{
QString zeroBeforePoint(QString text)
{
    if (text.startsWith(u'.'))
        text.prepend(u'0');
    else if (text.startsWith(QStringLiteral("-.")))
        text.insert(1, u'0');
    return text;
}
} // namespace

QString filePlain(double v)
{
    return zeroBeforePoint(kv::common::plainDouble(v));
}

QString filePlainSingle(float v)
{
    return zeroBeforePoint(kv::common::plainSingle(v));
}

} // namespace kv::analysis
