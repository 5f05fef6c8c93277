// The formula constants grid, and the settings export ("Save"), import
// ("Open") and "Reset ALL".
#include "frmConfiguration.h"

#include "mainapp/common/App.h"
#include "mainapp/common/DialogFolders.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/FormulaConstants.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/SettingsLoadSave.h"
#include "mainapp/common/Twips.h"
#include "mainapp/devicelink/DeviceLink.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

namespace kv::config
{

using kv::common::kAppSettings;

namespace
{

constexpr int kConstants = 15;
const QString kSection = QStringLiteral("constants");
const QString kFilter = QStringLiteral("Config files (*.cfg);;All Files (*)");
const QString kKind = QStringLiteral("config");

} // namespace

// Fills the three-column grid with one row per constant: the index, the chart's value for it (0
// when no chart is attached) and the description stored under "desc" plus the index. `cargando` is
// set false only after every row exists.
void frmConfiguration::LoadConstants()
{
    // Painting is held off while the 45 items are created, so the grid repaints once when updates
    // are turned back on.
    grdConstants->setUpdatesEnabled(false);
    grdConstants->setColumnCount(3);
    grdConstants->setRowCount(kConstants);
    grdConstants->setHorizontalHeaderLabels(
        {QStringLiteral("#"), QStringLiteral("Value"), QStringLiteral("Desc")});
    grdConstants->setColumnWidth(2, kv::common::toPixels(3000));
    for (int i = 0; i < kConstants; ++i) {
        // Constant takes a 16-bit index, so i (0 to 14) is narrowed. A value of 1.5 reaches the
        // cell as the text plainSingle gives, with leading and trailing blanks trimmed.
        const float value = app_.chart ? app_.chart->Constant(std::int16_t(i)) : 0.0f;
        const QString desc = app_.settings.GetSettingEx(
            kAppSettings, kSection, QStringLiteral("desc") + QString::number(i), QString());
        const QString cells[] = {QString::number(i), kv::common::plainSingle(value).trimmed(),
                                 desc};
        for (int col = 0; col < 3; ++col) {
            auto *item = new QTableWidgetItem(cells[col]);
            // The index column gets the palette's button brush so it looks like a header column.
            // The grid itself has no edit triggers, so no column opens Qt's own editor.
            if (col == 0) // the fixed column
                item->setBackground(grdConstants->palette().button());
            grdConstants->setItem(i, col, item);
        }
    }
    grdConstants->setUpdatesEnabled(true);
    cargando = false;
}

// Row, column and text are ignored; editing is handed to the grid object's own EditarCelda.
void frmConfiguration::EditarCelda(kv::grid::GRID &grid, int, int, const QString &)
{
    grid.EditarCelda();
}

// Every comma in the typed value becomes a dot, so "1,5" is kept as "1.5". The grid and the bool
// are left untouched.
void frmConfiguration::ValidarCelda(kv::grid::GRID &, int, QString &valor, bool &)
{
    valor.replace(QLatin1Char(','), QLatin1Char('.'));
}

// Reads the value (column 1) and description (column 2) of each of the 15 rows. It must run after
// LoadConstants has created every item, because item() gives null for a cell that has none.
void frmConfiguration::SaveConstants()
{
    std::array<kv::common::ConstantRow, kConstants> rows;
    for (int i = 0; i < kConstants; ++i)
        rows[i] = {grdConstants->item(i, 1)->text(), grdConstants->item(i, 2)->text()};
    kv::common::SaveConstants(app_, rows);
}

void frmConfiguration::cmdSave_Click()
{
    const QString path = dialogs_.getSaveFileName(
        this, QStringLiteral("Save Config File"),
        kv::common::InDialogFolder(app_, dialogs_, kKind,
                                   QStringLiteral("korvalin_") + kAppSettings +
                                       QStringLiteral(".cfg")),
        kFilter);
    // A cancelled dialog gives an empty path, and nothing is written.
    if (path.isEmpty())
        return;
    kv::common::RememberDialogFolder(dialogs_, kKind, path);
    // When the file cannot be begun, nothing runs, SettingsEndFile included. Save passes 1 here,
    // where Open passes 0.
    if (!app_.settings.SettingsBeginFile(path, 1))
        return;
    // exporting is true only while cmdAceptar_Click runs, so that handler writes its settings
    // while the export file is begun.
    exporting = true;
    cmdAceptar_Click();
    exporting = false;
    kv::common::runHook(hooks_.SaveSettings);
    SaveDynoData(0);
    // The file is ended last, after the OK handler, the SaveSettings hook and SaveDynoData have
    // all written.
    app_.settings.SettingsEndFile();
}

void frmConfiguration::cmdCargar_Click()
{
    const QString path = dialogs_.getOpenFileName(
        this, QStringLiteral("Choose a configuration file"),
        kv::common::DialogFolder(app_, dialogs_, kKind), kFilter);
    if (path.isEmpty())
        return;
    kv::common::RememberDialogFolder(dialogs_, kKind, path);
    writeTab();
    // What the file lacks keeps the value in force.
    kv::common::Settings &s = app_.settings;
    // A file that cannot be begun stops the import before any setting changes. writeTab has
    // already run.
    if (!s.SettingsBeginFile(path, 0))
        return;
    // Runs before LoadSettings, so the operator's chosen link is in force while the file's values
    // are read.
    kv::common::runHook(hooks_.ChosenLinkInForce);
    kv::common::LoadSettings(app_);
    // Checked right after reading. The result picks the closing message and is passed to the
    // LinkRead hook.
    const bool linkInFile = holdsLink(s);
    storeImportedConstants();
    // A reference to app_.cfg, so the fields below show what LoadSettings just placed there.
    const kv::common::SettingsState &c = app_.cfg;
    txtDientes->setText(QString::number(c.roller_teeth));
    txtPrescaler->setText(QString::number(c.prescaler));
    txtLoadCell_zero->setText(kv::common::plainSingle(c.lcell_zero));
    txtLoadCell_scale->setText(kv::common::plainSingle(c.lcell_scale));
    // The controller is sent only what the file carries and the import took.
    const auto took = [&s](const char *section, const char *key) {
        return s.fileHolds(QLatin1String(section), QLatin1String(key)) &&
               !s.refused(QLatin1String(section), QLatin1String(key));
    };
    // Every controller value the import took is owed until the controller's
    // report holds it, whatever model it turns out to be.
    std::set<std::int16_t> keys, sent;
    // The program's copy holds what is owed, whatever model sends it.
    if (took("cell", "zero") || took("cell", "scale")) {
        // Either load-cell key sends the whole calibration, stores both parameters locally and
        // owes both. They count as already sent only when device_model is above 2. For model 1,
        // both are owed but not in `sent`.
        SendLoadCellCal();
        link_.SetParamLocal(kv::chart::CTRL_LC_SCALE, c.lcell_scale);
        link_.SetParamLocal(kv::chart::CTRL_LC_ZERO, c.lcell_zero);
        keys.insert({kv::chart::CTRL_LC_SCALE, kv::chart::CTRL_LC_ZERO});
        if (c.device_model > 2)
            sent.insert({kv::chart::CTRL_LC_SCALE, kv::chart::CTRL_LC_ZERO});
    }
    if (took("main", "teeth")) {
        SendTeethCount();
        link_.SetParamLocal(kv::chart::CTRL_TEETH, c.roller_teeth);
        keys.insert(kv::chart::CTRL_TEETH);
        // Prescaler is marked sent together with teeth, though only teeth is added to the owed
        // keys.
        sent.insert({kv::chart::CTRL_TEETH, kv::chart::CTRL_PRESCALER});
    }
    // The ratio in force is the controller's ratio too; a file's 0 selects
    // the clamp, and the controller keeps the ratio in force.
    const bool clamp = kv::common::FileRatioSelectsClamp(app_);
    // Under the clamp the ratio is neither stored locally nor owed, and the controller keeps its
    // own.
    if (took("main", "ratio") && !clamp) {
        link_.SetParamLocal(kv::chart::CTRL_RATIO, c.rpm_ratio);
        keys.insert(kv::chart::CTRL_RATIO);
    }
    if (app_.chart) {
        const QString section = QStringLiteral("KVX_data");
        // Walks every controller key from CTRL_MIN_KEY to CTRL_MAX_KEY inclusive. A key is owed
        // when the chart names it, its table level is above 0, the file holds that name under
        // "KVX_data" and it was not refused. Under the clamp the ratio is skipped. The set drops
        // keys already inserted above.
        for (std::int16_t key = kv::chart::CTRL_MIN_KEY; key <= kv::chart::CTRL_MAX_KEY; ++key) {
            const QString name = app_.chart->GetConfigName(key);
            if (!name.isEmpty() && kv::chart::ConfigKeyTable(key).level > 0 &&
                s.fileHolds(section, name) && !s.refused(section, name) &&
                !(clamp && key == kv::chart::CTRL_RATIO))
                keys.insert(key);
        }
    }
    {
        const auto by = link_.sentByOperator();
        link_.OweImported(keys, sent);
    }
    // Refreshes every control from the settings just imported.
    Form_Load();
    const QString linkNote = hooks_.LinkRead ? hooks_.LinkRead(linkInFile) : QString();
    // What it took is in the store too, the selected profile included: the
    // next OK and the next start read them there.
    SaveDynoData(0);
    kv::common::runHook(hooks_.SaveSettings);
    const QStringList refused = s.importReport();
    const bool tookASetting = s.importReadASetting();
    s.SettingsEndFile();
    // Runs only after the file is ended.
    if (hooks_.ReloadPIDConfiguration)
        hooks_.ReloadPIDConfiguration();
    // Refused settings are listed one per line in a warning, shown before the summary.
    if (!refused.isEmpty())
        dialogs_.warning(refused.join(u'\n'), QStringLiteral("Configuration"), this);
    // With no setting read, the "nothing was changed" text wins whatever the link. Otherwise the
    // link text follows linkInFile, and the link and clamp notes are appended, each after a space.
    QString told = !tookASetting ? QStringLiteral("The file holds no setting: nothing was changed.")
                   : linkInFile  ? QStringLiteral("The file holds a controller link: the program "
                                                   "connects through it from its next start.")
                                 : QStringLiteral("The file holds no controller link: the link to "
                                                   "the controller stays as it was.");
    if (!linkNote.isEmpty())
        told += u' ' + linkNote;
    if (clamp)
        told += u' ' + clampNote(c.rpm_ratio);
    dialogs_.information(told, QStringLiteral("Configuration"), this);
}

// For inForce 2.5, the note ends with "2.5 stays in force until then."; for 0, it ends with "no
// ratio is in force until then."
QString frmConfiguration::clampNote(float inForce)
{
    const QString note =
        QStringLiteral("The file's ratio 0 selects the clamp: the ratio is measured, and nothing "
                       "is sent to the controller until a measurement gives one;");
    return inForce != 0 ? note + QStringLiteral(" %1 stays in force until then.")
                                     .arg(kv::common::plainSingle(inForce))
                        : note + QStringLiteral(" no ratio is in force until then.");
}

// True as soon as the file holds any one of the six link keys. Only presence is checked; refusal
// is not.
bool frmConfiguration::holdsLink(const kv::common::Settings &s)
{
    const std::pair<const char *, const char *> keys[] = {
        {"COMMS", "Main_COMM"},  {"TCP", "socket_type"}, {"TCP", "RemoteHost"},
        {"TCP", "TCP_port"},     {"TCP", "UDP_inPort"},  {"TCP", "UDP_outPort"}};
    return std::any_of(std::begin(keys), std::end(keys), [&s](const auto &key) {
        return s.fileHolds(QLatin1String(key.first), QLatin1String(key.second));
    });
}

// Values are copied to the store only when held and not refused. Descriptions are copied whenever
// held. Keys the file lacks leave the store as it was.
void frmConfiguration::storeImportedConstants()
{
    kv::common::Settings &s = app_.settings;
    for (int i = 0; i < kConstants; ++i) {
        const QString value = QString::number(i);
        const QString desc = QStringLiteral("desc") + value;
        // A refused number leaves the stored one as it was.
        if (s.fileHolds(kSection, value) && !s.refused(kSection, value))
            app_.store.write(kAppSettings, kSection, value,
                             s.GetSettingEx(kAppSettings, kSection, value, {}));
        if (s.fileHolds(kSection, desc))
            app_.store.write(kAppSettings, kSection, desc,
                             s.GetSettingEx(kAppSettings, kSection, desc, {}));
    }
}

// Declining changes nothing. Otherwise the whole kAppSettings section is removed from the store,
// LoadSettings reads it back with nothing stored, and Form_Load shows the result.
void frmConfiguration::cmdReset_Click()
{
    if (!dialogs_.question(text(220, QStringLiteral("Reset all settings to their defaults?")), {},
                           this))
        return;
    app_.store.remove(kAppSettings);
    kv::common::LoadSettings(app_);
    Form_Load();
}

} // namespace kv::config
