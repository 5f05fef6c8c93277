/*
 * Builds a fixed-size modal about box whose layout is given in twips and turned into pixels. A
 * black band at the top holds the logo. Below it a group box holds the version, two fixed lines of
 * text and a distributor caption with its value. The constructor lays out every widget and then
 * calls Form_Load, which translates the form and fills the version texts and the distributor
 * value. Both distributor labels stay hidden unless the store holds a non-empty distributor. OK
 * and Esc both close the box.
 */
#include "frmAbout.h"

#include "GreenButton.h"

#include "mainapp/common/App.h"
#include "mainapp/common/TextContrast.h"
#include "mainapp/common/TextHelpers.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Twips.h"

#include "platform/Paths.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace kv::chartui
{

using kv::common::toPixels;

namespace
{

// Each of the four twip values is converted on its own. Word wrap is on unless the caller turns it
// off.
QLabel *addLabel(QWidget *parent, const QString &name, const QString &text, const QRect &twips)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setGeometry(toPixels(twips.x()), toPixels(twips.y()), toPixels(twips.width()),
                   toPixels(twips.height()));
    return l;
}

} // namespace

frmAbout::frmAbout(kv::common::App &app, QWidget *parent) : QDialog(parent), app_(app)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    kv::common::setTag(this, QStringLiteral("189"));
    // Title and close button only, so the box offers no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(toPixels(6150), toPixels(4710));

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    QPalette black = Picture1->palette();
    black.setColor(QPalette::Window, Qt::black);
    Picture1->setPalette(black);
    Picture1->setAlignment(Qt::AlignCenter);
    // `width()` already holds the fixed size set above, so the band spans the whole box.
    Picture1->setGeometry(0, 0, width(), toPixels(1200));
    const std::string logo = kv::platform::findDataFile("logo.gif");
    // An empty path means no logo was found, and the band stays plain black.
    if (!logo.empty())
        Picture1->setPixmap(QPixmap(QString::fromStdString(logo)));

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(toPixels(120), toPixels(1320), toPixels(5880), toPixels(2640));

    // Its text is filled in by Form_Load.
    lblVERSION = addLabel(Frame1, QStringLiteral("lblVERSION"), {}, {240, 300, 5400, 360});
    QFont bold = lblVERSION->font();
    bold.setBold(true);
    bold.setPointSize(12);
    lblVERSION->setFont(bold);
    label[1] = addLabel(Frame1, QStringLiteral("label_1"),
                        QStringLiteral("Korvalint: software that controls roller dynamometers."),
                        {240, 720, 5400, 600});
    kv::common::setTag(label[1], QStringLiteral("83"));
    label[2] =
        addLabel(Frame1, QStringLiteral("label_2"),
                 QStringLiteral("Korvalint dynamometer systems 2005-2015"), {240, 1380, 5400, 300});
    QFont notice = label[2]->font();
    notice.setBold(true);
    label[2]->setFont(notice);
    QPalette highlight = label[2]->palette();
    // The text colour is the palette's highlight passed through LegibleOn against the frame's
    // background.
    highlight.setColor(QPalette::WindowText,
                       kv::common::LegibleOn(palette().color(QPalette::Highlight),
                                             Frame1->palette().color(QPalette::Window)));
    label[2]->setPalette(highlight);
    lblDistributor[0] = addLabel(Frame1, QStringLiteral("lblDistributor_0"),
                                 QStringLiteral("Authorized distributor:"), {240, 1860, 2300, 300});
    // The caption stays on one line beside its boxed value.
    lblDistributor[0]->setWordWrap(false);
    lblDistributor[1] =
        addLabel(Frame1, QStringLiteral("lblDistributor_1"), {}, {2580, 1800, 3060, 420});
    lblDistributor[1]->setFrameShape(QFrame::Box);
    // Both labels are hidden here, and Form_Load decides whether they show.
    for (QLabel *l : lblDistributor)
        l->hide();

    cmdAceptar = new QPushButton(QStringLiteral("&OK"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    kv::common::setTag(cmdAceptar, QStringLiteral("79"));
    // Makes Enter press OK.
    cmdAceptar->setDefault(true);
    MakeGreen(cmdAceptar);
    cmdAceptar->setGeometry(toPixels(4680), toPixels(4080), toPixels(1215), toPixels(435));
    connect(cmdAceptar, &QPushButton::clicked, this, &QDialog::close);

    // The box is centred on the primary screen's free area. Without a screen it stays where Qt
    // places it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Runs last, once every label it fills exists.
    Form_Load();
}

void frmAbout::Form_Load()
{
    kv::common::TranslateForm(app_, this);
    Frame1->setTitle(QStringLiteral("KORVALINT Ver ") + kv::common::VersionText());
    lblVERSION->setText(QStringLiteral("VERSION ") + kv::common::kVersion);
    // Read from the store itself: a configuration file never carries it.
    const QString distributor = app_.store.read(kv::common::kAppDistributor, QStringLiteral("main"),
                                                QStringLiteral("distribuidor"));
    lblDistributor[1]->setText(distributor);
    // The caption and its value show or hide together: an empty value hides both.
    for (QLabel *l : lblDistributor)
        l->setVisible(!distributor.isEmpty());
}

void frmAbout::keyPressEvent(QKeyEvent *event)
{
    // Other keys go on to QDialog.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kv::chartui
