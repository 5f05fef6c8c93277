// The controls that act at once: language and font, the correction and the
// displacement compensation pushed into the loaded tests, the filter update,
// "5252 rpm", the print columns and the advanced options panel.
#include "frmConfiguration.h"

#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/EntryFields.h"
#include "mainapp/common/Language.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/ShellServices.h"
#include "mainapp/common/Translate.h"

#include "chartcontrol/KVView38.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace kv::config
{

namespace
{

// These are columns of the channel grid written for each loaded test: 9 takes Y or N from the
// displacement box, 19 the fixed factor and 20 the correction norm.
constexpr int kGroupedColumn = 9, kFactorColumn = 19, kNormColumn = 20;

} // namespace

// The font list depends on the loaded language's charset, so it is rebuilt after every language
// pick and also during loading, when the language itself is not applied.
void frmConfiguration::cmbIdioma_Click()
{
    if (!cargando) {
        app_.cfg.language = cmbIdioma->currentText();
        app_.cfg.ui_font.clear();
        kv::common::LoadLanguage(app_);
        kv::common::TranslateForm(app_, this);
    }
    // Restoring the earlier value rather than clearing it keeps an outer loading pass in force, so
    // cmbFont_Click stays quiet while the list is refilled.
    const bool wasLoading = cargando;
    cargando = true;
    cmbFont->clear();
    QStringList fonts = kv::common::EnumerateFonts(true, QString(), app_.lang.charset);
    fonts.sort();
    cmbFont->addItems(fonts);
    // A font not in the list gives index -1 and leaves nothing selected, as happens right after a
    // language change has cleared ui_font.
    cmbFont->setCurrentIndex(fonts.indexOf(app_.cfg.ui_font));
    cargando = wasLoading;
}

void frmConfiguration::cmbFont_Click()
{
    if (cargando)
        return;
    app_.cfg.ui_font = cmbFont->currentText();
    kv::common::TranslateForm(app_, this);
}

// Writes one value into a column for every loaded test, rows 1 to testcount, and marks each row
// modified; with no chart there are no rows. Each hook is called only when it is set.
void frmConfiguration::setGridColumn(int col, const QString &value)
{
    const kv::channels::ChannelHooks &h = channels_.hooks;
    const int tests = app_.chart ? app_.chart->testcount() : 0;
    for (int row = 1; row <= tests; ++row) {
        if (h.SetGridText)
            h.SetGridText(row, col, value);
        if (h.MarcarModificado)
            h.MarcarModificado(row);
    }
}

void frmConfiguration::cmbCorrection_Click()
{
    // The fixed-factor box is unlocked only while the norm begins with FIX, and greyed otherwise.
    const bool fixed = cmbCorrection->currentText().left(3) == QLatin1String("FIX");
    kv::common::LockControl(txtFixed, !fixed, QColor(0xA0, 0xA0, 0xA0));
    if (!cargando)
        pushCorrection();
}

// Asks once before touching the grid; nothing happens with no chart or no loaded test.
void frmConfiguration::pushCorrection()
{
    if (!app_.chart || app_.chart->testcount() == 0)
        return;
    if (!dialogs_.question(text(252, QStringLiteral("Change the correction in all loaded tests?")),
                           text(43, QStringLiteral("Weather Compensation")), this))
        return;
    const QString norm = cmbCorrection->currentText();
    const kv::channels::ChannelHooks &h = channels_.hooks;
    const int tests = app_.chart->testcount();
    // The factor column gets the box's text only for the norm FIXED and is cleared for any other
    // norm, before the norm column is written and the rows are marked modified.
    for (int row = 1; row <= tests && h.SetGridText; ++row)
        h.SetGridText(row, kFactorColumn,
                      norm == QLatin1String("FIXED") ? txtFixed->text() : QString());
    setGridColumn(kNormColumn, norm);
}

void frmConfiguration::chkCilindrada_Click()
{
    if (cargando)
        return;
    if (!dialogs_.question(QStringLiteral("Displacement Correction setting has changed, do you "
                                          "want to change it in all loaded tests?"),
                           text(43, QStringLiteral("Weather Compensation")), this))
        return;
    setGridColumn(kGroupedColumn,
                  chkCilindrada->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
}

// Applies filter A and low-pass 2 to the chart, then marks the tests modified and calls the
// refresh hook with true; the marking and the message happen even with no chart.
void frmConfiguration::cmdUpdateFilter_Click()
{
    if (app_.chart) {
        app_.chart->setFilterA(kv::common::readInteger(txtFiltroA->text()));
        app_.chart->setLowPass2(chkLowPass2->isChecked() ? 1 : 0);
    }
    channels_.MarcarTestsModificados();
    if (channels_.hooks.ActualizaTodo)
        channels_.hooks.ActualizaTodo(true);
    dialogs_.information(QStringLiteral("Filters have been updated in the loaded tests"), {}, this);
}

// Sets the power unit combo to its third item and puts channel rows 2 and 3 into group 1 on the
// chart before saving the channels.
void frmConfiguration::cmd5252_Click()
{
    cmbHP->setCurrentIndex(2);
    if (app_.chart) {
        for (std::int16_t row : {2, 3})
            app_.chart->setGch(row, kv::chart::chgroup, 1);
    }
    channels_.SaveChannels();
}

void frmConfiguration::connectActions()
{
    // activated fires only on a user's choice, not on setCurrentIndex, so filling the combos
    // during loading does not run these handlers.
    connect(cmbIdioma, &QComboBox::activated, this, [this] { cmbIdioma_Click(); });
    connect(cmbFont, &QComboBox::activated, this, [this] { cmbFont_Click(); });
    connect(cmbCorrection, &QComboBox::activated, this, [this] { cmbCorrection_Click(); });
    // A factor the box refuses pushes nothing.
    connect(txtFixed, &QLineEdit::editingFinished, this, [this] {
        if (!cargando && takenNumber(kCheckedBoxes[3]))
            pushCorrection();
    });
    connect(chkCilindrada, &QCheckBox::clicked, this, [this] { chkCilindrada_Click(); });
    connect(cmdUpdateFilter, &QPushButton::clicked, this, [this] { cmdUpdateFilter_Click(); });
    connect(cmd5252, &QPushButton::clicked, this, [this] { cmd5252_Click(); });
    connect(cmdPrintColumns, &QPushButton::clicked, this, [this] {
        if (hooks_.ShowPrintColumns)
            hooks_.ShowPrintColumns(this);
    });
    connect(cmdAdvanced, &QPushButton::clicked, this, [this] {
        // The advanced panel is stretched over its parent's whole area and brought to the front;
        // cmdClose hides it again.
        frmAdvanced->setGeometry(frmAdvanced->parentWidget()->rect());
        frmAdvanced->show();
        frmAdvanced->raise();
    });
    connect(cmdClose, &QPushButton::clicked, frmAdvanced, &QWidget::hide);
}

} // namespace kv::config
