// The configuration dialog: the bench and its profiles, the controller
// model and teeth, the parameters of models 4 and 5, program options,
// colours and the formula constants. Most fields act at OK; profiles,
// teeth, controller parameters, colours restore, language and a few
// actions on the loaded tests act at once.
#pragma once

#include "ConfigHooks.h"

#include "mainapp/devicelink/ParamWindow.h"
#include "mainapp/widgets/GRID.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace kv::common
{
class App;
class Dialogs;
class Settings;
} // namespace kv::common

namespace kv::channels
{
class ChannelTable;
}

namespace kv::devicelink
{
class DeviceLink;
}

namespace kv::config
{

class frmConfiguration : public QDialog,
                         public kv::devicelink::ParamWindow,
                         private kv::grid::GridEvents
{
    Q_OBJECT

public:
    frmConfiguration(kv::common::App &app, kv::common::Dialogs &dialogs,
                     kv::devicelink::DeviceLink &link, kv::channels::ChannelTable &channels,
                     ConfigHooks hooks, QWidget *parent = nullptr);
    ~frmConfiguration() override;

    // Shows a controller parameter in its field.
    void Update(std::int16_t &key, float &value) override;
    // Ticks the option of the current model and repaints what depends on it.
    void UpdateOptKVx();
    // Writes the shown profile fields into profile n (0: the selected one).
    void SaveDynoData(int n);

    // The handlers, public so the program's tests drive them as the
    // operator would.
    void cmdAceptar_Click();
    void cmdSave_Click();
    void cmdCargar_Click();
    void cmdReset_Click();
    void cmbBanco_Click();
    void cmbBanco_Validate();
    void cmdAnadir_Click();
    void cmdEliminar_Click();
    void txtDientes_Validate();
    void cmdSendTeeth_Click();
    void optKVx_Click(int model);
    void chkAutoKVx_Click();
    void grdColours_DoubleClick(int row, int col);
    void cmdDark_Click();
    void cmdLight_Click();
    void cmdRestore_Click();
    void lblBackColor_Click();
    void cmbIdioma_Click();
    void cmbFont_Click();
    void cmbCorrection_Click();
    void chkCilindrada_Click();
    void cmdUpdateFilter_Click();
    void cmd5252_Click();
    void txtFiltroA_Validate();

    bool cargando = false;
    int number_dynos = 0, sel_dyno = 0;
    bool teeth_changed = false, colours_changed = false, exporting = false;
    int painted_model = 0;

    // Controls
    QTabWidget *pestana;
    QPushButton *cmdReset, *cmdCargar, *cmdSave, *cmdAceptar;
    // Dyno
    QCheckBox *chkEnableLoadCell, *chkAutoKVx;
    std::array<QRadioButton *, 6> optKVx{}; // 1, 3, 4, 5
    QLineEdit *txtLoadCell_zero, *txtLoadCell_scale, *txtDientes, *txtPrescaler;
    QLabel *lblLoadCell_zero, *lblLoadCell_scale;
    QPushButton *cmdSendTeeth;
    std::array<QRadioButton *, 2> optVehiculo{};
    std::array<QRadioButton *, 3> optPar{};
    QComboBox *cmbBanco;
    QPushButton *cmdAnadir, *cmdEliminar;
    QLineEdit *txtDiametro, *txtInercia;
    QGroupBox *fraKV5;
    QLineEdit *txtP, *txtI, *txtD, *txtAirSpeedMin, *txtAirSpeedMax, *txtMinAbsRpm, *txtMaxAbsRPM,
        *txtBrakePanic, *txtBrakeOffset;
    QComboBox *cmdAWDmode;
    // Program
    QComboBox *cmbDataTable, *cmbSalto, *cmbColumna4, *cmbColumna5;
    QComboBox *cmbHP, *cmbSpeed, *cmbTemp, *cmbPressure;
    QLineEdit *txtMaxEnsayo, *txtOffsetY, *txtMaxSpeed, *txtMaxRoller, *txtMaxEngine;
    QCheckBox *chkAutoSave;
    QComboBox *cmbIdioma, *cmbFont;
    QCheckBox *chkLogo, *chkPrintDynoDetails, *chkApaisado, *chkprint_colors, *chkDark;
    QPushButton *cmdPrintColumns, *cmd5252;
    // Options
    QCheckBox *chkWarm, *chkPotMotor, *chkLossesMethod, *chkLatestFolder, *chkSecondaryTest,
        *chkPopupMessage, *chkSequencerStatus, *chkInvertPgUp;
    QLineEdit *txtRPMstep;
    std::array<QRadioButton *, 3> optBrakeKey{};
    QLineEdit *txtRollerFilter, *txtFiltroA, *txtThermoFilter, *txtAnalogFilter;
    QLabel *lblFiltroHz;
    QCheckBox *chkLowPass2, *chkGlitchFilter, *chkCilindrada;
    QComboBox *cmbCorrection;
    QLineEdit *txtFixed;
    QPushButton *cmdUpdateFilter, *cmdAdvanced;
    QGroupBox *frmAdvanced;
    QPushButton *cmdClose;
    QCheckBox *chkShowInternalChannels, *chkChecksum, *chkDisableFeedback, *chkInverted,
        *chkInterpolacion, *chkRecalculateRatio, *chkRecordWeather, *chkOBDII_interpolation;
    QLineEdit *txtPostCount, *txtAutomaticStopThreshold;
    QLabel *lblTests, *lblHours;
    // Colours
    QTableWidget *grd;
    QLabel *lblBackColor;
    QPushButton *cmdRestore, *cmdDark, *cmdLight;
    // Constants
    QTableWidget *grdConstants;
    QLineEdit *txtGrd;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // GridEvents of the constants grid.
    void EditarCelda(kv::grid::GRID &grid, int row, int col, const QString &valor) override;
    void ValidarCelda(kv::grid::GRID &grid, int col, QString &valor, bool &cancel) override;

    void buildLayout();
    QWidget *buildDynoTab();
    QWidget *buildProgramTab();
    QWidget *buildOptionsTab();
    QWidget *buildColoursTab();
    QWidget *buildConstantsTab();
    void connectHandlers();
    void connectFieldChecks();
    void connectDeviceHandlers();
    void connectActions();

    void Form_Load();
    void loadFields();
    void applyFields();
    void FillColumnCombo(QComboBox *combo, const QString &key);
    void UpdateDeleteButton();
    void readProfile();
    void PaintModelFields();
    // The load-cell calibration (from model 3), then the teeth set-up.
    void SendTeeth();
    void SendLoadCellCal();
    void SendTeethCount();
    // The store takes what the import being read took: the file's formula
    // constants and their descriptions.
    void storeImportedConstants();
    // Whether the configuration file being read holds a controller link.
    static bool holdsLink(const kv::common::Settings &s);
    // What a file's ratio 0 does, the ratio `inForce` staying.
    static QString clampNote(float inForce);
    // A controller parameter field: its key and the decimals it shows.
    struct ParamField {
        QLineEdit *frmConfiguration::*field;
        std::int16_t key;
        int decimals;
    };
    static const std::array<ParamField, 9> kParamFields;
    // A box of the Options tab whose setting takes only some numbers, held
    // to what the import holds its setting to.
    struct CheckedBox {
        QLineEdit *frmConfiguration::*box;
        const char *name, *section, *key;
    };
    // RPM Step, the thermocouple and analog filters, the fixed factor.
    static const std::array<CheckedBox, 4> kCheckedBoxes;
    // The box's number when its setting takes it; otherwise a message says
    // so, the box shows the value in force again, and nothing.
    std::optional<double> takenNumber(const CheckedBox &checked);
    // Sends the field's number as the field shows it and its key holds.
    void sendParamField(const ParamField &f);
    void LoadColorGrid();
    void shadeRow(bool darker);
    void SaveColorGrid();
    void LoadConstants();
    void SaveConstants();
    void pushCorrection();
    void setGridColumn(int col, const QString &text);
    void writeTab();
    QString text(int n, const QString &english) const;
    int modelOption() const;

    kv::common::App &app_;
    kv::common::Dialogs &dialogs_;
    kv::devicelink::DeviceLink &link_;
    kv::channels::ChannelTable &channels_;
    ConfigHooks hooks_;
    kv::grid::GRID ogrd_;
};

} // namespace kv::config
