/*
 * Reads each object's "tag" property, looks up that numbered text in the app's language table,
 * splits it into caption and tool tip at the first "~", and applies both by widget type.
 * TranslateForm covers the window's title and font and every descendant. LanguageDebugKey reloads
 * the table and runs TranslateForm again, so the numbered texts show at once.
 */
#include "Translate.h"

#include "mainapp/common/App.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace kv::common
{
namespace
{

struct Tag {
    bool valid = false;
    bool toolTipOnly = false;
    int number = 0;
};

// A tag is valid only for an integer in [0, kTexts). "~12" selects text 12 as a tool tip only; "",
// "abc" or "-1" give an invalid tag, and the object is left alone.
Tag readTag(const QObject *object)
{
    QString text = object->property(kTagProperty).toString();
    Tag tag;
    if (text.startsWith(u'~')) {
        tag.toolTipOnly = true;
        text.remove(0, 1);
    }
    bool ok = false;
    tag.number = text.toInt(&ok);
    tag.valid = ok && tag.number >= 0 && tag.number < LanguageState::kTexts;
    return tag;
}

void setCaption(QObject *object, const QString &caption)
{
    if (auto *b = qobject_cast<QAbstractButton *>(object))
        b->setText(caption);
    else if (auto *l = qobject_cast<QLabel *>(object))
        l->setText(l->buddy() ? caption : WithoutMnemonic(caption)); // no buddy, no mnemonic
    else if (auto *g = qobject_cast<QGroupBox *>(object))
        g->setTitle(caption);
    else if (auto *m = qobject_cast<QMenu *>(object))
        m->setTitle(caption);
    else if (auto *a = qobject_cast<QAction *>(object))
        a->setText(caption);
}

void setToolTip(QObject *object, const QString &tip)
{
    if (auto *w = qobject_cast<QWidget *>(object))
        w->setToolTip(tip);
    else if (auto *a = qobject_cast<QAction *>(object))
        a->setToolTip(tip);
}

void setFontFamily(QWidget *widget, const QString &family)
{
    // An empty family leaves the font the widget already has.
    if (family.isEmpty())
        return;
    QFont font = widget->font();
    font.setFamilies({family});
    widget->setFont(font);
}

void translateControl(const App &app, QObject *control)
{
    const Tag tag = readTag(control);
    if (!tag.valid)
        return;
    // Example: "Open~Opens a file" gives the caption "Open" and the tip "Opens a file"; a text
    // without "~" sets only the caption. An empty part leaves the control's current text as it is.
    const QString text = app.lang_text(tag.number).trimmed();
    QString caption, tip;
    if (tag.toolTipOnly) {
        tip = text;
    } else {
        const qsizetype tilde = text.indexOf(u'~');
        caption = tilde < 0 ? text : text.left(tilde);
        tip = tilde < 0 ? QString() : text.mid(tilde + 1);
    }
    if (!caption.isEmpty())
        setCaption(control, caption);
    if (!tip.isEmpty())
        setToolTip(control, WithoutMnemonic(tip));
}

} // namespace

void setTag(QObject *object, const QString &tag)
{
    object->setProperty(kTagProperty, tag);
}

QString WithoutMnemonic(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // An "&" followed by another character is dropped and the next character kept, so "&&"
        // reads "&"; a lone trailing "&" is kept.
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out;
}

void TranslateForm(App &app, QWidget *window)
{
    const Tag own = readTag(window);
    if (own.valid && !own.toolTipOnly)
        window->setWindowTitle(WithoutMnemonic(app.lang_text(own.number)));
    setFontFamily(window, app.cfg.ui_font);
    // findChildren searches every level, so nested widgets and actions are included; the font is
    // set on each widget directly.
    for (QObject *child : window->findChildren<QObject *>()) {
        if (auto *w = qobject_cast<QWidget *>(child))
            setFontFamily(w, app.cfg.ui_font);
        translateControl(app, child);
    }
}

bool LanguageDebugKey(App &app, QWidget *window, int key, Qt::KeyboardModifiers modifiers)
{
    if (key != Qt::Key_F9 || !(modifiers & Qt::ControlModifier))
        return false;
    LanguageState &lang = app.lang;
    // The flag flips between 0 and 1. The prefixes are added after LoadLanguage, so each toggle
    // starts from freshly loaded texts.
    lang.debug = 1 - lang.debug;
    LoadLanguage(app);
    if (lang.debug) {
        for (int i = 0; i < LanguageState::kTexts; ++i)
            lang.lang_text[i] =
                u'(' + QString::number(i) + QStringLiteral(") ") + lang.lang_text[i];
    }
    TranslateForm(app, window);
    return true;
}

} // namespace kv::common
