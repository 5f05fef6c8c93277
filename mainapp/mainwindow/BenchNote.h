// The status bar's word on what holds the bench: a refusal's reason stays
// while the state it names lasts, and the return after a loss says that the
// link is back and that the bench waits for the operator.
#pragma once

#include <QString>

#include <functional>

namespace kv::mainwindow
{

class BenchNote
{
public:
    enum class State { Free, Transfer, Lost, Back, Sequence };

    // The status bar's comment, written and read.
    std::function<void(const QString &text)> show;
    std::function<QString()> shown;

    // A command was refused for `text` while the bench is `now`.
    void Refused(const QString &text, State now);
    // The bench is `now`: a note whose state ended goes.
    void Refresh(State now);

    static QString backText();

private:
    void put(const QString &text, State names);

    State seen_ = State::Free;
    // The note shown and the state it names; empty: none.
    QString text_;
    State names_ = State::Free;
};

} // namespace kv::mainwindow
