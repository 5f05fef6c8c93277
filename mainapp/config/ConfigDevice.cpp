// The controller model, the teeth and prescaler with the teeth set-up, and
// the controller parameters of models 4 and 5.
#include "frmConfiguration.h"

#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/DynoProfiles.h"
#include "mainapp/common/MainHelpers.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/ParamHold.h"
#include "mainapp/devicelink/DeviceLink.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace kv::config
{

using kv::common::i16;
using kv::common::readNumber;
using kv::common::readSingle;

using namespace kv::chart; // controller parameter keys

// Ticks the option of the configured model among 1, 3, 4 and 5; any other model leaves all of them
// unticked.
void frmConfiguration::UpdateOptKVx()
{
    for (int model : {1, 3, 4, 5})
        optKVx[model]->setChecked(model == app_.cfg.device_model);
    PaintModelFields();
}

void frmConfiguration::PaintModelFields()
{
    const int model = app_.cfg.device_model;
    // painted_model remembers the last model painted, so repeated calls for the same model do
    // nothing.
    if (model == painted_model)
        return;
    painted_model = model;
    // The load-cell fields are enabled only for models above 2.
    for (QWidget *w :
         {static_cast<QWidget *>(lblLoadCell_zero), static_cast<QWidget *>(lblLoadCell_scale),
          static_cast<QWidget *>(txtLoadCell_zero), static_cast<QWidget *>(txtLoadCell_scale)})
        w->setEnabled(model > 2);
    // Edit boxes and combos in the model 4 and 5 frame take the edit-field colour for models above
    // 3 and the button colour otherwise.
    const QPalette::ColorRole role = model > 3 ? QPalette::Base : QPalette::Button;
    const QColor colour = palette().color(role);
    for (QWidget *w : fraKV5->findChildren<QWidget *>()) {
        if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QComboBox *>(w))
            continue;
        QPalette p = w->palette();
        p.setColor(QPalette::Base, colour);
        p.setColor(QPalette::Button, colour);
        w->setPalette(p);
    }
}

void frmConfiguration::optKVx_Click(int model)
{
    if (cargando)
        return;
    // With automatic model detection on, the choice is still sent to the link but not kept in the
    // settings.
    if (app_.cfg.auto_model == 0)
        app_.cfg.device_model = static_cast<i16>(model);
    for (int m : {1, 3, 4, 5})
        optKVx[m]->setChecked(m == model);
    link_.SetDeviceModel(static_cast<i16>(model));
    PaintModelFields();
    SaveDynoData(0);
}

// The options follow the box: they are disabled and unticked while automatic detection is on.
void frmConfiguration::chkAutoKVx_Click()
{
    app_.cfg.auto_model = chkAutoKVx->isChecked() ? 1 : 0;
    for (int model : {1, 3, 4, 5}) {
        optKVx[model]->setEnabled(!chkAutoKVx->isChecked());
        if (chkAutoKVx->isChecked())
            optKVx[model]->setChecked(false);
    }
    // Returning here during loading keeps the option state just set while skipping the link hook
    // and the repaint.
    if (cargando)
        return;
    if (chkAutoKVx->isChecked() && hooks_.SetLinkState0)
        hooks_.SetLinkState0();
    PaintModelFields();
}

void frmConfiguration::txtDientes_Validate()
{
    if (cargando)
        return;
    // One byte of the frame carries the count.
    const int teeth = std::clamp<int>(kv::common::readInteger(txtDientes->text()), 1, 255);
    // For example, 0 becomes 1 and 300 becomes 255, and the box shows the clamped count.
    txtDientes->setText(QString::number(teeth));
    kv::common::SettingsState &c = app_.cfg;
    c.roller_teeth = static_cast<i16>(teeth);
    // The prescaler is recomputed from the new count and shown, then the dyno data is saved;
    // models above 3 also get both values sent at once.
    c.prescaler = kv::common::CalcPrescaler(app_, c.roller_teeth);
    txtPrescaler->setText(QString::number(c.prescaler));
    SaveDynoData(0);
    if (c.device_model > 3)
        SendTeeth();
}

void frmConfiguration::SendTeeth()
{
    SendLoadCellCal();
    SendTeethCount();
}

void frmConfiguration::SendLoadCellCal()
{
    kv::common::SettingsState &c = app_.cfg;
    // Models up to 2 have no load cell, so nothing is read or sent.
    if (c.device_model <= 2)
        return;
    c.lcell_scale = readSingle(txtLoadCell_scale->text());
    c.lcell_zero = readSingle(txtLoadCell_zero->text());
    kv::common::SetLoadCellScale(app_);
    // The value from sentByOperator is held in a local across both sends.
    const auto by = link_.sentByOperator();
    link_.SendParamValue(CTRL_LC_SCALE, c.lcell_scale);
    link_.SendParamValue(CTRL_LC_ZERO, c.lcell_zero);
}

void frmConfiguration::SendTeethCount()
{
    kv::common::SettingsState &c = app_.cfg;
    const i16 model = c.device_model;
    const int teeth = std::clamp<int>(kv::common::readInteger(txtDientes->text()), 1, 255);
    c.roller_teeth = static_cast<i16>(teeth);
    c.prescaler = kv::common::readLong(txtPrescaler->text());
    // Models below 4 take teeth and prescaler in one set-up message; model 4 sends both as
    // parameters, and above that the teeth go with a second teeth count of 0 and a prescaler of 1.
    if (model < 4) {
        link_.SendTeethSetUp(teeth, c.prescaler);
        return;
    }
    const auto by = link_.sentByOperator();
    link_.SendParamValue(CTRL_TEETH, c.roller_teeth);
    if (model == 4) {
        link_.SendParamValue(CTRL_PRESCALER, static_cast<float>(c.prescaler));
    } else {
        link_.SendParamValue(CTRL_TEETH2, 0);
        link_.SendParamValue(CTRL_PRESCALER, 1);
    }
}

void frmConfiguration::cmdSendTeeth_Click()
{
    // Sending needs an open port and the operator's confirmation.
    if (!link_.state.link.port_open) {
        dialogs_.warning(text(192, QStringLiteral("The device is not connected.")), {}, this);
        return;
    }
    if (!dialogs_.question(text(191, QStringLiteral("Send the teeth set-up to the device?")),
                           QStringLiteral("PROGRAM KV1"), this))
        return;
    SendTeeth();
    dialogs_.information(text(193, QStringLiteral("Teeth set-up sent.")), {}, this);
}

// Built once for the class: each entry pairs a member box with its controller key and the decimals
// ParamBoxDecimals gives that key, so sending and connecting walk the same nine boxes.
const std::array<frmConfiguration::ParamField, 9> frmConfiguration::kParamFields = [] {
    using kv::common::ParamBoxDecimals;
    const auto field = [](QLineEdit *frmConfiguration::*box, std::int16_t key) {
        return ParamField{box, key, ParamBoxDecimals(key)};
    };
    return std::array<ParamField, 9>{
        field(&frmConfiguration::txtP, CTRL_KP),
        field(&frmConfiguration::txtI, CTRL_TI),
        field(&frmConfiguration::txtD, CTRL_TD),
        field(&frmConfiguration::txtAirSpeedMin, CTRL_AIR_SPEED_MIN),
        field(&frmConfiguration::txtAirSpeedMax, CTRL_AIR_SPEED_MAX),
        field(&frmConfiguration::txtMinAbsRpm, CTRL_ABS_MIN_ROLLER),
        field(&frmConfiguration::txtMaxAbsRPM, CTRL_ABS_MAX_ROLLER),
        field(&frmConfiguration::txtBrakePanic, CTRL_BRAKE_PANIC),
        field(&frmConfiguration::txtBrakeOffset, CTRL_BRAKE_OFFSET),
    };
}();

void frmConfiguration::sendParamField(const ParamField &f)
{
    if (cargando)
        return;
    QLineEdit *field = this->*f.field;
    // The typed number passes through HeldValue for this key and its decimals, and the result,
    // converted to single precision, is both shown and sent.
    const float value =
        kv::common::toSingle(kv::chart::HeldValue(f.key, readNumber(field->text()), f.decimals));
    // The field shows the value sent, whether or not the link is open.
    field->setText(kv::common::FormatNum(value, f.decimals));
    const auto by = link_.sentByOperator();
    link_.SendParamValue(f.key, value, f.decimals);
}

void frmConfiguration::connectDeviceHandlers()
{
    for (int model : {1, 3, 4, 5})
        connect(optKVx[model], &QRadioButton::clicked, this,
                [this, model] { optKVx_Click(model); });
    connect(chkAutoKVx, &QCheckBox::clicked, this, [this] { chkAutoKVx_Click(); });
    connect(txtDientes, &QLineEdit::textEdited, this, [this] {
        // textEdited comes only from the operator's typing, not from setText, so loading values
        // does not mark the teeth as changed.
        if (!cargando)
            teeth_changed = true;
    });
    connect(txtDientes, &QLineEdit::editingFinished, this, [this] { txtDientes_Validate(); });
    connect(cmdSendTeeth, &QPushButton::clicked, this, [this] { cmdSendTeeth_Click(); });
    for (const ParamField &f : kParamFields) {
        // The lambda holds a reference into the static table, which outlives the dialog's
        // connections.
        connect(this->*f.field, &QLineEdit::editingFinished, this,
                [this, &f] { sendParamField(f); });
        (this->*f.field)->installEventFilter(this);
    }
    connect(cmdAWDmode, &QComboBox::activated, this, [this](int index) {
        if (cargando)
            return;
        const auto by = link_.sentByOperator();
        // The selected index itself is sent as the mode value.
        link_.SendParamValue(CTRL_4X4_MODE, static_cast<float>(index));
    });
}

} // namespace kv::config
