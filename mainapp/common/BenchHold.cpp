#include "BenchHold.h"

#include "Dialogs.h"

namespace kv::common
{

bool BenchHeld(Dialogs &dialogs, QObject *context, const QString &why, const HoldNotice &notice)
{
    if (!dialogs.asking())
        return false;
    if (notice.show)
        notice.show(why);
    dialogs.afterAnswers(context, [takeBack = notice.takeBack, why] {
        if (takeBack)
            takeBack(why);
    });
    return true;
}

} // namespace kv::common
