/*
 * A modal first-start dialog that lists the language files found in the data folders and stores
 * the chosen name as the language setting. The constructor builds the logo, message, list and Ok
 * button in a fixed-size vertical layout. It fills the list and arranges centring on the screen at
 * first show. ChooseLanguage creates the dialog and runs it with exec until it closes.
 */
#include "frmLanguage.h"

#include "mainapp/common/App.h"
#include "mainapp/common/WindowPlacement.h"

#include "platform/Paths.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::common
{

QStringList LanguageFileNames()
{
    QStringList names;
    for (const std::string &dir : kv::platform::dataDirs()) {
        const QStringList files =
            QDir(QString::fromStdString(dir))
                .entryList({QStringLiteral("*.lan")}, QDir::Files, QDir::Name);
        for (const QString &file : files) {
            // Dropping the last four characters removes ".lan": "English.lan" becomes "English".
            const QString name = file.left(file.size() - 4);
            // The first folder in dataDirs order that has a name fixes its place, and later
            // duplicates are skipped.
            if (!names.contains(name))
                names << name;
        }
    }
    return names;
}

frmLanguage::frmLanguage(App &app, QWidget *parent) : QDialog(parent), app_(app)
{
    setObjectName(QStringLiteral("frmLanguage"));
    setWindowTitle(QStringLiteral("Korvalint"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    picLogo = new QLabel(this);
    picLogo->setObjectName(QStringLiteral("picLogo"));
    picLogo->setAlignment(Qt::AlignCenter);
    const std::string logo = kv::platform::findDataFile("logo.gif");
    // With no logo file found, the label stays empty.
    if (!logo.empty())
        picLogo->setPixmap(QPixmap(QString::fromStdString(logo)));
    lblMessage = new QLabel(
        QStringLiteral("This is the first time you execute Korvalint, please choose your Language"),
        this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    cmbIdioma = new QComboBox(this);
    cmbIdioma->setObjectName(QStringLiteral("cmbIdioma"));
    cmdAceptar = new QPushButton(QStringLiteral("Ok"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdAceptar->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(picLogo);
    layout->addWidget(lblMessage);
    layout->addWidget(cmbIdioma);
    layout->addWidget(cmdAceptar, 0, Qt::AlignRight);
    // SetFixedSize ties the dialog's size to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(320);

    connect(cmdAceptar, &QPushButton::clicked, this, [this] { cmdAceptar_Click(); });
    fillList();
    adjustSize();
    PlaceOnFirstShow(this, CentreOver::Screen);
}

void frmLanguage::fillList()
{
    cmbIdioma->clear();
    int english = -1;
    for (const QString &name : LanguageFileNames()) {
        cmbIdioma->addItem(name);
        // The match ignores case, and the last matching entry wins; with no match the index stays
        // -1 and nothing is selected.
        if (name.toLower() == QStringLiteral("english"))
            english = cmbIdioma->count() - 1;
    }
    cmbIdioma->setCurrentIndex(english);
}

void frmLanguage::cmdAceptar_Click()
{
    // With no selection the setting becomes an empty string.
    app_.cfg.language = cmbIdioma->currentIndex() < 0 ? QString() : cmbIdioma->currentText();
    accept();
}

void ChooseLanguage(App &app)
{
    frmLanguage dialog(app);
    // Closing the dialog without Ok leaves the language setting unchanged.
    dialog.exec();
}

} // namespace kv::common
