// The dyno profiles: list, selection, add, remove, rename and the save of
// the shown profile fields.
#include "frmConfiguration.h"

#include "mainapp/common/App.h"
#include "mainapp/common/DynoProfiles.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/devicelink/DeviceLink.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace kv::config
{

using kv::common::dynoSection;
using kv::common::kAppSettings;

namespace
{

// Store section that holds the profile count, and, as Form_Load and OK use it, the selected
// profile number.
const QString kMain = QStringLiteral("main");

} // namespace

void frmConfiguration::UpdateDeleteButton()
{
    // Delete is enabled only while two or more profiles exist, the same bound cmdEliminar_Click
    // checks, so the last profile can't be removed.
    cmdEliminar->setEnabled(number_dynos > 1);
}

// Fills the fields from the selected profile's section. Each key the profile never stored falls
// back to the value now in app_.cfg, or to "1" for the flag keys.
void frmConfiguration::readProfile()
{
    kv::common::SettingsState &c = app_.cfg;
    const QString section = dynoSection(sel_dyno);
    const auto get = [&](const char *key, const QString &def) {
        return app_.store.read(kAppSettings, section, QString::fromLatin1(key), def);
    };
    txtDientes->setText(get("teeth", QString::number(c.roller_teeth)));
    txtDiametro->setText(get("diameter", kv::common::plainSingle(c.roller_diameter)));
    txtInercia->setText(get("inertia", kv::common::plainSingle(c.roller_inertia)));
    // Any nonzero stored vehicle_dyno ticks the second option, and "0" ticks the first.
    optVehiculo[kv::common::readNumber(get("vehicle_dyno", QStringLiteral("1"))) != 0 ? 1 : 0]
        ->setChecked(true);
    // The model is set on the link first because UpdateOptKVx and the prescaler calculation below
    // both read the model now in force.
    link_.SetDeviceModel(kv::common::readInteger(get("kvx", QStringLiteral("1"))));
    UpdateOptKVx();
    // The prescaler follows the profile's teeth under the model now in force.
    std::int16_t teeth = kv::common::readInteger(txtDientes->text());
    txtPrescaler->setText(QString::number(kv::common::CalcPrescaler(app_, teeth)));
    const int torque = kv::common::readInteger(get("torque_mode", QStringLiteral("1")));
    // A stored torque_mode outside 0..2 leaves all three options unticked.
    for (int k = 0; k < 3; ++k)
        optPar[k]->setChecked(k == torque);
    txtLoadCell_scale->setText(get("load_cell_scale", kv::common::plainSingle(c.lcell_scale)));
    txtLoadCell_zero->setText(get("load_cell_zero", kv::common::plainSingle(c.lcell_zero)));
}

void frmConfiguration::cmbBanco_Click()
{
    // cargando stops re-entry. It also stops the handlers that check it from saving while
    // readProfile rewrites the fields. Combo index 0 is profile 1.
    if (cargando || cmbBanco->currentIndex() < 0)
        return;
    sel_dyno = cmbBanco->currentIndex() + 1;
    cargando = true;
    readProfile();
    cargando = false;
}

// Renames the selected profile to the combo's edit text, saves the shown fields into it and
// reloads it. The clamp keeps sel_dyno inside the list. With 3 items and sel_dyno 5 it becomes 3,
// and with an empty list the bound is 1.
void frmConfiguration::cmbBanco_Validate()
{
    // Only a profile of the list is renamed.
    sel_dyno = std::clamp(sel_dyno, 1, std::max(cmbBanco->count(), 1));
    const QString name = cmbBanco->currentText();
    app_.store.write(kAppSettings, dynoSection(sel_dyno), QStringLiteral("name"), name);
    // An empty list gets one blank item so that setItemText at index 0 has something to rename.
    if (cmbBanco->count() == 0)
        cmbBanco->addItem(QString());
    cmbBanco->setItemText(sel_dyno - 1, name);
    // Saving before cmbBanco_Click makes the reload read back what the fields showed. When
    // cargando is set, cmbBanco_Click returns at once and nothing is reloaded.
    SaveDynoData(0);
    cmbBanco->setCurrentIndex(sel_dyno - 1);
    cmbBanco_Click();
}

void frmConfiguration::cmdAnadir_Click()
{
    // The new profile is appended at the end, so the new count is also its number. It has no
    // stored keys yet, so readProfile fills it from app_.cfg.
    ++number_dynos;
    sel_dyno = number_dynos;
    cmbBanco->addItem(QString());
    cmbBanco->setCurrentIndex(sel_dyno - 1);
    cmbBanco_Click();
    cmbBanco->setFocus();
    app_.store.write(kAppSettings, kMain, QStringLiteral("number_dynos"),
                     QString::number(number_dynos));
    UpdateDeleteButton();
}

void frmConfiguration::cmdEliminar_Click()
{
    if (number_dynos < 2)
        return;
    // The last profile is always the one removed, whatever is selected. With 3 profiles and
    // profile 1 selected, section 3 is deleted and profile 2 becomes selected.
    app_.store.remove(kAppSettings, dynoSection(number_dynos));
    --number_dynos;
    sel_dyno = number_dynos;
    cmbBanco->removeItem(cmbBanco->count() - 1);
    cmbBanco->setCurrentIndex(sel_dyno - 1);
    cmbBanco_Click();
    app_.store.write(kAppSettings, kMain, QStringLiteral("number_dynos"),
                     QString::number(number_dynos));
    UpdateDeleteButton();
}

void frmConfiguration::SaveDynoData(int n)
{
    // n == 0 means the selected profile, floored at 1 so an unset selection of 0 still writes
    // profile 1.
    const int profile = n == 0 ? std::max(sel_dyno, 1) : n;
    const QString section = dynoSection(profile);
    kv::common::Settings &s = app_.settings;
    const auto put = [&](const char *key, const QString &value) {
        s.SaveSettingEx(kAppSettings, section, QString::fromLatin1(key), value);
    };
    put("teeth", txtDientes->text());
    put("diameter", txtDiametro->text());
    put("inertia", txtInercia->text());
    // The prescaler is stored as a number reformatted by plainDouble, not as the text typed.
    put("prescale", kv::common::plainDouble(kv::common::readNumber(txtPrescaler->text())));
    put("vehicle_dyno", optVehiculo[1]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // The highest ticked torque option wins, and none ticked stores 0.
    put("torque_mode", QString::number(optPar[2]->isChecked()   ? 2
                                       : optPar[1]->isChecked() ? 1
                                                                : 0));
    // The calibration shown with this profile is the one stored with it: after
    // a profile switch the globals still hold the previous profile's values.
    put("load_cell_scale",
        kv::common::plainSingle(kv::common::readSingle(txtLoadCell_scale->text())));
    put("load_cell_zero",
        kv::common::plainSingle(kv::common::readSingle(txtLoadCell_zero->text())));
    // A zero from modelOption leaves the stored kvx key unchanged.
    if (const int model = modelOption())
        s.SaveSettingEx(kAppSettings, dynoSection(std::max(sel_dyno, 1)), QStringLiteral("kvx"),
                        QString::number(model));
    // The profile count is rewritten on each save.
    s.SaveSettingEx(kAppSettings, kMain, QStringLiteral("number_dynos"),
                    QString::number(number_dynos));
}

} // namespace kv::config
