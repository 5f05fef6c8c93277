// The calculated channels editor: adds calculated channels to the loaded
// test it names (the current test when it opened), edits their name, unit,
// decimals, maximum and formula, and removes channels from it.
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

    // Shows the window for the current test without blocking when a test
    // is loaded; otherwise it closes at once and false comes back. The
    // window keeps that test while the selection moves on.
    bool showForTest();

    QLineEdit *txtTest;
    QComboBox *cmbChannel;
    QPushButton *cmdNew, *cmdRemove, *cmdAceptar;
    QLineEdit *txtName, *txtUnit, *txtDecs, *txtMaxV, *txtFormula;
    QPlainTextEdit *txtOperands, *txtVariables, *txtOperators;

    // The Yes/No question before a channel is removed; true for Yes (none:
    // nothing is removed).
    std::function<bool(const QString &question)> ask;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Points the data calls at the window's test; false (after telling the
    // operator and closing) once that test is no longer loaded.
    bool selectOwnTest();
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
    std::uint64_t test_ = 0; // serial of the window's test
};

} // namespace kv::channels
