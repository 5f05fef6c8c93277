// The main window's toolbar: its buttons in order, each a QAction whose
// objectName is the button's key, and their tool-tip text numbers.
#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QAction;
class QIcon;
class QToolBar;

namespace kv::mainwindow
{

struct ToolbarButton {
    const char *key;              // "" for a separator
    int tip;                      // language text of the tool-tip, -1 none
    const char *ownTip = nullptr; // the tool-tip of a button without a text number
};

// The side of a toolbar button's picture, in pixels.
constexpr int kToolbarIconSide = 16;

// The buttons in toolbar order.
extern const ToolbarButton kToolbarButtons[26];

// The image of a button key (the toolbar's image list).
QIcon ToolbarIcon(const QString &key);

using ToolbarButtons = QHash<QString, QAction *>;

// Adds the buttons with empty tool-tips; "label" gets the check style.
// Answers the buttons by key.
ToolbarButtons BuildToolbar(QToolBar *tool);

// Tool-tips from the language table, without the menus' access keys.
void SetToolbarTipTexts(const ToolbarButtons &buttons,
                        const std::function<QString(int)> &lang_text);

} // namespace kv::mainwindow
