/*
 * Each BenchHeld overload tells whether the operator is being asked. If so, it shows the reason
 * through the notice at once and queues, with its own waiting service, a call that takes the
 * reason back once nothing asks any more.
 */
#include "BenchHold.h"

#include "Dialogs.h"
#include "ModalWatch.h"

namespace kv::common
{
namespace
{

// `after` runs its call once nothing holds any more.
bool held(bool holding, const QString &why, const HoldNotice &notice,
          const std::function<void(std::function<void()>)> &after)
{
    if (!holding)
        return false;
    if (notice.show)
        notice.show(why);
    // The queued call copies takeBack and why, because it runs later, when the caller's notice and
    // text may be gone.
    after([takeBack = notice.takeBack, why] {
        if (takeBack)
            takeBack(why);
    });
    return true;
}

} // namespace

bool BenchHeld(Dialogs &dialogs, QObject *context, const QString &why, const HoldNotice &notice)
{
    return held(dialogs.asking(), why, notice,
                [&](std::function<void()> done) { dialogs.afterAnswers(context, std::move(done)); });
}

bool BenchHeld(ModalWatch &watch, QObject *context, const QString &why, const HoldNotice &notice)
{
    return held(watch.asking(), why, notice,
                [&](std::function<void()> done) { watch.add(context, std::move(done)); });
}

} // namespace kv::common
