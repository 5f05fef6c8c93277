/*
 * Checks a window's texts and placement and returns findings instead of failing. CheckTexts walks
 * visible, unclipped widgets depth first, and Checker::inspect sends each to a handler by type.
 * Each handler takes the text's area from the style's own geometry, measures the text, and calls
 * cut and contrast, which append a LegibilityFinding when the text does not fit or its colours
 * fall below the threshold. Backgrounds come from the widget itself or from the nearest ancestor
 * that fills. CheckWindow compares a window with its size hint, its screen, the menu bar and a
 * centred position.
 */
#include "Legibility.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace kv::test
{
namespace
{

// The style options Qt fills for its own painting; their fillers are
// protected, a member pointer through a subclass reaches them.
struct ButtonAccess : QPushButton
{
    // Only the static fill is ever called, with a plain QPushButton; no ButtonAccess object is
    // made. The structs below all follow this pattern.
    static void fill(const QPushButton *b, QStyleOptionButton *o)
    {
        (b->*(&ButtonAccess::initStyleOption))(o);
    }
};
struct CheckAccess : QCheckBox
{
    static void fill(const QCheckBox *b, QStyleOptionButton *o)
    {
        (b->*(&CheckAccess::initStyleOption))(o);
    }
};
struct RadioAccess : QRadioButton
{
    static void fill(const QRadioButton *b, QStyleOptionButton *o)
    {
        (b->*(&RadioAccess::initStyleOption))(o);
    }
};
struct ToolAccess : QToolButton
{
    static void fill(const QToolButton *b, QStyleOptionToolButton *o)
    {
        (b->*(&ToolAccess::initStyleOption))(o);
    }
};
struct GroupAccess : QGroupBox
{
    static void fill(const QGroupBox *b, QStyleOptionGroupBox *o)
    {
        (b->*(&GroupAccess::initStyleOption))(o);
    }
};
struct ComboAccess : QComboBox
{
    static void fill(const QComboBox *b, QStyleOptionComboBox *o)
    {
        (b->*(&ComboAccess::initStyleOption))(o);
    }
};
struct LineAccess : QLineEdit
{
    static void fill(const QLineEdit *b, QStyleOptionFrame *o)
    {
        (b->*(&LineAccess::initStyleOption))(o);
    }
};
struct ViewAccess : QAbstractItemView
{
    static void fill(const QAbstractItemView *v, QStyleOptionViewItem *o)
    {
        (v->*(&ViewAccess::initViewItemOption))(o);
    }
};
struct HeaderAccess : QHeaderView
{
    // The width the header itself computes from the section's contents, used for unwrapped titles.
    static QSize need(const QHeaderView *h, int logical)
    {
        return (h->*(&HeaderAccess::sectionSizeFromContents))(logical);
    }
};

// Converts an 8-bit sRGB channel to linear light. Values up to 0.04045 (about 10 of 255) scale
// linearly and higher ones follow the 2.4 power curve, so 0 gives 0, 128 about 0.216, and 255
// gives 1.0.
double channel(int c)
{
    const double s = c / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

// A translucent colour as it shows over `back`.
QColor over(const QColor &front, const QColor &back)
{
    // Per-channel alpha blend, rounded, and the result is opaque. For example, black at alphaF 0.5
    // over white gives lround(127.5) = 128 in each channel.
    const double a = front.alphaF();
    const auto mix = [a](int f, int b) { return int(std::lround(f * a + b * (1 - a))); };
    return QColor(mix(front.red(), back.red()), mix(front.green(), back.green()),
                  mix(front.blue(), back.blue()));
}

QString nameOf(const QWidget *w)
{
    // Prefers the widget's own object name unless it is empty or starts with qt_. Otherwise it
    // uses the class name plus the nearest suitably named ancestor, such as "QLabel in
    // settingsPage".
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
        return w->objectName();
    QString name = QString::fromLatin1(w->metaObject()->className());
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            return name + QStringLiteral(" in ") + p->objectName();
    return name;
}

QString plain(QString text)
{
    // Keeps escaped ampersands while dropping mnemonic ones: "&&" is parked as \x01 so that
    // removing every '&' spares it. "Save && &Quit" becomes "Save & Quit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// The part of a widget (its own coordinates) that its ancestors leave
// visible.
QRect unclipped(const QWidget *w)
{
    QRect r = w->rect();
    QPoint offset(0, 0);
    // Builds the widget's offset inside each ancestor and intersects with that ancestor's rect in
    // the widget's coordinates, stopping at the window. A 100-wide child at x=50 in a 120-wide
    // parent keeps x 0..69.
    for (const QWidget *p = w; !p->isWindow() && p->parentWidget(); p = p->parentWidget()) {
        offset += p->pos();
        r = r.intersected(p->parentWidget()->rect().translated(-offset));
    }
    return r;
}

// The program's own widgets that paint their face themselves, in colours
// no palette tells.
bool paintsItself(const QWidget *w)
{
    // Matched by class name, so subclasses count too. A listed widget that fills its background
    // falls back to the palette checks.
    return !w->autoFillBackground() &&
           (w->inherits("kv::gauges::GaugeBase") || w->inherits("kv::chart::KVView38"));
}

// Whether a widget paints the area behind its children: filled windows and
// widgets, style sheet backgrounds and tab widget panes.
bool fills(const QWidget *w)
{
    // No background role means not filling, whatever the other flags say.
    if (w->backgroundRole() == QPalette::NoRole)
        return false;
    return w->autoFillBackground() || w->isWindow() ||
           qobject_cast<const QTabWidget *>(w) ||
           (w->testAttribute(Qt::WA_StyledBackground) && !w->styleSheet().isEmpty());
}

// The colour painted behind a widget that does not fill itself; invalid
// over a widget that paints itself.
QColor backgroundBehind(const QWidget *w)
{
    // The first self-painting ancestor stops the climb with an invalid colour, which makes
    // contrast skip the text. The first filling ancestor gives its background-role colour. With
    // neither, the widget's own Window colour stands.
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (paintsItself(p))
            return {};
        if (!fills(p))
            continue;
        // The Fusion style paints a tab widget's pane in a lighter button colour.
        if (qobject_cast<const QTabWidget *>(p))
            return p->palette().color(QPalette::Active, QPalette::Button).lighter(104);
        return p->palette().color(QPalette::Active, p->backgroundRole());
    }
    return w->palette().color(QPalette::Active, QPalette::Window);
}

QColor ownBackground(const QWidget *w, QPalette::ColorRole role)
{
    return w->palette().color(QPalette::Active, role);
}

class Checker
{
public:
    QList<LegibilityFinding> findings;

    void walk(QWidget *w)
    {
        // A hidden or fully clipped widget is skipped with its whole subtree. Child windows are
        // not entered.
        if (!w->isVisible() || unclipped(w).isEmpty())
            return;
        inspect(w);
        for (QObject *child : w->children())
            if (auto *cw = qobject_cast<QWidget *>(child); cw && !cw->isWindow())
                walk(cw);
    }

private:
    void cut(const QWidget *w, const QString &text, int needed, int available,
             const QString &detail)
    {
        // Equal sizes pass; only a shortfall is recorded.
        if (needed <= available)
            return;
        LegibilityFinding f;
        f.kind = LegibilityFinding::Cut;
        f.widget = nameOf(w);
        f.text = text;
        f.needed = needed;
        f.available = available;
        f.detail = detail;
        findings << f;
    }

    void contrast(const QWidget *w, const QString &text, const QFont &font, const QColor &front,
                  const QColor &back)
    {
        // Disabled widgets, blank text and an invalid background (over a self-painting widget) are
        // not judged.
        if (!w->isEnabled() || text.trimmed().isEmpty() || !back.isValid())
            return;
        // The background is flattened over white first, then the text over that, so translucent
        // colours are compared as they show. The 1e-9 tolerance lets a ratio that meets the
        // minimum exactly pass despite rounding.
        const QColor solidBack = over(back, Qt::white);
        const double ratio = ContrastRatio(over(front, solidBack), solidBack);
        const double minimum = RequiredContrast(font);
        if (ratio + 1e-9 >= minimum)
            return;
        LegibilityFinding f;
        f.kind = LegibilityFinding::Contrast;
        f.widget = nameOf(w);
        f.text = text;
        f.ratio = ratio;
        f.minimum = minimum;
        f.detail = front.name() + QStringLiteral(" on ") + solidBack.name();
        findings << f;
    }

    // Width and height a text needs in `font`, wrapped at `wrapWidth` (0: not).
    static QSize textSize(const QFontMetrics &fm, const QString &text, int wrapWidth)
    {
        // The 100000 bounds stand for unlimited room. The height is at least one line, so empty
        // text still needs a line.
        const int flags = Qt::AlignLeft | Qt::AlignTop | (wrapWidth > 0 ? Qt::TextWordWrap : 0);
        const QRect bounds(0, 0, wrapWidth > 0 ? wrapWidth : 100000, 100000);
        const QRect r = fm.boundingRect(bounds, flags, text);
        return QSize(r.width(), std::max(r.height(), fm.height()));
    }

    // The part of `area` (widget coordinates) the operator sees.
    static QRect seen(const QWidget *w, const QRect &area)
    {
        return area.intersected(unclipped(w));
    }

    void fitIn(const QWidget *w, const QString &text, const QSize &need, const QRect &area)
    {
        // Width and height are compared with the visible part of the area only, and each can add
        // its own finding.
        const QRect shown = seen(w, area);
        cut(w, text, need.width(), shown.width(), QStringLiteral("width"));
        cut(w, text, need.height(), shown.height(), QStringLiteral("height"));
    }

    void label(QLabel *l)
    {
        const QString text = l->text();
        if (text.isEmpty())
            return;
        const int m = l->margin();
        // The contents rect less the margin on every side, then less the indent on the side the
        // text is aligned to. visualAlignment mirrors left and right for right-to-left layouts.
        QRect area = l->contentsRect().adjusted(m, m, -m, -m);
        if (l->indent() > 0) {
            const Qt::Alignment a = QStyle::visualAlignment(l->layoutDirection(), l->alignment());
            if (a & Qt::AlignLeft)
                area.setLeft(area.left() + l->indent());
            else if (a & Qt::AlignRight)
                area.setRight(area.right() - l->indent());
        }
        const bool rich = l->textFormat() == Qt::RichText ||
                          (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        QSize need;
        QString shown = text;
        // Rich text is measured as laid out by a QTextDocument in the label's font, at the area's
        // width when the label wraps, and is reported as plain text.
        if (rich) {
            QTextDocument doc;
            doc.setDocumentMargin(0);
            doc.setDefaultFont(l->font());
            doc.setHtml(text);
            shown = doc.toPlainText();
            if (l->wordWrap())
                doc.setTextWidth(area.width());
            need = QSize(int(std::ceil(doc.idealWidth())), int(std::ceil(doc.size().height())));
        } else {
            // Only labels with a buddy have mnemonics stripped; others show their ampersands as
            // typed.
            if (l->buddy())
                shown = plain(text);
            need = textSize(l->fontMetrics(), shown, l->wordWrap() ? area.width() : 0);
        }
        fitIn(l, shown, need, area);
        // A label that fills itself shows its own background role; otherwise the colour behind it
        // counts.
        const QColor back =
            fills(l) ? ownBackground(l, l->backgroundRole()) : backgroundBehind(l);
        contrast(l, shown, l->font(), l->palette().color(QPalette::Active, l->foregroundRole()),
                 back);
    }

    void pushButton(QPushButton *b)
    {
        const QString text = plain(b->text());
        if (text.isEmpty())
            return;
        QStyleOptionButton opt;
        ButtonAccess::fill(b, &opt);
        // The style's contents rect for the button, less the icon width and 4 px of spacing when
        // an icon is set. A flat button shows what lies behind it, and any other button shows its
        // Button colour.
        QRect area = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        if (!b->icon().isNull())
            area.setLeft(area.left() + b->iconSize().width() + 4);
        fitIn(b, text, textSize(b->fontMetrics(), text, 0), area);
        const QColor back = b->isFlat() ? backgroundBehind(b) : ownBackground(b, QPalette::Button);
        contrast(b, text, b->font(), b->palette().color(QPalette::Active, QPalette::ButtonText),
                 back);
    }

    void indicatorButton(QAbstractButton *b, QStyle::SubElement contents,
                         const QStyleOptionButton &opt)
    {
        const QString text = plain(b->text());
        if (text.isEmpty())
            return;
        // The contents sub-element leaves out the check or radio indicator. The background is the
        // button's own only when it fills itself.
        QRect area = b->style()->subElementRect(contents, &opt, b);
        if (!b->icon().isNull())
            area.setLeft(area.left() + b->iconSize().width() + 4);
        fitIn(b, text, textSize(b->fontMetrics(), text, 0), area);
        const QColor back = b->autoFillBackground() ? ownBackground(b, b->backgroundRole())
                                                    : backgroundBehind(b);
        contrast(b, text, b->font(), b->palette().color(QPalette::Active, b->foregroundRole()),
                 back);
    }

    void toolButton(QToolButton *b)
    {
        const QString text = plain(b->text());
        if (text.isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        QStyleOptionToolButton opt;
        ToolAccess::fill(b, &opt);
        // The filled option can name a different button style than the button reports, so
        // icon-only is checked on both before measuring.
        if (opt.toolButtonStyle == Qt::ToolButtonIconOnly)
            return;
        QStyle *s = b->style();
        const int fw = s->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
        // The tool button sub-control less the frame width on each side. Text beside the icon
        // loses the icon width plus 4 px on the left; text under it loses the icon height plus 3
        // px on top.
        QRect area = s->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButton, b)
                         .adjusted(fw, fw, -fw, -fw);
        if (!opt.icon.isNull()) {
            if (opt.toolButtonStyle == Qt::ToolButtonTextBesideIcon)
                area.setLeft(area.left() + opt.iconSize.width() + 4);
            else if (opt.toolButtonStyle == Qt::ToolButtonTextUnderIcon)
                area.setTop(area.top() + opt.iconSize.height() + 3);
        }
        fitIn(b, text, textSize(b->fontMetrics(), text, 0), area);
        // Auto-raised buttons show their parent's colour behind them; others show their Button
        // colour.
        const QColor back = b->autoRaise() ? backgroundBehind(b) : ownBackground(b, QPalette::Button);
        contrast(b, text, b->font(), b->palette().color(QPalette::Active, QPalette::ButtonText),
                 back);
    }

    void groupBox(QGroupBox *g)
    {
        const QString text = plain(g->title());
        if (text.isEmpty())
            return;
        QStyleOptionGroupBox opt;
        GroupAccess::fill(g, &opt);
        QStyle *s = g->style();
        const QRect label = s->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        // Only the width is checked: the title starts at the label's left edge and must end 2 px
        // before the visible right edge. With the label at x=8, a 120 px title and a visible right
        // edge at 99, it needs 128 px and has 98.
        const int need = g->fontMetrics().horizontalAdvance(text);
        cut(g, text, label.left() + need, seen(g, g->rect()).right() + 1 - 2, QStringLiteral("width"));
        contrast(g, text, g->font(), g->palette().color(QPalette::Active, QPalette::WindowText),
                 g->autoFillBackground() ? ownBackground(g, g->backgroundRole())
                                         : backgroundBehind(g));
    }

    void lineEdit(QLineEdit *e)
    {
        const QString text = e->displayText();
        if (text.isEmpty())
            return;
        QStyleOptionFrame opt;
        LineAccess::fill(e, &opt);
        // The style's contents rect less the text margins and 2 px on each side.
        const QRect area = e->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &opt, e)
                               .marginsRemoved(e->textMargins())
                               .adjusted(2, 0, -2, 0);
        QSize need = textSize(e->fontMetrics(), text, 0);
        need.rwidth() += 1; // the cursor
        QWidget *owner = e;
        // Findings go on an enclosing spin box or combo box, so they name the control the operator
        // sees.
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
            owner = spin;
        else if (auto *combo = qobject_cast<QComboBox *>(e->parentWidget()))
            owner = combo;
        const QRect shown = seen(e, area);
        cut(owner, text, need.width(), shown.width(), QStringLiteral("width"));
        // Height needs ascent plus descent, checked against the visible height plus one pixel.
        cut(owner, text, e->fontMetrics().ascent() + e->fontMetrics().descent(), shown.height() + 1,
            QStringLiteral("height"));
        contrast(owner, text, e->font(), e->palette().color(QPalette::Active, QPalette::Text),
                 ownBackground(e, QPalette::Base));
    }

    void comboBox(QComboBox *c)
    {
        if (c->isEditable())
            return; // its line edit shows the text
        const QString text = c->currentText();
        if (text.isEmpty())
            return;
        QStyleOptionComboBox opt;
        ComboAccess::fill(c, &opt);
        // The edit field sub-control, less the icon width and 4 px when the current item has an
        // icon. The text is judged in ButtonText on Button.
        QRect area = c->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                QStyle::SC_ComboBoxEditField, c);
        if (!opt.currentIcon.isNull())
            area.setLeft(area.left() + opt.iconSize.width() + 4);
        fitIn(c, text, textSize(c->fontMetrics(), text, 0), area);
        contrast(c, text, c->font(), c->palette().color(QPalette::Active, QPalette::ButtonText),
                 ownBackground(c, QPalette::Button));
    }

    void header(QHeaderView *h)
    {
        QAbstractItemModel *model = h->model();
        if (!model)
            return;
        const QStyle *s = h->style();
        const int margin = s->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        const QRect view = h->viewport()->rect().intersected(unclipped(h->viewport()));
        const bool across = h->orientation() == Qt::Horizontal;
        // Hidden and zero-size sections are skipped, as are sections outside the visible viewport.
        // Each section spans the whole viewport across the header's other direction.
        for (int logical = 0; logical < h->count(); ++logical) {
            if (h->isSectionHidden(logical) || h->sectionSize(logical) <= 0)
                continue;
            const int pos = h->sectionViewportPosition(logical);
            const int size = h->sectionSize(logical);
            const QRect section = across ? QRect(pos, 0, size, view.height())
                                         : QRect(0, pos, view.width(), size);
            if (!section.intersects(view))
                continue;
            const QString text = model->headerData(logical, h->orientation()).toString();
            if (text.isEmpty())
                continue;
            QFont font = h->font();
            if (const QVariant f = model->headerData(logical, h->orientation(), Qt::FontRole);
                f.canConvert<QFont>())
                font = f.value<QFont>();
            // Model fonts and alignments override the header's own per section.
            const QFontMetrics fm(font);
            Qt::Alignment align = h->defaultAlignment();
            if (const QVariant a = model->headerData(logical, h->orientation(),
                                                     Qt::TextAlignmentRole);
                a.isValid())
                align = Qt::Alignment(a.toInt());
            // The section number tells apart sections with equal titles.
            const QString label = QStringLiteral("%1 [section %2]").arg(text).arg(logical);
            // A wrapped title is measured at the section width less a margin on each side, and may
            // also run out of height. An unwrapped title is measured as the header sizes the
            // section.
            if (align & Qt::TextWordWrap) {
                const QSize need = textSize(fm, text, section.width() - 2 * margin);
                cut(h, label, need.width(), section.width() - 2 * margin, QStringLiteral("width"));
                cut(h, label, need.height(), section.height(), QStringLiteral("height"));
            } else {
                const int need = HeaderAccess::need(h, logical).width();
                cut(h, label, need, section.width(), QStringLiteral("width"));
            }
            // The palette's ButtonText on Button, unless the model gives a foreground or a
            // background with a real brush; a NoBrush background keeps the palette colour.
            QColor front = h->palette().color(QPalette::Active, QPalette::ButtonText);
            QColor back = h->palette().color(QPalette::Active, QPalette::Button);
            if (const QVariant v = model->headerData(logical, h->orientation(),
                                                     Qt::ForegroundRole);
                v.canConvert<QBrush>())
                front = v.value<QBrush>().color();
            if (const QVariant v = model->headerData(logical, h->orientation(),
                                                     Qt::BackgroundRole);
                v.canConvert<QBrush>() && v.value<QBrush>().style() != Qt::NoBrush)
                back = v.value<QBrush>().color();
            contrast(h, label, font, front, back);
        }
    }

    void cells(QAbstractItemView *v)
    {
        QAbstractItemModel *model = v->model();
        if (!model || qobject_cast<QHeaderView *>(v))
            return;
        const QRect view = v->viewport()->rect().intersected(unclipped(v->viewport()));
        // Single-column list views get room up to the viewport's right edge.
        const bool list = !qobject_cast<QHeaderView *>(v) && model->columnCount(v->rootIndex()) == 1 &&
                          v->inherits("QListView");
        QStyleOptionViewItem base;
        ViewAccess::fill(v, &base);
        const bool wrap = base.features & QStyleOptionViewItem::WrapText;
        // Only the rows and columns directly under the root index are visited; children of tree
        // items are not.
        const int rows = model->rowCount(v->rootIndex());
        const int columns = model->columnCount(v->rootIndex());
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const QModelIndex index = model->index(r, c, v->rootIndex());
                QRect rect = v->visualRect(index);
                if (!rect.isValid() || !rect.intersects(view))
                    continue;
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                if (list)
                    rect.setRight(view.right());
                QStyleOptionViewItem opt = base;
                opt.rect = rect;
                // The delegate's size hint, given the style options of the view with the cell's
                // rect.
                const QSize need = v->itemDelegateForIndex(index)->sizeHint(opt, index);
                const QString label = QStringLiteral("%1 [row %2, column %3]").arg(text).arg(r).arg(c);
                // Cells in a view that elides are reported as "elided", since their cut text shows
                // with an ellipsis.
                const QString how = v->textElideMode() == Qt::ElideNone ? QStringLiteral("width")
                                                                        : QStringLiteral("elided");
                // Wrapped, a word longer than the column still needs its width.
                cut(v, label, need.width(), rect.width(), how);
                if (wrap)
                    cut(v, label, need.height(), rect.height(), QStringLiteral("height"));
                // Selected cells use the highlight colours and ignore a model background, though a
                // model foreground still applies. Odd rows take AlternateBase when the view
                // alternates row colours and the base option does not already set Alternate.
                const bool selected = v->selectionModel() && v->selectionModel()->isSelected(index);
                const QPalette &pal = v->palette();
                QColor front = pal.color(QPalette::Active, selected ? QPalette::HighlightedText
                                                                    : QPalette::Text);
                QColor back = pal.color(QPalette::Active, selected ? QPalette::Highlight
                                                                   : QPalette::Base);
                if (!selected && (base.features & QStyleOptionViewItem::Alternate) == 0 &&
                    v->alternatingRowColors() && r % 2 == 1)
                    back = pal.color(QPalette::Active, QPalette::AlternateBase);
                if (const QVariant f = index.data(Qt::ForegroundRole);
                    f.canConvert<QBrush>() && f.value<QBrush>().style() != Qt::NoBrush)
                    front = f.value<QBrush>().color();
                if (const QVariant b = index.data(Qt::BackgroundRole);
                    !selected && b.canConvert<QBrush>() && b.value<QBrush>().style() != Qt::NoBrush)
                    back = b.value<QBrush>().color();
                QFont font = v->font();
                if (const QVariant f = index.data(Qt::FontRole); f.canConvert<QFont>())
                    font = f.value<QFont>();
                contrast(v, label, font, front, back);
            }
    }

    // A read-only text box that the operator must scroll sideways.
    void textBox(QPlainTextEdit *e)
    {
        // Only read-only boxes with a visible horizontal scroll bar and a non-zero range are
        // judged. The needed width is the viewport plus the scroll range, and the first line
        // stands for the text.
        const QScrollBar *bar = e->horizontalScrollBar();
        if (!e->isReadOnly() || !bar->isVisible() || bar->maximum() <= 0)
            return;
        cut(e, e->toPlainText().section(u'\n', 0, 0), e->viewport()->width() + bar->maximum(),
            e->viewport()->width(), QStringLiteral("width"));
    }

    void inspect(QWidget *w)
    {
        // The first match wins, so QHeaderView must come before QAbstractItemView, which it
        // derives from.
        if (auto *l = qobject_cast<QLabel *>(w))
            label(l);
        else if (auto *b = qobject_cast<QPushButton *>(w))
            pushButton(b);
        else if (auto *c = qobject_cast<QCheckBox *>(w)) {
            QStyleOptionButton opt;
            CheckAccess::fill(c, &opt);
            indicatorButton(c, QStyle::SE_CheckBoxContents, opt);
        } else if (auto *r = qobject_cast<QRadioButton *>(w)) {
            QStyleOptionButton opt;
            RadioAccess::fill(r, &opt);
            indicatorButton(r, QStyle::SE_RadioButtonContents, opt);
        } else if (auto *t = qobject_cast<QToolButton *>(w))
            toolButton(t);
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            groupBox(g);
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            lineEdit(e);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            comboBox(c);
        else if (auto *h = qobject_cast<QHeaderView *>(w))
            header(h);
        else if (auto *v = qobject_cast<QAbstractItemView *>(w))
            cells(v);
        else if (auto *t = qobject_cast<QPlainTextEdit *>(w))
            textBox(t);
    }
};

void windowFinding(QList<LegibilityFinding> &out, const QWidget *w, const QString &detail)
{
    // Window findings carry only the widget's name and the detail.
    LegibilityFinding f;
    f.kind = LegibilityFinding::Window;
    f.widget = nameOf(w);
    f.detail = detail;
    out << f;
}

QString rectText(const QRect &r)
{
    // Width x height followed by signed offsets; a negative coordinate brings its own minus, as in
    // 200x100-5+30.
    return QStringLiteral("%1x%2%3%4%5%6")
        .arg(r.width())
        .arg(r.height())
        .arg(r.x() < 0 ? "" : "+")
        .arg(r.x())
        .arg(r.y() < 0 ? "" : "+")
        .arg(r.y());
}

// Every shown child of `w` lies inside `window` (scroll areas show part of
// their content on purpose).
void childrenInside(QList<LegibilityFinding> &out, const QWidget *window, const QWidget *w)
{
    // A child outside the window is reported and its subtree left unchecked. A child inside is
    // entered unless it is a scroll area.
    for (QObject *child : w->children()) {
        auto *cw = qobject_cast<QWidget *>(child);
        if (!cw || cw->isWindow() || !cw->isVisible())
            continue;
        // The child's top-left in window coordinates, with its own size.
        const QRect r(cw->mapTo(window, QPoint(0, 0)), cw->size());
        if (!window->rect().contains(r))
            windowFinding(out, cw,
                          QStringLiteral("lies outside its window: %1 in %2")
                              .arg(rectText(r), rectText(window->rect())));
        else if (!qobject_cast<const QAbstractScrollArea *>(cw))
            childrenInside(out, window, cw);
    }
}

} // namespace

QString LegibilityFinding::describe() const
{
    // Cut reads like okButton: "Apply" cut (width): needs 52 px, has 40. Contrast shows the ratio
    // with two decimals and the minimum with one. Window falls through to the name and detail
    // alone.
    switch (kind) {
    case Cut:
        return QStringLiteral("%1: \"%2\" cut (%3): needs %4 px, has %5")
            .arg(widget, text, detail)
            .arg(needed)
            .arg(available);
    case Contrast:
        return QStringLiteral("%1: \"%2\" contrast %3:1 below %4:1 (%5)")
            .arg(widget, text)
            .arg(ratio, 0, 'f', 2)
            .arg(minimum, 0, 'f', 1)
            .arg(detail);
    case Window:
        break;
    }
    return QStringLiteral("%1: %2").arg(widget, detail);
}

double RelativeLuminance(const QColor &colour)
{
    const QColor c = colour.toRgb();
    // Weighted sum of the linear channels: white gives 1.0 and black gives 0.
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // Symmetric in its arguments and ranges from 1 to 21. Black on white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double RequiredContrast(const QFont &font)
{
    double points = font.pointSizeF();
    // Pixel-sized fonts are converted at 96 px per inch. A 24 px font is 18 pt and counts as large
    // (3.0), while a 16 px bold font is 12 pt and needs 4.5. Large means at least 18 pt, or at
    // least 14 pt and bold.
    if (points <= 0)
        points = font.pixelSize() * 72.0 / 96.0;
    const bool large = points >= 18 || (points >= 14 && font.weight() >= QFont::Bold);
    return large ? 3.0 : 4.5;
}

QList<LegibilityFinding> CheckTexts(QWidget *root)
{
    Checker checker;
    checker.walk(root);
    // Findings come in walk order: each widget before its children.
    return checker.findings;
}

QList<LegibilityFinding> CheckWindow(QWidget *window, const PlacementRule &rule)
{
    QList<LegibilityFinding> out;
    const QSize need = window->minimumSizeHint();
    // An invalid size hint skips the size check.
    if (need.isValid() && (window->width() < need.width() || window->height() < need.height()))
        windowFinding(out, window,
                      QStringLiteral("is %1x%2, its content needs %3x%4")
                          .arg(window->width())
                          .arg(window->height())
                          .arg(need.width())
                          .arg(need.height()));
    childrenInside(out, window, window);
    // A maximised window's frame lies beyond the screen's edges.
    const QRect frame = window->isMaximized() ? window->geometry() : window->frameGeometry();
    if (!rule.screen.contains(frame))
        windowFinding(out, window,
                      QStringLiteral("frame %1 is not within the screen %2")
                          .arg(rectText(frame), rectText(rule.screen)));
    // Only the exact Popup window type is exempt from the menu bar check.
    const bool popup = (window->windowFlags() & Qt::WindowType_Mask) == Qt::Popup;
    // A maximised window covers the whole screen on purpose.
    if (!popup && !window->isMaximized() && !rule.menuBar.isEmpty() &&
        frame.intersects(rule.menuBar))
        windowFinding(out, window,
                      QStringLiteral("frame %1 covers the menu bar %2")
                          .arg(rectText(frame), rectText(rule.menuBar)));
    if (!rule.centreOver.isEmpty()) {
        QRect expected(QPoint(0, 0), frame.size());
        expected.moveCenter(rule.centreOver.center());
        const QRect &s = rule.screen;
        // The centred position is clamped onto the screen. The max keeps the range valid when the
        // frame is wider than the screen, so a 2000 px frame on a 1920 px screen at left 0 stands
        // at 0. Centring an 800 px frame over x=100 gives -300, clamped to 0.
        expected.moveLeft(std::clamp(expected.left(), s.left(),
                                     std::max(s.left(), s.right() + 1 - frame.width())));
        expected.moveTop(std::clamp(expected.top(), s.top(),
                                    std::max(s.top(), s.bottom() + 1 - frame.height())));
        // The frame is moved below the menu bar only if it still ends within the screen's bottom
        // there.
        if (expected.intersects(rule.menuBar) &&
            rule.menuBar.bottom() + 1 + frame.height() <= s.bottom() + 1)
            expected.moveTop(rule.menuBar.bottom() + 1);
        const QPoint off = frame.topLeft() - expected.topLeft();
        // Offsets up to 2 px either way pass.
        if (std::abs(off.x()) > 2 || std::abs(off.y()) > 2)
            windowFinding(out, window,
                          QStringLiteral("opens at %1, centred over %2 it stands at %3")
                              .arg(rectText(frame), rectText(rule.centreOver),
                                   rectText(expected)));
    }
    return out;
}

} // namespace kv::test
