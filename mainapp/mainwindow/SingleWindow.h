// One window of a kind at a time: a second command brings it to the front.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>

namespace kv::mainwindow
{

template <typename W>
std::function<void()> singleWindow(std::function<W *()> create)
{
    auto open = std::make_shared<QPointer<W>>();
    return [open, create = std::move(create)] {
        if (!*open) {
            *open = create();
            (*open)->show();
        }
        (*open)->raise();
        (*open)->activateWindow();
    };
}

} // namespace kv::mainwindow
