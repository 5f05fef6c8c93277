// Calls waiting on the operator's answers: each runs once nothing asks any
// more, neither a box of the dialogs service nor any modal window of the
// program (the last one hidden).
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

namespace kv::common
{

class ModalWatch : public QObject
{
public:
    // `asking`: whether anything still asks.
    explicit ModalWatch(std::function<bool()> asking);

    // A modal window of the program is open.
    static bool modalWindowOpen();
    // Something still asks.
    bool asking() const { return asking_(); }

    // `done` runs once nothing asks (at the next settle); dropped with
    // `context`, and replaced by a later call of the same context.
    void add(QObject *context, std::function<void()> done);
    // Runs the waiting calls when nothing asks any more.
    void settle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool()> asking_;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting_;
};

} // namespace kv::common
