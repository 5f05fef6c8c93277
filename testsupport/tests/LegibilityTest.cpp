// The legibility checker on hand-made widgets: what it finds and what it
// lets pass.
#include "Legibility.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using kv::test::CheckTexts;
using kv::test::CheckWindow;
using kv::test::ContrastRatio;
using kv::test::LegibilityFinding;

namespace
{

// Every probe label has the same object name, so each finding can be traced back to the label that
// caused it.
QLabel *label(QWidget *parent, const QString &text, const QRect &geometry)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("probe"));
    l->setGeometry(geometry);
    return l;
}

// Auto-fill makes the widget paint its own Window colour. Without it the parent's background shows
// through, which one of the cases relies on.
void colour(QWidget *w, const QColor &text, const QColor &back)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Window, back);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QFont points(double size, bool bold = false)
{
    QFont f;
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

// One scenario: `build` adds children to the test window, and `expected` lists the finding kinds
// CheckTexts must return, in order.
struct Case
{
    const char *name;
    std::function<void(QWidget *)> build;
    QList<LegibilityFinding::Kind> expected;
};

} // namespace

TEST(Legibility, ContrastFollowsRelativeLuminance)
{
    // These contrast values sit on both sides of 4.5:1. Grey 0x77 on white gives about 4.48 and
    // fails; 0x76 gives about 4.54 and passes.
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56)), 1.0);
    EXPECT_NEAR(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(ContrastRatio(Qt::white, QColor(0x76, 0x76, 0x76)), 4.54, 0.01);
    // These checks fix the large-text rule: 18 pt regular and 14 pt bold need only 3:1, while 12
    // pt and 14 pt regular need 4.5:1.
    EXPECT_DOUBLE_EQ(kv::test::RequiredContrast(points(12)), 4.5);
    EXPECT_DOUBLE_EQ(kv::test::RequiredContrast(points(18)), 3.0);
    EXPECT_DOUBLE_EQ(kv::test::RequiredContrast(points(14, true)), 3.0);
    EXPECT_DOUBLE_EQ(kv::test::RequiredContrast(points(14)), 4.5);
}

TEST(Legibility, FindsCutAndFaintTextsOnly)
{
    const QString sentence = QStringLiteral("Several words that need more than one line here");
    // The cases come in pairs where one setting decides the outcome: the same long caption is cut,
    // then hidden or scrolled away; the same grey is passed in large text and failed in small
    // text.
    const QList<Case> cases = {
        {"fitting label", [](QWidget *p) { label(p, "OK", {10, 10, 100, 30}); }, {}},
        {"cut label",
         [](QWidget *p) { label(p, "A rather long caption", {10, 10, 40, 30}); },
         {LegibilityFinding::Cut}},
        {"label clipped by its parent",
         [](QWidget *p) { label(p, "Caption", {370, 10, 200, 30}); },
         {LegibilityFinding::Cut}},
        {"low contrast",
         [](QWidget *p) { colour(label(p, "Faint", {10, 10, 100, 30}), 0x999999, Qt::white); },
         {LegibilityFinding::Contrast}},
        {"low contrast over the parent's background",
         [](QWidget *p) {
             // The label gets no auto-fill, so its 0x404040 text is measured against the parent's
             // 0x202020 background, not against white.
             colour(p, Qt::black, 0x202020);
             QPalette pal;
             pal.setColor(QPalette::WindowText, 0x404040);
             label(p, "Dark", {10, 10, 100, 30})->setPalette(pal);
         },
         {LegibilityFinding::Contrast}},
        {"3:1 in large text",
         [](QWidget *p) {
             QLabel *l = label(p, "Big", {10, 10, 200, 60});
             l->setFont(points(18));
             colour(l, 0x949494, Qt::white);
         },
         {}},
        {"3:1 in small text",
         [](QWidget *p) { colour(label(p, "Small", {10, 10, 200, 60}), 0x949494, Qt::white); },
         {LegibilityFinding::Contrast}},
        {"disabled text",
         [](QWidget *p) {
             QLabel *l = label(p, "Off", {10, 10, 100, 30});
             colour(l, 0xC0C0C0, Qt::white);
             // 0xC0C0C0 on white would fail as enabled text; disabled text is expected to be
             // exempt.
             l->setEnabled(false);
         },
         {}},
        {"wrapped label with room",
         [sentence](QWidget *p) { label(p, sentence, {10, 10, 120, 150})->setWordWrap(true); },
         {}},
        {"wrapped label too low",
         [sentence](QWidget *p) { label(p, sentence, {10, 10, 120, 20})->setWordWrap(true); },
         {LegibilityFinding::Cut}},
        {"hidden label",
         [](QWidget *p) { label(p, "A rather long caption", {10, 10, 40, 30})->hide(); },
         {}},
        {"label scrolled out of view",
         [](QWidget *p) {
             // This label alone would be cut, as in the "cut label" case. It sits at y 500 in
             // content that the 100-px area never scrolls to, so no finding is expected.
             auto *area = new QScrollArea(p);
             area->setGeometry(0, 0, 200, 100);
             auto *content = new QWidget;
             content->resize(180, 600);
             label(content, "A rather long caption", {10, 500, 40, 30});
             area->setWidget(content);
         },
         {}},
        {"cut button",
         [](QWidget *p) {
             // The ampersand marks a mnemonic. The checker is expected to report a cut at 50 px
             // wide.
             auto *b = new QPushButton(QStringLiteral("&Update Channels"), p);
             b->setGeometry(10, 10, 50, 30);
         },
         {LegibilityFinding::Cut}},
        {"line edit with a long current text",
         [](QWidget *p) {
             auto *e = new QLineEdit(QStringLiteral("192.168.100.200"), p);
             e->setGeometry(10, 10, 40, 24);
         },
         {LegibilityFinding::Cut}},
        {"combo box current text",
         [](QWidget *p) {
             auto *c = new QComboBox(p);
             c->addItem(QStringLiteral("N-Analog  5 with a long name"));
             c->setGeometry(10, 10, 80, 24);
         },
         {LegibilityFinding::Cut}},
        {"narrow table column and header",
         [](QWidget *p) {
             // The two Cut findings are expected from the 40-px first column, whose header and
             // cell are both wider. The 60-px second column easily holds "V" and "1".
             auto *t = new QTableWidget(1, 2, p);
             t->setGeometry(0, 0, 380, 200);
             t->setHorizontalHeaderLabels({QStringLiteral("Description of it"), "V"});
             t->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Integral gain of the loop")));
             t->setItem(0, 1, new QTableWidgetItem(QStringLiteral("1")));
             t->setWordWrap(false);
             t->setColumnWidth(0, 40);
             t->setColumnWidth(1, 60);
         },
         {LegibilityFinding::Cut, LegibilityFinding::Cut}},
        {"wrapped table cell",
         [](QWidget *p) {
             // Word wrap is left at the table's default here, and the 80-px row gives the wrapped
             // cell room, so nothing is reported.
             auto *t = new QTableWidget(1, 1, p);
             t->setGeometry(0, 0, 380, 200);
             t->setHorizontalHeaderLabels({"Description"});
             t->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Integral gain of the loop")));
             t->setColumnWidth(0, 100);
             t->setRowHeight(0, 80);
         },
         {}},
        {"read-only text box scrolled sideways",
         [](QWidget *p) {
             // With wrapping off, the 80-px box cannot show the whole line, so the read-only text
             // counts as cut.
             auto *box = new QPlainTextEdit(QStringLiteral("Kx\tConstant x (defined elsewhere)"), p);
             box->setReadOnly(true);
             box->setLineWrapMode(QPlainTextEdit::NoWrap);
             box->setGeometry(10, 10, 80, 60);
         },
         {LegibilityFinding::Cut}},
        {"pale table cell",
         [](QWidget *p) {
             auto *t = new QTableWidget(1, 1, p);
             t->setGeometry(0, 0, 380, 200);
             t->setHorizontalHeaderLabels({"V"});
             auto *item = new QTableWidgetItem(QStringLiteral("1"));
             item->setForeground(QColor(0xB0, 0xB0, 0xB0));
             t->setItem(0, 0, item);
         },
         {LegibilityFinding::Contrast}},
    };
    // Each case gets a fresh 400x300 window that is destroyed before the next one. On a mismatch,
    // every finding's description is printed with the case name.
    for (const Case &c : cases) {
        QWidget window;
        window.setGeometry(0, 0, 400, 300);
        c.build(&window);
        window.show();
        const QList<LegibilityFinding> found = CheckTexts(&window);
        QList<LegibilityFinding::Kind> kinds;
        QString text;
        for (const LegibilityFinding &f : found) {
            kinds << f.kind;
            text += f.describe() + "\n";
        }
        EXPECT_EQ(kinds, c.expected) << c.name << "\n" << text.toStdString();
    }
}

TEST(Legibility, WindowSmallerThanItsLayoutOrOffItsOwner)
{
    QWidget owner;
    owner.setGeometry(300, 200, 600, 400);
    owner.show();
    QDialog dialog(&owner);
    auto *layout = new QVBoxLayout(&dialog);
    for (int i = 0; i < 6; ++i)
        layout->addWidget(new QPushButton(QStringLiteral("Button %1").arg(i)));
    // A fixed 60x40 size cannot hold six stacked buttons, so the checker must report that the
    // content needs more room.
    dialog.setFixedSize(60, 40);
    dialog.show();
    // The second rectangle is a 20-px strip along the owner's top edge. The third is the owner's
    // frame, which the dialog is judged against for centring.
    const kv::test::PlacementRule rule{QRect(0, 0, 1366, 768), QRect(300, 200, 600, 20),
                                       owner.frameGeometry()};
    QStringList details;
    for (const LegibilityFinding &f : CheckWindow(&dialog, rule))
        details << f.describe();
    EXPECT_TRUE(details.join("\n").contains("its content needs")) << details.join("\n").toStdString();

    // setFixedSize set both the minimum and the maximum, so both are lifted before the dialog is
    // resized to its size hint.
    dialog.setMinimumSize(0, 0);
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog.resize(dialog.minimumSizeHint());
    const QRect frame = dialog.frameGeometry();
    // Centres the frame, not the client area, over the owner's frame. Adding the offset between
    // pos() and the frame's top-left turns the wanted frame position into the position move()
    // expects.
    dialog.move(owner.frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2) +
                (dialog.pos() - frame.topLeft()));
    for (const LegibilityFinding &f : CheckWindow(&dialog, rule))
        ADD_FAILURE() << f.describe().toStdString();

    // At 0,0 the dialog is far from the owner and above the strip at y 200. It should be reported
    // as not centred, but not as covering the menu bar.
    dialog.move(0, 0);
    details.clear();
    for (const LegibilityFinding &f : CheckWindow(&dialog, rule))
        details << f.describe();
    EXPECT_TRUE(details.join("\n").contains("centred over"));
    EXPECT_FALSE(details.join("\n").contains("menu bar"));
    // At the owner's top-left the dialog overlaps the strip at 300,200, so this time the menu bar
    // finding is expected.
    dialog.move(owner.pos());
    details.clear();
    for (const LegibilityFinding &f : CheckWindow(&dialog, rule))
        details << f.describe();
    EXPECT_TRUE(details.join("\n").contains("covers the menu bar"));
}
