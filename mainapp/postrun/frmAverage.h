// The "Average" window: the loaded tests with their maxima, the channels
// every checked test holds (the main channels always, in bold), and OK
// building the "Average" test. The window is not modal: its items follow
// their tests wherever later tests move them, and OK is refused while a
// test records.
#pragma once

#include <QDialog>
#include <QList>

#include <cstdint>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace kv::postrun
{

struct EditEnv;

// The Test menu's "Make Average": the window, with at least two tests loaded.
void mnAverage(EditEnv &env);

class frmAverage : public QDialog
{
    Q_OBJECT
public:
    explicit frmAverage(EditEnv &env, QWidget *parent = nullptr);

    QTreeWidget *lst = nullptr;
    QTreeWidget *lstChannels = nullptr;
    QPushButton *cmdAceptar = nullptr;

    // The channel code of each item of lstChannels, in list order.
    const QList<int> &codes() const { return codes_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillTests();
    // The chart indexes of the checked tests now. Items of removed tests
    // leave the list; `lost` tells whether a checked one was among them.
    QList<int> checkedTests(bool *lost = nullptr);
    void FillAverageChannels();
    void lstChannels_ItemCheck(int item);
    void cmdAceptar_Click();

    EditEnv &env_;
    QList<std::uint64_t> serials_; // the test of each item of lst
    QList<int> codes_;
    bool filling_ = false;
};

} // namespace kv::postrun
