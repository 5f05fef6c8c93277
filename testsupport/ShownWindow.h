// The shown window of a type, top-level or inside one, for tests that open
// it as the operator does; null when none is shown.
#pragma once

#include <QApplication>
#include <QWidget>

namespace kv::test
{

template <class Window> Window *ShownWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        QList<QWidget *> all = top->findChildren<QWidget *>();
        all.prepend(top);
        for (QWidget *widget : all)
            if (auto *found = dynamic_cast<Window *>(widget); found && found->isVisible())
                return found;
    }
    return nullptr;
}

} // namespace kv::test
