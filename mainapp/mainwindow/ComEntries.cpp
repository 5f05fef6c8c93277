/*
 * Keeps a menu's port entries in mnCom: entry 0 for the network link, then one entry per COM port.
 * Entries are added when needed and never removed, only hidden, and ports are matched by the
 * number in each caption.
 */
#include "ComEntries.h"

#include "mainapp/common/NumberText.h"
#include "mainapp/devicelink/SerialHelpers.h"

#include "chartcontrol/KVView38.h"

#include <QAction>
#include <QMenu>

namespace kv::mainwindow
{

void ComEntries::build(QMenu *menu, QAction *before, QObject *owner)
{
    menu_ = menu;
    before_ = before;
    owner_ = owner;
    add()->setVisible(false);
}

QAction *ComEntries::add()
{
    // The entry's position in mnCom is captured, so clicked reports that index.
    const int index = int(mnCom.size());
    auto *a = new QAction(owner_);
    a->setObjectName(QStringLiteral("mnCom_") + QString::number(index));
    a->setCheckable(true);
    menu_->insertAction(before_, a);
    QObject::connect(a, &QAction::triggered, owner_, [this, index] {
        if (clicked)
            clicked(index);
    });
    mnCom.push_back(a);
    return a;
}

void ComEntries::MainEnumComs()
{
    QStringList names;
    kv::devicelink::EnumerarPuertos(names, {});
    for (QAction *a : mnCom)
        a->setVisible(false);
    for (int i = 1; i <= names.size(); ++i) {
        // Name i-1 goes to entry i, so entry 0 is never reused for a COM port.
        QAction *a = i < mnCom.size() ? mnCom[i] : add();
        a->setText(names[i - 1]);
        // Re-enabled: an entry disabled after a failed opening may work now.
        a->setEnabled(true);
        a->setVisible(true);
    }
}

void ComEntries::UpdateCOM0caption(kv::chart::KVView38 &chart)
{
    QAction *a = mnCom.value(0);
    if (a == nullptr)
        return;
    const int type = chart.Socket(0);
    a->setVisible(type > 0);
    // Socket type 1 gives "UDP: " and other positive types "TCP: "; a type of 0 or less hides the
    // entry.
    a->setText((type == 1 ? QStringLiteral("UDP: ") : QStringLiteral("TCP: ")) +
               chart.RemoteHost());
}

int ComEntries::portOf(const QString &caption)
{
    // A caption "COM12" yields "12", which is read as 12.
    return kv::common::readInteger(caption.mid(3));
}

int ComEntries::portOf(int index) const
{
    return index >= 0 && index < mnCom.size() ? portOf(mnCom[index]->text()) : -1;
}

void ComEntries::uncheckAll()
{
    for (QAction *a : mnCom)
        a->setChecked(false);
}

void ComEntries::mark(int port, bool on)
{
    for (QAction *a : mnCom)
        if (portOf(a->text()) == port) {
            a->setEnabled(on);
            a->setChecked(on);
        }
}

} // namespace kv::mainwindow
