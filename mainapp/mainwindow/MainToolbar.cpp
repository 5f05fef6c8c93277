/*
 * Turns the toolbar table of keys and tip numbers into buttons, pictures and tool-tips.
 * BuildToolbar adds one action per row, separators included, and answers only the keyed ones in a
 * hash. SetToolbarTipTexts walks the same table and looks each key up in that hash, so it needs
 * the hash BuildToolbar answered.
 */
#include "MainToolbar.h"

#include "ToolbarPictures.h"

#include "mainapp/common/MainWindowHelpers.h"
#include "mainapp/common/Translate.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <QToolBar>

namespace kv::mainwindow
{

// An empty key with -1 is a separator. A row with -1 and its own text uses that text as its tip,
// as "cortar" and "arrange" do. The size must stay 26 to match the header's declaration.
const ToolbarButton kToolbarButtons[26] = {
    {"nuevo", 23},      {"abrir", 24},
    {"cambiar", 25},    {"guardar", 235},
    {"", -1},           {"", -1},
    {"run", 34},        {"ratio", 35},
    {"", -1},           {"zoommas", 222},
    {"zoommenos", 223}, {"", -1},
    {"redraw", 182},    {"cortar", -1, "Cut the test at the cursor"},
    {"", -1},           {"previo", 130},
    {"imprimir", 129},  {"", -1},
    {"tools", 47},      {"canales", 52},
    {"loadcell", 270},  {"alarms", 359},
    {"label", 275},     {"arrange", -1, "Channel list beside or above the chart"},
    {"about", 55},      {"", -1},
};

// "cortar" and "imprimir" get drawn 16-pixel pictures. Other keys are searched in the table below,
// and a key not found there, such as a separator's empty key, gives a null icon.
QIcon ToolbarIcon(const QString &key)
{
    static const struct {
        const char *key;
        QStyle::StandardPixmap pixmap;
    } images[] = {
        {"nuevo", QStyle::SP_FileIcon},
        {"abrir", QStyle::SP_DialogOpenButton},
        {"cambiar", QStyle::SP_DirOpenIcon},
        {"guardar", QStyle::SP_DialogSaveButton},
        {"run", QStyle::SP_MediaPlay},
        {"ratio", QStyle::SP_FileDialogDetailedView},
        {"zoommas", QStyle::SP_ArrowUp},
        {"zoommenos", QStyle::SP_ArrowDown},
        {"redraw", QStyle::SP_BrowserReload},
        {"previo", QStyle::SP_FileDialogContentsView},
        {"tools", QStyle::SP_FileDialogListView},
        {"canales", QStyle::SP_FileDialogInfoView},
        {"loadcell", QStyle::SP_DriveHDIcon},
        {"alarms", QStyle::SP_MessageBoxWarning},
        {"label", QStyle::SP_FileLinkIcon},
        {"arrange", QStyle::SP_TitleBarNormalButton},
        {"about", QStyle::SP_MessageBoxInformation},
        {"monitor", QStyle::SP_ComputerIcon},
        {"record", QStyle::SP_DialogYesButton},
        {"stop", QStyle::SP_MediaStop},
        {"pause", QStyle::SP_MediaPause},
        {"move", QStyle::SP_ArrowRight},
        {"arrow", QStyle::SP_ArrowForward},
        {"Arrange Vertically", QStyle::SP_TitleBarShadeButton},
        {"lt", QStyle::SP_ArrowLeft},
    };
    // The style's single picture: a standard icon reads every size it has
    // (up to 128 pixels), twenty times slower for a 16-pixel button. A
    // picture smaller than the button keeps the icon, which scales it up.
    if (key == QLatin1String("cortar"))
        return ScissorsIcon(kToolbarIconSide);
    if (key == QLatin1String("imprimir"))
        return PrinterIcon(kToolbarIconSide);
    const QStyle *style = QApplication::style();
    for (const auto &image : images)
        if (key == QLatin1String(image.key)) {
            const QPixmap picture = style->standardPixmap(image.pixmap);
            // A 32-pixel style picture becomes a one-picture icon; a 12-pixel one keeps the
            // standard icon so it scales up to the button.
            if (picture.width() < kToolbarIconSide || picture.height() < kToolbarIconSide)
                return style->standardIcon(image.pixmap);
            return QIcon(picture);
        }
    return {};
}

ToolbarButtons BuildToolbar(QToolBar *tool)
{
    ToolbarButtons buttons;
    for (const ToolbarButton &b : kToolbarButtons) {
        const QString key = QString::fromLatin1(b.key);
        // Separator rows go through the call too; the continue below only keeps them out of the
        // hash.
        QAction *a = kv::common::AddToolbarButton(tool, key, QString(), &ToolbarIcon);
        if (key.isEmpty())
            continue;
        // Only "label" is checkable; every other button stays a plain push.
        a->setCheckable(key == QLatin1String("label"));
        buttons.insert(key, a);
    }
    return buttons;
}

void SetToolbarTipTexts(const ToolbarButtons &buttons, const std::function<QString(int)> &lang_text)
{
    for (const ToolbarButton &b : kToolbarButtons) {
        // Separator rows, and any key missing from the hash, are skipped.
        QAction *a = *b.key ? buttons.value(QString::fromLatin1(b.key)) : nullptr;
        if (a == nullptr)
            continue;
        // A text number wins over ownTip. The tip has the menus' access key removed, so "nuevo"
        // (24) and the "&Open" entry can share one text.
        if (b.tip >= 0)
            a->setToolTip(kv::common::WithoutMnemonic(lang_text(b.tip)));
        else if (b.ownTip != nullptr)
            a->setToolTip(QString::fromLatin1(b.ownTip));
    }
}

} // namespace kv::mainwindow
