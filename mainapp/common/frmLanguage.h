// First-start chooser of the language file; sets the language setting.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace kv::common
{

class App;

class frmLanguage : public QDialog
{
    Q_OBJECT
public:
    explicit frmLanguage(App &app, QWidget *parent = nullptr);

    QLabel *picLogo;
    QLabel *lblMessage;
    QComboBox *cmbIdioma;
    QPushButton *cmdAceptar;

private:
    void fillList();
    void cmdAceptar_Click();

    App &app_;
};

// Names of the language files in the data folders, without ".lan", in name
// order; a name found in two folders is listed once.
QStringList LanguageFileNames();

// Shows the chooser modally (the settings loader's hook).
void ChooseLanguage(App &app);

} // namespace kv::common
