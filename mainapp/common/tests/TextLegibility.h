// Finds the texts of a window that are cut by their boxes or hard to read
// against what lies behind them: labels, line edits, combo boxes and
// buttons that show, each as "objectName 'text': what is wrong".
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kv::common::test
{

// Contrast ratio of two colours from their relative luminance (1 to 21).
inline double contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour behind a widget that paints no background of its own: the
// nearest ancestor that fills its background, frames a tab page, or is the
// window.
inline QColor colourBehind(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (p->autoFillBackground() || qobject_cast<const QTabWidget *>(p) || p->isWindow())
            return p->palette().color(p->backgroundRole());
    return w->palette().color(QPalette::Window);
}

inline QStringList illegibleTexts(const QWidget *root)
{
    QStringList found;
    const auto report = [&found](const QWidget *w, const QString &text, const QString &what) {
        found << QStringLiteral("%1 '%2': %3").arg(w->objectName(), text, what);
    };
    // Text of a disabled control needs no contrast.
    const auto readable = [&](const QWidget *w, const QString &text, const QColor &fore,
                              const QColor &back) {
        if (!w->isEnabled())
            return;
        const QFont f = w->font();
        const bool large = f.pointSizeF() >= 18 || (f.bold() && f.pointSizeF() >= 14);
        const double ratio = contrastRatio(fore, back);
        if (ratio < (large ? 3.0 : 4.5))
            report(w, text,
                   QStringLiteral("contrast %1 (%2 on %3)")
                       .arg(ratio, 0, 'f', 2)
                       .arg(fore.name(), back.name()));
    };
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root))
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            const QString text = label->text();
            if (text.isEmpty() || Qt::mightBeRichText(text))
                continue;
            const int room = label->contentsRect().width() - 2 * label->margin() -
                             std::max(0, label->indent());
            if (!label->wordWrap() && label->fontMetrics().horizontalAdvance(text) > room)
                report(w, text, QStringLiteral("cut"));
            const QColor back = label->autoFillBackground()
                                    ? label->palette().color(label->backgroundRole())
                                    : colourBehind(label);
            readable(w, text, label->palette().color(label->foregroundRole()), back);
        } else if (const auto *box = qobject_cast<const QLineEdit *>(w)) {
            const QString text = box->text();
            if (text.isEmpty())
                continue;
            // The frame and the line edit's own margin of 2 pixels a side.
            const int frame = box->hasFrame()
                                  ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box)
                                  : 0;
            const int room = box->contentsRect().width() - 2 * frame - 4;
            if (box->fontMetrics().horizontalAdvance(text) > room)
                report(w, text, QStringLiteral("cut"));
            readable(w, text, box->palette().color(QPalette::Text),
                     box->palette().color(QPalette::Base));
        } else if (const auto *list = qobject_cast<const QComboBox *>(w)) {
            const QString text = list->currentIndex() >= 0 ? list->currentText()
                                                           : list->placeholderText();
            if (text.isEmpty())
                continue;
            if (list->sizeHint().width() > list->width())
                report(w, text, QStringLiteral("cut"));
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            const QString text = button->text();
            if (text.isEmpty())
                continue;
            // A push button's size hint has a minimum width of the style's;
            // its text needs only the button's margins.
            const int need =
                qobject_cast<const QPushButton *>(w)
                    ? button->fontMetrics().horizontalAdvance(QString(text).remove(u'&')) +
                          2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w)
                    : button->sizeHint().width();
            if (need > button->width())
                report(w, text, QStringLiteral("cut"));
            if (button->styleSheet().isEmpty() && !qobject_cast<const QGroupBox *>(w))
                readable(w, text, button->palette().color(button->foregroundRole()),
                         qobject_cast<const QPushButton *>(w)
                             ? button->palette().color(QPalette::Button)
                             : colourBehind(button));
        } else if (const auto *frame = qobject_cast<const QGroupBox *>(w)) {
            if (!frame->title().isEmpty())
                readable(w, frame->title(), frame->palette().color(QPalette::WindowText),
                         colourBehind(frame));
        }
    }
    return found;
}

} // namespace kv::common::test
