// Every modal box and common dialog of the program goes through one Dialogs
// object: message boxes, open/save file, colour, font, folder and printer
// set-up. A handler can stand in for the real windows (tests answer there,
// so nothing ever waits on a modal window).
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

namespace kv::common
{

class App;
class ModalWatch;

class Dialogs
{
public:
    Dialogs();
    ~Dialogs();

    enum class Kind {
        Information,
        Warning,
        Question,       // Yes, No
        QuestionCancel, // Yes, No, Cancel
        OpenFile,
        OpenFiles,
        SaveFile,
        Colour,
        Font,
        Folder,
        Print,
        Input // text: the prompt; path: the default answer; the answer in paths
    };
    struct Request {
        Kind kind = Kind::Information;
        QWidget *parent = nullptr;
        QString title;
        QString text;   // message boxes
        QString path;   // file dialogs: start folder or file name; folder: start folder
        QString filter; // file dialogs, ";;" between filters
        QString defaultSuffix; // save: added to a name typed without an extension
        // File dialogs: where they open when `path` names no folder of its
        // own that exists (or a system folder).
        QString startFolder;
        QColor colour;  // initial colour
        QFont font;     // initial font
        QPrinter *printer = nullptr;
    };
    struct Reply {
        QMessageBox::StandardButton button = QMessageBox::NoButton; // message boxes
        bool accepted = false;                                      // the other dialogs
        QStringList paths;
        QColor colour;
        QFont font;
    };
    using Handler = std::function<Reply(const Request &)>;

    // The handler that shows the real windows.
    static Reply showModal(const Request &request);

    // Empty: the real windows.
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    const Handler &handler() const { return handler_; }
    // Title of boxes called without one.
    void setDefaultTitle(const QString &title) { defaultTitle_ = title; }
    // The program's own folder, where a file dialog opens when its caller
    // names none (empty: the home folder).
    void setStartFolder(std::function<QString()> folder) { startFolder_ = std::move(folder); }
    // True while the operator is asked anything: a box or dialog of this
    // service, or any other modal window of the program.
    bool asking() const;
    // `done` runs once nothing asks any more; dropped with `context`, and
    // replaced by a later call of the same context.
    void afterAnswers(QObject *context, std::function<void()> done);

    void information(const QString &text, const QString &title = {}, QWidget *parent = nullptr);
    void warning(const QString &text, const QString &title = {}, QWidget *parent = nullptr);
    // A warning the program closes itself once what it tells is over: shown
    // without waiting for the operator. A handler answers it as a warning;
    // then there is no box (null).
    QPointer<QMessageBox> notice(const QString &text, const QString &title = {},
                                 QWidget *parent = nullptr);
    // True on Yes.
    bool question(const QString &text, const QString &title = {}, QWidget *parent = nullptr);
    // Yes, No or Cancel (closing the box is Cancel).
    QMessageBox::StandardButton questionYesNoCancel(const QString &text, const QString &title = {},
                                                    QWidget *parent = nullptr);

    // "" (or no names) when cancelled.
    QString getOpenFileName(QWidget *parent, const QString &title, const QString &folder,
                            const QString &filter);
    QStringList getOpenFileNames(QWidget *parent, const QString &title, const QString &folder,
                                 const QString &filter);
    // Asks before overwriting an existing file. A name typed without an
    // extension gets the first filter's ("*.csv": ".csv").
    QString getSaveFileName(QWidget *parent, const QString &title, const QString &fileName,
                            const QString &filter);
    QString getExistingDirectory(QWidget *parent, const QString &title, const QString &folder);
    std::optional<QColor> getColor(QWidget *parent, const QString &title, const QColor &initial);
    std::optional<QFont> getFont(QWidget *parent, const QString &title, const QFont &initial);
    // The printer set-up dialog over `printer`; true when accepted.
    bool printSetup(QWidget *parent, QPrinter &printer);
    // An input box: the text given (maybe empty), nothing when cancelled.
    std::optional<QString> inputBox(QWidget *parent, const QString &prompt, const QString &title,
                                    const QString &defaultText);

    // The folder in which a file of `kind` was last chosen; empty before.
    QString lastFolder(const QString &kind) const { return lastFolders_.value(kind); }
    void setLastFolder(const QString &kind, const QString &folder) { lastFolders_[kind] = folder; }

private:
    Reply ask(Request r);

    Handler handler_;
    std::function<QString()> startFolder_;
    QHash<QString, QString> lastFolders_;
    QString defaultTitle_ = QStringLiteral("Korvalint");
    int open_ = 0; // boxes waiting for an answer, one within another
    std::unique_ptr<ModalWatch> watch_;
};

// Routes the common services' information and warning texts to the boxes.
void bindMessages(App &app, Dialogs &dialogs);

} // namespace kv::common
