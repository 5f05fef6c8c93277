// The "Average" window: the loaded tests with their maxima, the channels
// every checked test holds (the main channels always, in bold), and OK
// building the "Average" test.
#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace kv::analysis
{
struct TestContext;
}

namespace kv::common
{
class Dialogs;
}

namespace kv::postrun
{

class frmAverage : public QDialog
{
    Q_OBJECT
public:
    frmAverage(kv::analysis::TestContext &ctx, kv::common::Dialogs &dialogs,
               QWidget *parent = nullptr);

    QTreeWidget *lst = nullptr;
    QTreeWidget *lstChannels = nullptr;
    QPushButton *cmdAceptar = nullptr;

    // The channel code of each item of lstChannels, in list order.
    const QList<int> &codes() const { return codes_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillTests();
    void FillAverageChannels();
    void lstChannels_ItemCheck(int item);
    void cmdAceptar_Click();

    kv::analysis::TestContext &ctx_;
    kv::common::Dialogs &dialogs_;
    QList<int> codes_;
    bool filling_ = false;
};

} // namespace kv::postrun
