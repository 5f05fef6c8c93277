// The comments editor: edits, in a large multi-line box, the text of the
// caller's text box (`txtRetorno`). Ok copies the text back as typed; Esc
// closes without copying.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace kv::common
{
class App;
}

namespace kv::chartui
{

class frmComment : public QDialog
{
    Q_OBJECT
public:
    // `tool_window_open` is set while the editor is open.
    frmComment(kv::common::App &app, bool &tool_window_open, QWidget *parent = nullptr);
    ~frmComment() override;

    // The caller's text box (a QLineEdit or QPlainTextEdit); set
    // before the editor is shown.
    QWidget *txtRetorno = nullptr;

    // The load: placement, translation and the caller's text in readable form.
    void Form_Load();
    void cmdOK_Click();

    QPlainTextEdit *txtComments = nullptr;
    QPushButton *cmdOK = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;

private:
    kv::common::App &app_;
    bool &toolWindowOpen_;
    bool loaded_ = false;
};

} // namespace kv::chartui
