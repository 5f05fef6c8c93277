// The bench is held while the operator is asked anything: what a start
// would do waits, and the status bar says why until the last box or modal
// window has closed.
#pragma once

#include <QString>

#include <functional>

class QObject;

namespace kv::common
{

class Dialogs;
class ModalWatch;

struct HoldNotice {
    std::function<void(const QString &text)> show;
    // Clears the text while it still shows.
    std::function<void(const QString &text)> takeBack;
};

// True while `dialogs` asks; then `notice` shows `why` until nothing asks
// any more (`context` owns the notice).
bool BenchHeld(Dialogs &dialogs, QObject *context, const QString &why, const HoldNotice &notice);
// The same for what `watch` waits on (a window that holds the bench
// without being modal).
bool BenchHeld(ModalWatch &watch, QObject *context, const QString &why, const HoldNotice &notice);

} // namespace kv::common
