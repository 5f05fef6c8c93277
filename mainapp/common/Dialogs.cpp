/*
 * Dialogs sends every modal question through ask. ask fills in the default title and start folder
 * and counts the open dialogs. Once the answer is back, it lets the ModalWatch settle, so
 * callbacks waiting on the operator can run. A request goes to an installed handler when there is
 * one, else to showModal, which builds the matching Qt dialog. The typed helpers build a Request
 * and reduce the Reply to what their caller needs. notice alone shows a non-modal box outside this
 * count.
 */
#include "Dialogs.h"

#include "mainapp/common/App.h"
#include "mainapp/common/FileDialogStart.h"
#include "mainapp/common/ModalWatch.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QScopeGuard>

namespace kv::common
{
namespace
{

using Kind = Dialogs::Kind;
using Reply = Dialogs::Reply;
using Request = Dialogs::Request;

Request request(Kind kind, QWidget *parent, const QString &title, const QString &text = {},
                const QString &path = {}, const QString &filter = {})
{
    Request r;
    r.kind = kind;
    r.parent = parent;
    r.title = title;
    r.text = text;
    r.path = path;
    r.filter = filter;
    return r;
}

// "csv" for "CSV files (*.csv *.txt);;All files (*)"; empty when the first
// filter names no extension.
QString firstFilterSuffix(const QString &filter)
{
    // Only the first filter counts: the text before the first ";;".
    QString first = filter.section(QStringLiteral(";;"), 0, 0);
    const qsizetype open = first.indexOf(u'(');
    // The patterns sit inside the parentheses; a filter without any is read as patterns
    // throughout.
    if (open >= 0)
        first = first.mid(open + 1).section(u')', 0, 0);
    // A pattern must be exactly "*.ext", so "*" and "*.tar.gz" are skipped and the next pattern is
    // tried. "Images (*.png *.jpg)" gives "png".
    static const QRegularExpression extension(QStringLiteral("^\\*\\.(\\w+)$"));
    for (const QString &pattern : first.split(u' ', Qt::SkipEmptyParts))
        if (const QRegularExpressionMatch m = extension.match(pattern); m.hasMatch())
            return m.captured(1);
    return {};
}

QString withSuffix(const QString &path, const QString &suffix)
{
    // A name that already has a suffix keeps it. With "csv", "run" becomes "run.csv", but
    // "run.dat" stays.
    if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + suffix;
}

// A text of more lines than a screen shows: the box shows its first lines
// and keeps the whole text in a scrolled detail, so the box and its buttons
// stay on a small screen.
constexpr int kShownLines = 12;

void fitLongText(QMessageBox &box, const QString &text)
{
    const QStringList lines = text.split(u'\n');
    // A text of 12 lines or fewer is left as set. One of 30 lines shows its first 12 and names the
    // other 18.
    if (lines.size() <= kShownLines)
        return;
    box.setText(lines.mid(0, kShownLines).join(u'\n') +
                QStringLiteral("\n\u2026 and %1 more lines: Show Details\u2026 lists them all.")
                    .arg(lines.size() - kShownLines));
    box.setDetailedText(text);
}

Reply messageBox(const Dialogs::Request &r)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if (r.kind == Kind::Warning) {
        icon = QMessageBox::Warning;
    } else if (r.kind == Kind::Question) {
        icon = QMessageBox::Question;
        buttons = QMessageBox::Yes | QMessageBox::No;
    } else if (r.kind == Kind::QuestionCancel) {
        icon = QMessageBox::Question;
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    QMessageBox box(icon, r.title, r.text, buttons, r.parent);
    fitLongText(box, r.text);
    Reply reply;
    reply.button = static_cast<QMessageBox::StandardButton>(box.exec());
    // A box closed without a button, by Escape or the window's close, counts as No for a Yes/No
    // question and as Cancel otherwise.
    if (reply.button == QMessageBox::NoButton || reply.button == QMessageBox::Escape)
        reply.button = r.kind == Kind::Question ? QMessageBox::No : QMessageBox::Cancel;
    return reply;
}

bool runTitled(QDialog &dialog, const QString &title)
{
    dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted;
}

// The folders a dialog visited, less the system ones: Qt keeps them (and
// the last one) for its next dialog, also in the next run.
QStringList withoutSystemFolders(const QStringList &folders)
{
    QStringList kept;
    for (const QString &folder : folders)
        if (!IsSystemFolder(folder))
            kept << folder;
    return kept;
}

Reply fileDialog(const Dialogs::Request &r)
{
    const FileDialogStart start = FileDialogStartOf(r.path, r.startFolder);
    NameOnlyIconProvider icons; // outlives the dialog, which keeps a pointer
    QFileDialog dialog(r.parent, r.title, start.folder, r.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    switch (r.kind) {
    case Kind::OpenFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case Kind::OpenFiles:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case Kind::SaveFile:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(r.defaultSuffix); // before the overwrite question
        break;
    // Only Kind::Folder reaches this branch from showModal.
    default:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (!start.name.isEmpty())
        dialog.selectFile(start.name);
    // Before the dialog goes (it stores where it was): a system folder is
    // not remembered.
    const auto forget = qScopeGuard([&dialog, &start] {
        if (IsSystemFolder(dialog.directory().absolutePath()))
            dialog.setDirectory(start.folder);
        dialog.setHistory(withoutSystemFolders(dialog.history()));
    });
    Reply reply;
    reply.accepted = dialog.exec() == QDialog::Accepted;
    if (reply.accepted)
        reply.paths = dialog.selectedFiles();
    return reply;
}

} // namespace

Reply Dialogs::showModal(const Request &r)
{
    Reply reply;
    switch (r.kind) {
    case Kind::Information:
    case Kind::Warning:
    case Kind::Question:
    case Kind::QuestionCancel:
        return messageBox(r);
    case Kind::OpenFile:
    case Kind::OpenFiles:
    case Kind::SaveFile:
    case Kind::Folder:
        return fileDialog(r);
    case Kind::Colour: {
        QColorDialog dialog(r.colour, r.parent);
        reply.accepted = runTitled(dialog, r.title);
        // The colour is read even when the dialog was cancelled; getColor drops it unless the
        // dialog was accepted.
        reply.colour = dialog.selectedColor();
        return reply;
    }
    case Kind::Font: {
        QFontDialog dialog(r.font, r.parent);
        reply.accepted = runTitled(dialog, r.title);
        reply.font = dialog.selectedFont();
        return reply;
    }
    case Kind::Input: {
        QInputDialog dialog(r.parent);
        dialog.setLabelText(r.text);
        // For an input box, the request's path carries the default text.
        dialog.setTextValue(r.path);
        reply.accepted = runTitled(dialog, r.title);
        if (reply.accepted)
            reply.paths << dialog.textValue();
        return reply;
    }
    case Kind::Print:
        // Without a printer no dialog opens, and the reply stays not accepted.
        if (r.printer) {
            QPrintDialog dialog(r.printer, r.parent);
            reply.accepted = dialog.exec() == QDialog::Accepted;
        }
        return reply;
    }
    return reply;
}

// The watch calls this object's asking() to learn whether the operator is still being asked.
// watch_ is owned here, so the captured this lives as long as the watch.
Dialogs::Dialogs() : watch_(std::make_unique<ModalWatch>([this] { return asking(); })) {}

Dialogs::~Dialogs() = default;

bool Dialogs::asking() const
{
    // A modal window opened outside ask also counts as asking.
    return open_ > 0 || ModalWatch::modalWindowOpen();
}

void Dialogs::afterAnswers(QObject *context, std::function<void()> done)
{
    watch_->add(context, std::move(done));
}

Reply Dialogs::ask(Request r)
{
    if (r.title.isEmpty())
        r.title = defaultTitle_;
    if (startFolder_)
        r.startFolder = startFolder_();
    // The count rises before the dialog opens, so asking() is true for as long as it shows.
    ++open_;
    // The guard lowers the count even when the handler or dialog throws. It settles the watch only
    // after the decrement, so the watch sees the lowered count. With nested dialogs, only the last
    // answer brings the count to zero.
    const auto answered = qScopeGuard([this] {
        --open_;
        watch_->settle();
    });
    // An installed handler answers every request in place of a real dialog.
    return handler_ ? handler_(r) : showModal(r);
}

void Dialogs::information(const QString &text, const QString &title, QWidget *parent)
{
    ask(request(Kind::Information, parent, title, text));
}

void Dialogs::warning(const QString &text, const QString &title, QWidget *parent)
{
    ask(request(Kind::Warning, parent, title, text));
}

QPointer<QMessageBox> Dialogs::notice(const QString &text, const QString &title, QWidget *parent)
{
    // notice bypasses ask, so it applies the default title itself and is not counted in open_.
    const Request r = request(Kind::Warning, parent, title.isEmpty() ? defaultTitle_ : title, text);
    if (handler_) {
        handler_(r);
        return nullptr;
    }
    auto *box = new QMessageBox(QMessageBox::Warning, r.title, text, QMessageBox::Ok, parent);
    // The box deletes itself when closed, which sets the returned QPointer to null.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
    return box;
}

bool Dialogs::question(const QString &text, const QString &title, QWidget *parent)
{
    return ask(request(Kind::Question, parent, title, text)).button == QMessageBox::Yes;
}

QMessageBox::StandardButton Dialogs::questionYesNoCancel(const QString &text, const QString &title,
                                                         QWidget *parent)
{
    const QMessageBox::StandardButton b =
        ask(request(Kind::QuestionCancel, parent, title, text)).button;
    // Any other button, Cancel included, is reported as Cancel.
    return b == QMessageBox::Yes || b == QMessageBox::No ? b : QMessageBox::Cancel;
}

QString Dialogs::getOpenFileName(QWidget *parent, const QString &title, const QString &folder,
                                 const QString &filter)
{
    const QStringList names = getOpenFileNames(parent, title, folder, filter);
    // Opening one file uses the multi-file request and keeps the first name; a cancel gives an
    // empty string.
    return names.isEmpty() ? QString() : names.first();
}

QStringList Dialogs::getOpenFileNames(QWidget *parent, const QString &title, const QString &folder,
                                      const QString &filter)
{
    const Reply r = ask(request(Kind::OpenFiles, parent, title, {}, folder, filter));
    return r.accepted ? r.paths : QStringList();
}

QString Dialogs::getSaveFileName(QWidget *parent, const QString &title, const QString &fileName,
                                 const QString &filter)
{
    Request r0 = request(Kind::SaveFile, parent, title, {}, fileName, filter);
    r0.defaultSuffix = firstFilterSuffix(filter);
    const Reply r = ask(r0);
    // The suffix is added again here, so a handler's answer also gets it, since it never passes
    // through the dialog's default suffix. A cancel gives an empty string.
    return r.accepted && !r.paths.isEmpty() ? withSuffix(r.paths.first(), r0.defaultSuffix)
                                            : QString();
}

std::optional<QString> Dialogs::inputBox(QWidget *parent, const QString &prompt,
                                        const QString &title, const QString &defaultText)
{
    const Reply r = ask(request(Kind::Input, parent, title, prompt, defaultText));
    if (!r.accepted)
        return std::nullopt;
    // An accepted box yields a string, possibly empty, so an empty answer stays distinct from a
    // cancel, which gives nullopt.
    return r.paths.isEmpty() ? QString() : r.paths.first();
}

QString Dialogs::getExistingDirectory(QWidget *parent, const QString &title, const QString &folder)
{
    const Reply r = ask(request(Kind::Folder, parent, title, {}, folder));
    return r.accepted && !r.paths.isEmpty() ? r.paths.first() : QString();
}

std::optional<QColor> Dialogs::getColor(QWidget *parent, const QString &title,
                                        const QColor &initial)
{
    Request r0 = request(Kind::Colour, parent, title);
    r0.colour = initial;
    const Reply r = ask(r0);
    // An invalid colour is treated like a cancel.
    return r.accepted && r.colour.isValid() ? std::optional<QColor>(r.colour) : std::nullopt;
}

std::optional<QFont> Dialogs::getFont(QWidget *parent, const QString &title, const QFont &initial)
{
    Request r0 = request(Kind::Font, parent, title);
    r0.font = initial;
    const Reply r = ask(r0);
    return r.accepted ? std::optional<QFont>(r.font) : std::nullopt;
}

bool Dialogs::printSetup(QWidget *parent, QPrinter &printer)
{
    Request r0 = request(Kind::Print, parent, {});
    r0.printer = &printer;
    return ask(r0).accepted;
}

void bindMessages(App &app, Dialogs &dialogs)
{
    // The message hooks take title then text, while Dialogs takes text then title. The lambdas
    // hold dialogs by reference, so dialogs must outlive any use of the hooks.
    app.messages.information = [&dialogs](const QString &title, const QString &text) {
        dialogs.information(text, title);
    };
    app.messages.warning = [&dialogs](const QString &title, const QString &text) {
        dialogs.warning(text, title);
    };
}

} // namespace kv::common
