/*
 * Edits the text of a caller's line edit or plain-text box in a larger modal editor. The caller
 * sets `txtRetorno` before showing it. The first show runs Form_Load, which restores or centres
 * the window, raises the shared open flag, translates the form and loads the caller's text through
 * CommentsToText. Ok writes the edited text back as typed and closes; Esc closes without writing.
 * The flag is cleared on Ok, in done() and on destruction. The position is saved on every close.
 * Resizing keeps the box and button against the window's edges.
 */
#include "frmComment.h"
#include "GreenButton.h"

#include "mainapp/common/App.h"
#include "mainapp/common/Comments.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Twips.h"
#include "mainapp/common/WindowPlacement.h"
#include "mainapp/common/WindowPos.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv::chartui
{

using kv::common::toPixels;
using kv::common::toTwips;

namespace
{

// The first size in twips.
constexpr int kDesignWidth = 4620, kDesignHeight = 3945;
// Below this size (twips, either way) the controls keep their places.
constexpr int kMinArranged = 2000;

// The text of the caller's box.
QString BoxText(const QWidget *box)
{
    // Any other widget, or a null box, yields an empty string, because qobject_cast gives null for
    // both.
    if (auto *line = qobject_cast<const QLineEdit *>(box))
        return line->text();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(box))
        return plain->toPlainText();
    return {};
}

// Any other widget, or a null box, is left unchanged.
void SetBoxText(QWidget *box, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->setText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        plain->setPlainText(text);
}

} // namespace

frmComment::frmComment(kv::common::App &app, bool &tool_window_open, QWidget *parent)
    : QDialog(parent), app_(app), toolWindowOpen_(tool_window_open)
{
    setObjectName(QStringLiteral("frmComment"));
    setWindowTitle(QStringLiteral("Comentaries"));
    kv::common::setTag(this, QStringLiteral("143"));
    setModal(true);
    txtComments = new QPlainTextEdit(this);
    txtComments->setObjectName(QStringLiteral("txtComments"));
    txtComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmdOK = new QPushButton(QStringLiteral("&Ok"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Ok does not become the default button, so Enter does not press it.
    cmdOK->setAutoDefault(false);
    MakeGreen(cmdOK);
    cmdOK->setGeometry(toPixels(3000), toPixels(3000), toPixels(1215), toPixels(375));
    txtComments->setGeometry(toPixels(120), toPixels(120), toPixels(4260), toPixels(2700));
    resize(toPixels(kDesignWidth), toPixels(kDesignHeight));
    connect(cmdOK, &QPushButton::clicked, this, &frmComment::cmdOK_Click);
}

frmComment::~frmComment()
{
    // Clears the shared flag however the editor ends.
    toolWindowOpen_ = false;
}

void frmComment::showEvent(QShowEvent *event)
{
    // `loaded_` keeps a later re-show from reloading the text over the user's edits.
    if (!loaded_)
        Form_Load();
    QDialog::showEvent(event);
}

void frmComment::Form_Load()
{
    loaded_ = true;
    // When no saved position is loaded, the window is centred on the screen.
    if (!kv::common::LoadWindowPos(app_, this))
        kv::common::CentreWindow(this, kv::common::CentreOver::Screen);
    toolWindowOpen_ = true;
    kv::common::TranslateForm(app_, this);
    // The text shown is the converted form. Ok writes the edited text back without converting it
    // again.
    txtComments->setPlainText(kv::common::CommentsToText(BoxText(txtRetorno)));
}

void frmComment::cmdOK_Click()
{
    SetBoxText(txtRetorno, txtComments->toPlainText());
    toolWindowOpen_ = false;
    close();
}

void frmComment::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Saves the position on every close, whether by Ok, Esc or the title bar.
void frmComment::closeEvent(QCloseEvent *event)
{
    kv::common::SaveWindowPos(app_, this);
    QDialog::closeEvent(event);
}

void frmComment::done(int result)
{
    toolWindowOpen_ = false;
    QDialog::done(result);
}

// For 4620×3945 twips and a 1215×375 button: the box is 4220 wide, top is 3945−375−100=3470, the
// button sits at x=3105 and the box is 3270 high. Rounding between units can shift these slightly.
void frmComment::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int w = toTwips(width()), h = toTwips(height());
    // Below 2000 twips in either direction, nothing moves.
    if (w < kMinArranged || h < kMinArranged)
        return;
    txtComments->resize(toPixels(w - 400), txtComments->height());
    const int buttonW = toTwips(cmdOK->width()), buttonH = toTwips(cmdOK->height());
    const int top = h - buttonH - 100;
    cmdOK->move(toPixels(w - buttonW - 300), toPixels(top));
    txtComments->resize(txtComments->width(), toPixels(top - 200));
}

} // namespace kv::chartui
