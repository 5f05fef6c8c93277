// Translation of a window from the language table: every widget and action
// whose "tag" property holds a text number n (caption, and tool tip after a
// "~" in the text) or "~n" (tool tip only) takes its texts from the table.
#pragma once

#include <Qt>

class QObject;
class QString;
class QWidget;

namespace kv::common
{

class App;

inline constexpr char kTagProperty[] = "tag";

void setTag(QObject *object, const QString &tag);

// The window's own tag sets its title; then each control's font family
// (when ui_font is set), caption and tool tip.
void TranslateForm(App &app, QWidget *window);

// A caption as a title or tool tip shows it: "&Open" reads "Open", "&&"
// reads "&".
QString WithoutMnemonic(const QString &caption);

// Ctrl+F9 (with any other modifiers): toggles the debug flag, reloads the
// language, prefixes every text with "(n) " while the flag is on, and
// translates `window` again. True when the key was taken.
bool LanguageDebugKey(App &app, QWidget *window, int key, Qt::KeyboardModifiers modifiers);

} // namespace kv::common
