// The about box: the program's version and build date and, when one is
// configured, the authorised distributor.
#pragma once

#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

namespace kv::common
{
class App;
}

namespace kv::chartui
{

class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(kv::common::App &app, QWidget *parent = nullptr);

    // The load: translation, version texts and the distributor line.
    void Form_Load();

    QLabel *Picture1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLabel *lblVERSION = nullptr;
    std::array<QLabel *, 3> label{};
    std::array<QLabel *, 2> lblDistributor{};
    QPushButton *cmdAceptar = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    kv::common::App &app_;
};

} // namespace kv::chartui
