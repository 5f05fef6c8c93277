/*
 * A dialog that edits the channels of one test. A combo lists the test's channels, the fields show
 * a channel's name, unit, decimals, maximum and formula, and buttons propose a new calculated
 * code, apply the fields or remove a channel. The dialog remembers its test by serial. Every
 * action selects that test again through selectOwnTest, and a CurrentTestBack guard points the
 * chart's data calls back at the current test when the action returns. Fields come from the test's
 * channel, else from the channel table row, else from new-channel defaults. Grid cells are read
 * and written through the table's hooks on row testsel() + 1.
 */
#include "frmAddChannel.h"

#include "ChannelKey.h"
#include "ChannelOverrides.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/ChartModel.h"
#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/TextContrast.h"
#include "mainapp/common/ToolWindowFocus.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/WindowPlacement.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace kv::channels
{

using namespace kv::chart;

namespace
{

// Test grid columns: the test's name and its unsaved mark.
constexpr int kNameColumn = 1, kModifiedColumn = 43;

// The help texts are tab-separated: a symbol, a tab, then its meaning. They are shown in read-only
// boxes.
const char *const kOperands = "Cx\tChannel x from the test (x=channel's key)\n"
                              "Kx\tConstant x (defined at Configuration Window)\n"
                              "123\tNumber";
const char *const kVariables = "I\tInertia of test being calculated\n"
                               "t\ttime lapse between samples (dt=20 ms)\n"
                               "T\tTime (total)\n"
                               "D\tRoller diameter of test being calculated\n"
                               "R\tRatio of test being calculated\n"
                               "W\tWeight\n"
                               "F\tTemperature Correction Factor";
const char *const kOperators = "+\tAddition\n-\tSubtraction\n*\tMultiplication\n/\tDivision\n"
                               "%\tModule (rest of division)\n"
                               "a\tAbsolute(x)\n"
                               "^ \tExponentiation (a power b)\n"
                               "d\tDerivate vs time dx / dt (dt=20 ms)\n"
                               "s\tSinus (x)\n"
                               "l\tLog (x)\n"
                               "i\tIntegral (x) * dt\n"
                               "(   )\tParenthesis to define the order of operations: \n"
                               "? :\tConditional operator, ex: (C0 > 1000) ? 50 : 30";

// Tab distance in pixels. It is used both for the boxes' tab stops and for lineWidth, so the
// measured width matches the drawn text.
constexpr int kTabStop = 50;

// An action of the window points the data calls at its own test; when it
// ends they address the current test again, which the chart draws.
class CurrentTestBack
{
public:
    explicit CurrentTestBack(KVView38 &chart) : chart_(chart) {}
    // Runs on every exit of an action, early returns included. It clamps TestSelCUR into
    // 0..count-1: with 3 tests, a current index of 5 selects 2. With no tests it selects nothing.
    ~CurrentTestBack()
    {
        const int count = chart_.testcount();
        if (count > 0)
            chart_.setTestsel(static_cast<i16>(std::clamp<int>(chart_.TestSelCUR(), 0, count - 1)));
    }
    CurrentTestBack(const CurrentTestBack &) = delete;
    CurrentTestBack &operator=(const CurrentTestBack &) = delete;

private:
    KVView38 &chart_;
};

// Width of a line whose tabs stop every kTabStop pixels.
int lineWidth(const QFontMetrics &fm, const QString &line)
{
    int x = 0;
    const QStringList parts = line.split(u'\t');
    for (int i = 0; i < parts.size(); ++i) {
        // Each tab moves x to the next multiple of kTabStop strictly past it: x = 30 goes to 50,
        // and x = 50 goes to 100.
        if (i > 0)
            x = (x / kTabStop + 1) * kTabStop;
        x += fm.horizontalAdvance(parts[i]);
    }
    return x;
}

QPlainTextEdit *helpBox(QWidget *parent, const char *name, const char *text)
{
    auto *box = new QPlainTextEdit(QString::fromUtf8(text), parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setTabStopDistance(kTabStop);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    // As wide as its longest line.
    int widest = 0;
    for (const QString &line : box->toPlainText().split(u'\n'))
        widest = std::max(widest, lineWidth(box->fontMetrics(), line));
    // Adds the frame and document margin on both sides, plus the vertical scroll bar's width, so
    // the longest line fits without horizontal scrolling even while the bar is shown.
    box->setMinimumWidth(widest + 2 * (box->frameWidth() + int(box->document()->documentMargin())) +
                         box->verticalScrollBar()->sizeHint().width());
    QPalette pal = box->palette();
    // The base takes the button colour, which greys the read-only boxes like txtTest.
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    box->setPalette(pal);
    return box;
}

} // namespace

frmAddChannel::frmAddChannel(kv::common::App &app, ChannelTable &table, QWidget *parent)
    : QDialog(parent), app_(app), table_(table)
{
    setObjectName("frmAddChannel");
    kv::common::TakeFocusWhenShown(this);
    setWindowTitle(text(393, "Add / Modify Channels"));
    const auto line = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        return edit;
    };
    txtTest = line("txtTest");
    txtTest->setReadOnly(true);
    QPalette grey = txtTest->palette();
    grey.setColor(QPalette::Base, grey.color(QPalette::Button));
    txtTest->setPalette(grey);
    cmbChannel = new QComboBox(this);
    cmbChannel->setObjectName("cmbChannel");
    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    const auto signColour = [](QPushButton *b, const QColor &colour) {
        // The sign's colour is adjusted by LegibleOn against the button's own background, so the
        // "+" and "-" stay readable.
        const QColor shown = kv::common::LegibleOn(colour, b->palette().color(QPalette::Button));
        b->setStyleSheet(QStringLiteral("color: %1; font-weight: bold").arg(shown.name()));
    };
    cmdNew = button("cmdNew", "+");
    signColour(cmdNew, QColor(0, 128, 0));
    cmdNew->setToolTip(text(392, "New calculated channel"));
    cmdRemove = button("cmdRemove", "-");
    signColour(cmdRemove, QColor(255, 0, 0));
    cmdRemove->setToolTip(text(394, "Remove Channel"));
    cmdAceptar = button("cmdAceptar", "&Apply");
    txtName = line("txtName");
    txtUnit = line("txtUnit");
    txtDecs = line("txtDecs");
    txtMaxV = line("txtMaxV");
    txtFormula = line("txtFormula");
    txtOperands = helpBox(this, "txtOperands", kOperands);
    txtVariables = helpBox(this, "txtVariables", kVariables);
    txtOperators = helpBox(this, "txtOperators", kOperators);

    auto *g = new QGridLayout(this);
    auto *testCaption = new QLabel(text(31, "Test"), this);
    testCaption->setBuddy(txtTest);
    g->addWidget(testCaption, 0, 0);
    g->addWidget(txtTest, 0, 1, 1, 3);
    g->addWidget(new QLabel(text(185, "Channel"), this), 1, 0);
    g->addWidget(cmbChannel, 1, 1);
    g->addWidget(cmdNew, 1, 2);
    g->addWidget(cmdRemove, 1, 3);
    g->addWidget(new QLabel(text(14, "Name"), this), 2, 0);
    g->addWidget(txtName, 2, 1, 1, 3);
    g->addWidget(new QLabel(text(105, "Units"), this), 3, 0);
    g->addWidget(txtUnit, 3, 1, 1, 3);
    g->addWidget(new QLabel(text(204, "Decimals"), this), 4, 0);
    g->addWidget(txtDecs, 4, 1, 1, 3);
    g->addWidget(new QLabel(text(269, "Max Value"), this), 5, 0);
    g->addWidget(txtMaxV, 5, 1, 1, 3);
    g->addWidget(new QLabel(text(482, "Formula"), this), 6, 0);
    g->addWidget(txtFormula, 6, 1, 1, 3);
    g->addWidget(cmdAceptar, 7, 3);
    g->addWidget(new QLabel(text(484, "Operands:"), this), 0, 4);
    g->addWidget(txtOperands, 1, 4, 2, 1);
    g->addWidget(new QLabel(text(485, "Predefined variables:"), this), 3, 4);
    g->addWidget(txtVariables, 4, 4, 4, 1);
    g->addWidget(new QLabel(text(486, "Operators:"), this), 0, 5);
    g->addWidget(txtOperators, 1, 5, 7, 1);
    kv::common::SetDesignSize(this, {1080, 380}, false);
    kv::common::PlaceOnFirstShow(this);

    connect(cmbChannel, &QComboBox::activated, this, &frmAddChannel::channelClicked);
    connect(cmdNew, &QPushButton::clicked, this, &frmAddChannel::newChannel);
    connect(cmdAceptar, &QPushButton::clicked, this, &frmAddChannel::apply);
    connect(cmdRemove, &QPushButton::clicked, this, &frmAddChannel::removeChannel);
    // Commas typed into the formula become dots, and the cursor is put back where it was.
    // textEdited fires only on user edits, so this setText does not trigger the handler again.
    connect(txtFormula, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (!t.contains(u','))
            return;
        const int at = txtFormula->cursorPosition();
        txtFormula->setText(QString(t).replace(u',', u'.'));
        txtFormula->setCursorPosition(at);
    });
}

bool frmAddChannel::showForTest()
{
    KVView38 &chart = *app_.chart;
    // There is no window for the grid test, or while no test is loaded.
    if (chart.TestSelCUR() == TEST_GRD || chart.testcount() == 0) {
        close();
        return false;
    }
    kv::common::TranslateForm(app_, this);
    // Selects the current test so that gridText and fillChannelList read it.
    chart.setTestsel(chart.TestSelCUR());
    const ChartTest *test = chart.model().loadedTest(chart.testsel());
    // The serial, not the index, identifies the test; selectOwnTest finds it again with
    // indexOfSerial. It is 0 when no loaded test matches.
    test_ = test ? test->serial : 0;
    txtTest->setText(gridText(kNameColumn));
    fillChannelList();
    show();
    return true;
}

bool frmAddChannel::selectOwnTest()
{
    KVView38 &chart = *app_.chart;
    const int test = chart.model().indexOfSerial(test_);
    // When the test is no longer loaded, the window warns and closes, and the caller's action
    // stops.
    if (test < 0) {
        app_.warning(QStringLiteral("%1 is no longer loaded: its channels cannot be changed.")
                         .arg(txtTest->text()));
        close();
        return false;
    }
    chart.setTestsel(static_cast<i16>(test));
    txtTest->setText(gridText(kNameColumn)); // renamed meanwhile
    return true;
}

QString frmAddChannel::gridText(int col) const
{
    return table_.hooks.GridText ? table_.hooks.GridText(app_.chart->testsel() + 1, col)
                                 : QString();
}

void frmAddChannel::setGridText(int col, const QString &text)
{
    if (table_.hooks.SetGridText)
        table_.hooks.SetGridText(app_.chart->testsel() + 1, col, text);
}

void frmAddChannel::fillChannelList()
{
    KVView38 &chart = *app_.chart;
    // loading_ makes channelClicked ignore the combo while it is refilled.
    loading_ = true;
    cmbChannel->clear();
    const int selected = chart.gch(chart.SelCh(), chkey).toInt();
    const int channels = chart.Test(TD_Channels).toInt();
    for (i16 i = 0; i < channels; ++i) {
        const int code = chart.Info(i, chkey).toInt();
        cmbChannel->addItem(channelItem(code, chart.Info(i, chname).toString()));
        // The entry whose code equals the selected channel's key becomes current and its fields
        // are shown. If no entry matches, the fields keep their earlier text.
        if (code == selected) {
            cmbChannel->setCurrentIndex(cmbChannel->count() - 1);
            showFields(code);
        }
    }
    loading_ = false;
}

void frmAddChannel::showFields(int code)
{
    KVView38 &chart = *app_.chart;
    const i16 idx = chart.FindCh(static_cast<i16>(code));
    const i16 row = chart.FindGch(static_cast<i16>(code));
    const auto item = [&](CHTYPE i) {
        // Order of sources: the test's channel, then the table row, then the NewChannelItem
        // defaults.
        return idx >= 0 ? chart.Info(idx, i) : row >= 0 ? chart.gch(row, i) : NewChannelItem(i);
    };
    txtName->setText(item(chname).toString());
    txtUnit->setText(item(chunit).toString());
    // Decimals and the maximum are numbers, shown through plainVariant.
    txtDecs->setText(kv::common::plainVariant(item(chdecs)));
    txtMaxV->setText(kv::common::plainVariant(item(chmaxv)));
    txtFormula->setText(item(chformula).toString());
}

void frmAddChannel::channelClicked()
{
    // Built before any return, so the current test is selected again even when the action is
    // refused.
    const CurrentTestBack back(*app_.chart);
    if (loading_ || !selectOwnTest())
        return;
    showFields(itemCode(cmbChannel->currentText()));
}

void frmAddChannel::newChannel()
{
    const CurrentTestBack back(*app_.chart);
    if (!selectOwnTest())
        return;
    // Looks at the window's test, which selectOwnTest has just selected. -1 means no free code is
    // left below 256.
    const int code = NextCalculatedCode(*app_.chart);
    if (code < 0) {
        app_.warning(QStringLiteral("The test has no free channel code left for a new channel."));
        return;
    }
    const i16 row = app_.chart->FindGch(static_cast<i16>(code));
    // The entry takes the table row's name when the table has the code, else the new-channel name.
    // Nothing is added to the test until Apply.
    cmbChannel->addItem(channelItem(
        code, (row >= 0 ? app_.chart->gch(row, chname) : NewChannelItem(chname)).toString()));
    // The new entry becomes current, so Apply and Remove act on its code.
    cmbChannel->setCurrentIndex(cmbChannel->count() - 1);
    channelClicked();
    showFields(code);
}

void frmAddChannel::apply()
{
    KVView38 &chart = *app_.chart;
    const CurrentTestBack back(chart);
    // -1 for an empty combo, which stops Apply before anything changes.
    const int code = itemCode(cmbChannel->currentText());
    if (code < 0 || !selectOwnTest())
        return;
    for (const QLineEdit *edit : {txtName, txtUnit, txtFormula}) {
        // "|" and line breaks would split the channel line ("C H|name|unit|…") and the stored
        // fields. Any of the three fields holding one stops Apply before the test changes.
        if (hasLineBreaker(edit->text())) {
            app_.warning(QStringLiteral("\"|\" and line breaks cannot be part of a channel's "
                                        "name, unit or formula."));
            return;
        }
    }
    const auto key = static_cast<i16>(code);
    // A code the test lacks is appended at position chart.count() and filled from its table row.
    // Its key is then added to the grid's channels column unless the column already holds it.
    if (chart.FindCh(key) < 0) {
        chart.AddCh(key, chart.count());
        table_.CopiarCanalTest(key);
        const QString list = gridText(kChannelsColumn);
        if (!list.contains(keyChar(code)))
            setGridText(kChannelsColumn, list + keyChar(code));
    }
    // Looked up again after the possible AddCh. If the channel is still missing, nothing is
    // written.
    const i16 idx = chart.FindCh(key);
    if (idx < 0)
        return;
    chart.setInfo(idx, chname, txtName->text());
    chart.setInfo(idx, chunit, txtUnit->text());
    // Text becomes a number in the item's type through itemNumber, which rounds half to even and
    // clamps. For example, decimals "2.5" give 2, and "-3" gives 0.
    chart.setInfo(idx, chdecs, itemNumber(chdecs, kv::common::readNumber(txtDecs->text())));
    chart.setInfo(idx, chmaxv, itemNumber(chmaxv, kv::common::readNumber(txtMaxV->text())));
    // A channel applied here always gets load factor 1 and is marked calculated.
    chart.setInfo(idx, chloadfactor, 1.0f);
    chart.setInfo(idx, chcalculated, 1);
    chart.setInfo(idx, chformula, txtFormula->text());
    ChannelInfo row;
    row.code = code;
    row.name = txtName->text();
    row.unit = txtUnit->text();
    // The maximum is read back after conversion, so the table row gets the same value the test
    // holds.
    row.maxv = chart.Info(idx, chmaxv).toFloat();
    row.loadfactor = 1.0f;
    // Adds a table row only for a code the table lacks. An existing row keeps its fields.
    table_.AppendTableRow(row);
    // Marks the window's test as unsaved in the grid.
    setGridText(kModifiedColumn, QStringLiteral("*"));
    if (table_.hooks.ActualizaTodo)
        table_.hooks.ActualizaTodo(true);
}

void frmAddChannel::removeChannel()
{
    KVView38 &chart = *app_.chart;
    const CurrentTestBack back(chart);
    if (!selectOwnTest())
        return;
    const int code = itemCode(cmbChannel->currentText());
    // -1 when there is no entry or the test lacks the code. RemoveTestChannel refuses that index
    // without asking.
    const i16 idx = code < 0 ? i16{-1} : chart.FindCh(static_cast<i16>(code));
    // The question's event loop lets frames select the live test: the
    // window's test is selected again after the answer.
    const auto askAndSelect = [this](const QString &question) {
        // An empty ask counts as No. Yes counts only when the window's test is still loaded.
        return ask && ask(question) && selectOwnTest();
    };
    // The test is selected again before the list is refilled, because fillChannelList reads the
    // selected test's channels.
    if (!table_.RemoveTestChannel(idx, txtTest->text(), askAndSelect) || !selectOwnTest())
        return;
    fillChannelList();
    // Takes the focus back after the question box.
    activateWindow();
}

void frmAddChannel::keyPressEvent(QKeyEvent *event)
{
    // The dialog's own key handling runs first; the language debug key is checked after it.
    QDialog::keyPressEvent(event);
    kv::common::LanguageDebugKey(app_, this, event->key(), event->modifiers());
}

} // namespace kv::channels
