/*
 * Keeps one status-bar note together with the bench state it names. Refused shows a refusal's
 * reason; on each state change, Refresh announces a return from Lost to Back or clears a note
 * whose state has ended.
 */
#include "BenchNote.h"

#include <utility>

namespace kv::mainwindow
{

QString BenchNote::backText()
{
    return QStringLiteral("The link to the controller is back: the bench waits for the "
                          "operator.");
}

void BenchNote::put(const QString &text, State names)
{
    text_ = text;
    names_ = names;
    if (show)
        show(text);
}

void BenchNote::Refused(const QString &text, State now)
{
    seen_ = now;
    put(text, now);
}

void BenchNote::Refresh(State now)
{
    if (now == seen_)
        return;
    const State was = std::exchange(seen_, now);
    if (was == State::Lost && now == State::Back) {
        put(backText(), State::Back);
        return;
    }
    // A note that names the new state stays.
    if (text_.isEmpty() || names_ == now)
        return;
    // Cleared only while it still shows: a later comment stays.
    if (shown && shown() == text_ && show)
        show({});
    text_.clear();
}

} // namespace kv::mainwindow
