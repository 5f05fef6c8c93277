/*
 * Builds the configuration dialog, connects its controls and loads the stored settings in
 * Form_Load. Form_Load runs with cargando set, so handlers that check it neither save nor send
 * while fields are filled. While open, the dialog is registered with the device link as its
 * Configuration parameter window, and it installs a ConfigDialogModel hook that repaints
 * model-dependent controls. Update shows the parameter values the link delivers. OK saves colours,
 * the selected profile, the fields and the constants, may offer to send the teeth set-up, then
 * accepts. Both done and the destructor unregister the dialog from the link.
 */
#include "frmConfiguration.h"

#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/DynoProfiles.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/TextHelpers.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/frmLanguage.h"
#include "mainapp/devicelink/DeviceLink.h"

#include "chartcontrol/KVView38.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>

namespace kv::config
{

using kv::common::kAppSettings;
using kv::devicelink::ParamWindowSlot;

frmConfiguration::frmConfiguration(kv::common::App &app, kv::common::Dialogs &dialogs,
                                   kv::devicelink::DeviceLink &link,
                                   kv::channels::ChannelTable &channels, ConfigHooks hooks,
                                   QWidget *parent)
    : QDialog(parent), app_(app), dialogs_(dialogs), link_(link), channels_(channels),
      hooks_(std::move(hooks))
{
    // Widgets must exist before the grid helper and the signal connections refer to them.
    // Form_Load comes last, after the handlers are connected.
    buildLayout();
    ogrd_.inicializar(this, cargando, grdConstants, txtGrd, *this, app_.store, 1);
    connectHandlers();
    Form_Load();
}

void frmConfiguration::connectHandlers()
{
    connectFieldChecks();
    connectDeviceHandlers();
    connectActions();
    connect(cmdAceptar, &QPushButton::clicked, this, [this] { cmdAceptar_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCargar, &QPushButton::clicked, this, [this] { cmdCargar_Click(); });
    connect(cmdReset, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
    // activated fires only on a user choice, not on setCurrentIndex, so the add, delete and rename
    // paths call cmbBanco_Click themselves.
    connect(cmbBanco, &QComboBox::activated, this, [this] { cmbBanco_Click(); });
    // Finishing an edit of the combo's text renames the selected profile, except while loading.
    connect(cmbBanco->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!cargando)
            cmbBanco_Validate();
    });
    connect(cmdAnadir, &QPushButton::clicked, this, [this] { cmdAnadir_Click(); });
    connect(cmdEliminar, &QPushButton::clicked, this, [this] { cmdEliminar_Click(); });
    connect(txtDiametro, &QLineEdit::editingFinished, this, [this] { SaveDynoData(0); });
    // Inertia is rounded to 3 decimals before it is shown and saved, e.g. 0.12349 becomes 0.123.
    connect(txtInercia, &QLineEdit::editingFinished, this, [this] {
        const double rounded =
            kv::common::roundHalfEvenTo(kv::common::readNumber(txtInercia->text()), 3);
        txtInercia->setText(kv::common::plainDouble(rounded));
        SaveDynoData(0);
    });
    for (QRadioButton *o : optVehiculo)
        connect(o, &QRadioButton::clicked, this, [this] {
            if (!cargando)
                SaveDynoData(0);
        });
    // The colour grid is loaded lazily, only when the second-to-last tab becomes current.
    connect(pestana, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == pestana->count() - 2)
            LoadColorGrid();
    });
    connect(grd, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int col) { grdColours_DoubleClick(row, col); });
    connect(cmdDark, &QPushButton::clicked, this, [this] { cmdDark_Click(); });
    connect(cmdLight, &QPushButton::clicked, this, [this] { cmdLight_Click(); });
    connect(cmdRestore, &QPushButton::clicked, this, [this] { cmdRestore_Click(); });
}

void frmConfiguration::cmdAceptar_Click()
{
    // Colours, the selected profile, the other fields and the constants are saved in that order
    // before the dialog closes.
    SaveColorGrid();
    app_.store.write(kAppSettings, QStringLiteral("main"), QStringLiteral("sel_dyno"),
                     QString::number(sel_dyno));
    applyFields();
    SaveConstants();
    // While exporting is set, OK saves but keeps the dialog open, and the flag is cleared for the
    // next press.
    if (!exporting) {
        // The teeth set-up is offered only with the port open, the teeth changed, a model below 4
        // and the user agreeing.
        if (link_.state.link.port_open && teeth_changed && app_.cfg.device_model < 4 &&
            dialogs_.question(text(219, QStringLiteral("Send the teeth set-up to the device?")), {},
                              this))
            SendTeeth();
        accept();
    }
    exporting = false;
}

frmConfiguration::~frmConfiguration()
{
    // The destructor repeats done's unregistering so the link keeps no window or hook pointing at
    // a destroyed dialog.
    link_.windows.close(ParamWindowSlot::Configuration);
    link_.state.windows.frmConfiguration_open = false;
    link_.hooks.ConfigDialogModel = nullptr;
}

QString frmConfiguration::text(int n, const QString &english) const
{
    return kv::channels::langText(app_, n, english);
}

// The fields first show the values in app_.cfg. readProfile isn't called here, so the stored
// profile keys aren't read into them.
void frmConfiguration::Form_Load()
{
    kv::common::TranslateForm(app_, this);
    cargando = true;
    kv::common::SettingsState &c = app_.cfg;
    // A missing count or selection reads as 1.
    number_dynos = kv::common::readInteger(app_.store.read(
        kAppSettings, QStringLiteral("main"), QStringLiteral("number_dynos"), QStringLiteral("1")));
    sel_dyno = kv::common::readInteger(app_.store.read(
        kAppSettings, QStringLiteral("main"), QStringLiteral("sel_dyno"), QStringLiteral("1")));
    txtInercia->setText(kv::common::plainSingle(c.roller_inertia));
    txtDientes->setText(QString::number(c.roller_teeth));
    txtDiametro->setText(kv::common::plainSingle(c.roller_diameter));
    optVehiculo[c.vehicle_dyno != 0 ? 1 : 0]->setChecked(true);
    txtLoadCell_zero->setText(kv::common::plainSingle(c.lcell_zero));
    txtLoadCell_scale->setText(kv::common::plainSingle(c.lcell_scale));
    const kv::common::DynoList list = kv::common::LoadDynoList(app_);
    cmbBanco->clear();
    cmbBanco->addItems(list.names);
    // A negative selected index leaves no item current, so the edit text is cleared.
    cmbBanco->setCurrentIndex(list.selected);
    if (list.selected < 0)
        cmbBanco->setEditText(QString());
    cmbBanco->setVisible(true);
    UpdateDeleteButton();
    txtPrescaler->setText(QString::number(c.prescaler));

    const int tab = kv::common::readInteger(
        app_.store.read(kAppSettings, objectName(), QStringLiteral("tab"), QStringLiteral("1")));
    // A stored tab index outside the tab range falls back to tab 1. writeTab stores the index
    // again in done.
    pestana->setCurrentIndex(tab >= 0 && tab < pestana->count() ? tab : 1);
    // Each tab caption is looked up by message number, with the English text as the fallback.
    const int captions[] = {108, 231, 42, 80};
    const char *designed[] = {"Dyno", "Program", "Options", "Colours"};
    for (int i = 0; i < 4; ++i)
        pestana->setTabText(i, text(captions[i], QString::fromLatin1(designed[i])));
    if (pestana->currentIndex() == 3)
        LoadColorGrid();

    cmbIdioma->clear();
    cmbIdioma->addItems(kv::common::LanguageFileNames());
    setWindowTitle(QStringLiteral("KORVALINT-Ver ") + kv::common::VersionText());

    loadFields();
    // A stored selection outside the list names no profile: nothing is renamed.
    if (cmbBanco->currentText().isEmpty() && sel_dyno >= 1 && sel_dyno <= number_dynos) {
        cmbBanco->setEditText(c.dyno_name);
        cmbBanco_Validate();
    }
    LoadConstants();
    cargando = false;
    link_.state.windows.frmConfiguration_open = true;
    link_.windows.open(ParamWindowSlot::Configuration, this);
    // The hook captures this, so done and the destructor reset it to nullptr.
    link_.hooks.ConfigDialogModel = [this] {
        cmdSendTeeth->setEnabled(app_.cfg.device_model < 4);
        UpdateOptKVx();
        txtPrescaler->setText(QString::number(app_.cfg.prescaler));
    };
    // Runs only after the window is registered and the hook installed.
    link_.BroadcastAllParams();
    lblTests->setText(QString::number(app_.usage.number_of_tests));
    lblHours->setText(kv::common::FormatNum(app_.usage.hour_counter(), 2));
}

void frmConfiguration::writeTab()
{
    app_.store.write(kAppSettings, objectName(), QStringLiteral("tab"),
                     QString::number(pestana->currentIndex()));
}

void frmConfiguration::done(int result)
{
    writeTab();
    link_.windows.close(ParamWindowSlot::Configuration);
    link_.state.windows.frmConfiguration_open = false;
    link_.hooks.ConfigDialogModel = nullptr;
    QDialog::done(result);
}

void frmConfiguration::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    if (kv::common::LanguageDebugKey(app_, this, key, event->modifiers()))
        return;
    // Enter moves focus to the next control instead of triggering the default button.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event); // Esc closes without OK
}

bool frmConfiguration::eventFilter(QObject *watched, QEvent *event)
{
    // Clicking the background-colour label runs its handler and consumes the release.
    if (watched == lblBackColor && event->type() == QEvent::MouseButtonRelease) {
        lblBackColor_Click();
        return true;
    }
    // A line edit selects all its text on focus, so typing replaces the old value.
    if (event->type() == QEvent::FocusIn) {
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            e->selectAll();
    }
    return QDialog::eventFilter(watched, event);
}

void frmConfiguration::Update(std::int16_t &key, float &value)
{
    // Fields get a white background while the link is connected and grey otherwise.
    const QColor back =
        link_.state.link.connected != 0 ? QColor(Qt::white) : QColor(0xA0, 0xA0, 0xA0);
    if (!std::isfinite(value))
        return;
    // cargando is set so the field changes below don't trigger saves.
    cargando = true;
    const auto show = [&](QLineEdit *field, const QString &t) {
        field->setText(t);
        QPalette p = field->palette();
        p.setColor(QPalette::Base, back);
        field->setPalette(p);
    };
    // Fields with 0 decimals show the floored value, e.g. -2.5 shows as -3 and 7.9 as 7.
    const QString whole = QString::number(static_cast<qint64>(std::floor(value)));
    for (const ParamField &f : kParamFields)
        if (f.key == key)
            show(this->*f.field,
                 f.decimals == 0 ? whole : kv::common::FormatNum(value, f.decimals));
    // Key 237 selects the AWD mode by index when the value is within the combo's range. The cast
    // truncates, so 1.7 selects index 1.
    if (key == 237 && value >= 0 && value < cmdAWDmode->count())
        cmdAWDmode->setCurrentIndex(static_cast<int>(value));
    cargando = false;
}

} // namespace kv::config
