// The calculated channels editor: adds calculated channels to the selected
// loaded test, edits their name, unit, decimals, maximum and formula, and
// removes channels from it.
#pragma once

#include "ChannelTable.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv::channels
{

class frmAddChannel : public QDialog
{
public:
    frmAddChannel(kv::common::App &app, ChannelTable &table, QWidget *parent = nullptr);

    // Shows the window without blocking when a loaded test is selected;
    // otherwise it closes at once and false comes back.
    bool showForTest();

    QLineEdit *txtTest;
    QComboBox *cmbChannel;
    QPushButton *cmdNew, *cmdRemove, *cmdAceptar;
    QLineEdit *txtName, *txtUnit, *txtDecs, *txtMaxV, *txtFormula;
    QPlainTextEdit *txtOperands, *txtVariables, *txtOperators;

    // The Yes/No question before a channel is removed; true for Yes.
    std::function<bool(const QString &question)> ask;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillChannelList();
    void showFields(int code);
    void channelClicked();
    void newChannel();
    void apply();
    void removeChannel();
    QString gridText(int col) const;
    void setGridText(int col, const QString &text);
    QString text(int n, const QString &english) const { return langText(app_, n, english); }

    kv::common::App &app_;
    ChannelTable &table_;
    bool loading_ = false;
};

} // namespace kv::channels
