// The controller port entries of the Connections menu (`mnCom`): entry 0
// is the network link, entries 1 to n the COM ports present, all placed
// before "Reconnect". An entry's port number is read from its caption.
#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QAction;
class QMenu;

namespace kv::chart
{
class KVView38;
}

namespace kv::mainwindow
{

class ComEntries
{
public:
    // Creates the hidden network entry in `menu` before `before`.
    void build(QMenu *menu, QAction *before, QObject *owner);

    // Called with the entry's index when the operator picks it.
    std::function<void(int index)> clicked;

    // Rebuilds the COM entries from the ports present (existing ones kept).
    void MainEnumComs();
    // Shows or hides the network entry and sets its caption.
    void UpdateCOM0caption(kv::chart::KVView38 &chart);
    // The port number in an entry's caption: from its fourth character on.
    static int portOf(const QString &caption);
    int portOf(int index) const;

    void uncheckAll();
    // Every entry whose caption gives `port` takes `on` as enabled and checked.
    void mark(int port, bool on);

    QList<QAction *> mnCom;

private:
    QAction *add();
    QMenu *menu_ = nullptr;
    QAction *before_ = nullptr;
    QObject *owner_ = nullptr;
};

} // namespace kv::mainwindow
