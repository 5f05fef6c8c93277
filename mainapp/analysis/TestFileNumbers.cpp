#include "TestFileNumbers.h"

#include "mainapp/common/NumberText.h"

namespace kv::analysis
{

QString filePlain(double v)
{
    QString text = kv::common::plainDouble(v);
    if (text.startsWith(u'.'))
        text.prepend(u'0');
    else if (text.startsWith(QStringLiteral("-.")))
        text.insert(1, u'0');
    return text;
}

} // namespace kv::analysis
