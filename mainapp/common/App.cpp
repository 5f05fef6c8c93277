/*
 * Builds the shared App around its settings store and routes messages: store errors and settings
 * warnings go to warning(), and settings notices go to information(). Each of these calls the
 * matching Messages callback, title first, when one is set, and otherwise logs the text to Qt's
 * info or warning stream.
 */
#include "App.h"

#include <QDebug>

namespace kv::common
{

App::App(const QString &settingsFolder) : store(settingsFolder)
{
    store.setErrorHandler([this](const QString &text) { warning(text); });
    settings.setNotifiers([this](const QString &text) { information(text); },
                          [this](const QString &text) { warning(text); });
}

void App::information(const QString &text, const QString &title) const
{
    if (messages.information)
        messages.information(title, text);
    else
        qInfo().noquote() << text;
}

void App::warning(const QString &text, const QString &title) const
{
    if (messages.warning)
        messages.warning(title, text);
    else
        qWarning().noquote() << text;
}

QString App::lang_text(int n) const
{
    return LangText(lang, n);
}

} // namespace kv::common
