// The relay panel in the program: its buttons switch the controller's
// relays, the Start box is momentary, and a right click on a button renames
// it.
#include "Program.h"

#include "RelayPanel.h"

#include <QAction>
#include <QMenu>

#include <optional>

namespace kv::mainwindow
{

void Program::bindRelays()
{
    using namespace kv::devicelink;
    frmMain &w = *window;
    MainMenus &menus = w.menus;
    RelayPanel &panel = *w.fraRelay;
    link.windows.open(ParamWindowSlot::Main, &relays);
    relays.ShowMask = [&panel](std::int16_t mask, std::int16_t waiting) {
        panel.ShowMask(mask, waiting);
    };
    link.hooks.RelayTimers = [this] { relays.RelayTimers(); };
    link.hooks.LimpiarRelays = [&panel] { panel.LimpiarRelays(); };
    app.hooks.LoadRelaySettings = [this, &panel] {
        relays.LoadRelaySettings();
        panel.setCaptions(relays.captions);
    };
    app.hooks.SaveRelaySettings = [this] { relays.SaveRelaySettings(); };
    panel.setCaptions(relays.captions);
    panel.RelayClicked = [this](int bit, bool on) {
        if (!app.frmMain.cargando)
            relays.SetRelay(bit, on);
    };
    panel.StartPressed = [this] { relays.StartPressed(); };
    panel.StartReleased = [this] { relays.StartReleased(); };
    panel.StartRepeat = [this, &panel] {
        relays.StartRepeat();
        if (!relays.startHeld())
            panel.picStartTimer->stop();
    };
    const auto toggleRelays = [&w](bool visible) {
        w.fraRelay->setVisible(visible);
        w.ArrangeMain(0, 0);
    };
    panel.CloseClicked = [toggleRelays] { toggleRelays(false); };
    menus.mnRelays->setEnabled(true);
    QObject::connect(menus.mnRelays, &QAction::triggered, &w,
                     [&w, toggleRelays] { toggleRelays(w.fraRelay->isHidden()); });

    // "Change Name" of the button right-clicked last.
    panel.RenameAsked = [this, &menus](int index, const QPoint &at) {
        relays.relay_edit_index = index;
        relays.relay_edit_caption = relays.captions[index];
        menus.mnfunc->popup(at);
    };
    menus.mnNombre->setEnabled(true);
    QObject::connect(menus.mnNombre, &QAction::triggered, &w, [this, &w, &panel] {
        const std::optional<QString> name = dialogs.inputBox(
            &w,
            QStringLiteral("Please enter new name for function ") +
                QString::number(relays.relay_edit_index),
            QStringLiteral("Function Name"), relays.relay_edit_caption);
        // A cancelled box keeps the name; an empty answer is a name too.
        if (!name)
            return;
        relays.captions[relays.relay_edit_index] = *name;
        panel.setCaptions(relays.captions);
    });
}

} // namespace kv::mainwindow
