// The test set-up panel, docked at the bottom of the gauges frame: the
// next run's name, comments, engine inertia and ratio, its weather and
// correction, its test type with the controller set points, the manual
// throttle and brake, and the Start button. What the operator enters goes
// at once into the settings state the run reads, into the live test's
// header and, for set points, to the controller.
#pragma once

#include "TestDataEnv.h"

#include "mainapp/common/WheelHook.h"
#include "mainapp/devicelink/ParamWindow.h"

#include <QHash>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QTimer;

namespace kv::setup
{

class frmTestData : public QWidget,
                    public kv::devicelink::ParamWindow,
                    public kv::common::MouseWheelTarget
{
    Q_OBJECT

public:
    explicit frmTestData(TestDataEnv &env, QWidget *parent = nullptr);
    ~frmTestData() override;

    // Public members other windows call.
    void UpdateKVxEnables();
    void CargarCajas();
    void SetEnable(bool newState);
    void Update(std::int16_t &key, float &value) override;
    void mousewheel(int &mouse_keys, int &rotation, int &xpos, int &ypos) override;
    void Form_Activate();
    void Form_Deactivate();
    // Runs the validation of the control that has the focus; false when it
    // refused the value.
    bool ValidateFocused();
    // What the run writes into the panel, with its handlers quiet: the next
    // test's name at the start of a test; after a test, the Inertial type
    // and a refresh.
    void ShowNextTestName(const QString &name);
    void SelectInertialAfterTest();
    // The closing steps (also run by close()).
    void QueryUnload();
    // The window's key handler: a virtual-key code and its modifiers.
    void keyDown(int keyCode, Qt::KeyboardModifiers modifiers);

    // Test data (tabs 0 and 1).
    void CollectTestData();
    void SendTotalInertia();
    void cmbCC_Click();
    void txtInerciaEq_Validate();
    void txtWeight_Validate();
    void txtRatio_Validate();
    void optPinza_Click(int index);
    void chkSimulate_Click();
    void cmdComments_Click();
    void cmdEmpezar_Click();
    void RatioMeasurement();

    // Test types and set points (tab 3).
    void optTestType_Click(int index);
    // The chosen test type's set points go out, as when the panel loads.
    void SendTypeSetPoints();
    void selectTestType(int index);
    void LoadTestTypeFields();
    // The step test is offered with a model 4 controller or later and a
    // recording time; greyed, it says what it needs.
    void OfferStepTest();
    void LoadAutoStartStop();
    void ApplyRampSettings();
    void SyncRampStopFields();
    void ShowDecelRate();
    // Keeps the set point typed into `box` for parameter `key` (sent with
    // `offset` added) when the key holds it, as the whole number the box
    // then shows; otherwise the box shows the kept one again, the operator
    // is told why, and false: nothing may be sent. An empty box is kept.
    bool TakeSetPoint(QLineEdit *box, std::int16_t key, const QString &name, double offset = 0);
    void txtSteady_Validate();
    void txtTargetSpeed_Validate();
    // Target Speed shows the steady target as a speed; nothing while the
    // ratio is not known.
    void ShowTargetSpeed();
    void txtRAMP_RPM_ini_Validate();
    void txtRAMP_RPM_end_Validate();
    void txtRampTime_Validate();
    void txtRAMP_Validate();
    void txtDecel_Validate();
    void txtStepMinRPM_Validate();
    void txtStepMaxRPM_Validate();
    void txtStepRPM_Validate();
    // Keeps the speed typed into `box` when the step test would take it;
    // otherwise the box shows the kept speed again, the operator is told
    // why, and false.
    bool TakeStepSpeed(QLineEdit *box, bool lowest, const QString &name);
    // The refusal of both: with `why` (not empty) the box shows `kept`, the
    // operator is told why under `name`, and false; true without a why.
    bool taken(QLineEdit *box, const QString &why, const QString &kept, const QString &name);
    void ResetStepTarget();
    void chkInicioAuto_Click();
    void chkParadaAuto_Click();
    void cmbAutoMode_Click();
    void txtRPMini_Validate();
    void txtRPMend_Validate();
    void optStopMode_Click(int index);

    // Weather, correction and gas analyser (tab 2).
    void tmrWeather_Timer();
    void ShowCorrectionFactor();
    void ShowWeatherPort();
    void optWeather_Click(int index);
    void txtTemp_Validate();
    void txtHumedad_Validate();
    void txtPresion_Validate();
    void cmbCorrection_Click();
    void cmdStartStopEGA_Click();
    void cmdZeroEGA_Click();

    // Manual throttle and brake, wheel stepping.
    void vThrottle_Change();
    void vBrake_Change();
    bool WheelStepControl(QWidget *control, int rotation);
    double StepForControl(const QWidget *control) const;
    void SendControlValue(QWidget *control);

    bool cargando = false;
    float ramp_max_rpm = 0;
    std::int16_t last_mode = 0;
    // The mode the program itself last sent (-1: none yet).
    std::int16_t sent_mode = -1;
    std::int64_t last_mode_time = 0; // monotonic ms
    bool mode_time_set = false;
    std::int16_t ega_running = 0;

    // Controls
    QTabWidget *stab;
    // Tab 0
    QLineEdit *txtTestName, *txtInerciaEq, *txtWeight;
    QComboBox *cmbCC;
    QPlainTextEdit *txtComments;
    QPushButton *cmdComments;
    QCheckBox *chkClear;
    // Tab 1
    std::array<QRadioButton *, 3> optPinza{};
    QLineEdit *txtRatio;
    QLabel *lblCalcRatio;
    QCheckBox *chkSimulate;
    // Tab 2
    std::array<QRadioButton *, 3> optWeather{};
    QPushButton *cmdWeatherConfig;
    QLabel *lblCOM, *lblCelsius, *lblmbar;
    QLineEdit *txtTemp, *txtHumedad, *txtPresion, *txtCorrFact, *txtAirDensity;
    QComboBox *cmbCorrection;
    // Tab 3
    std::array<QRadioButton *, 7> optTestType{};
    QPushButton *cmdRoad;
    QGroupBox *fraSSvalues, *fraSteady, *fraRamp, *fraStep, *fraSequencer, *fraStop;
    QComboBox *cmbAutoMode;
    QCheckBox *chkInicioAuto, *chkParadaAuto;
    QLineEdit *txtRPMini, *txtRPMend;
    std::array<QLabel *, 2> lblAuto{};
    QLineEdit *txtSteady, *txtTargetSpeed;
    QLabel *lblKmh;
    QCheckBox *chkSteadyInertia;
    QLineEdit *txtRAMP_RPM_ini, *txtRAMP_RPM_end, *txtRampTime, *txtRAMP;
    QLineEdit *txtStepMinRPM, *txtStepMaxRPM, *txtStepRPM;
    QPushButton *cmdSequencer;
    QLabel *lblSequencerFile, *lblSequencerStatus, *lblSequencer;
    std::array<QRadioButton *, 3> optStopMode{};
    std::array<QLabel *, 3> imgStop{};
    QLineEdit *txtDecel;
    QCheckBox *chkBrake;
    // Beside the tabs
    QGroupBox *fraRecord;
    QLineEdit *txtMax_Tests;
    QPushButton *cmdEmpezar;
    QCheckBox *chkCloseThrottle;
    QScrollBar *vThrottle, *vBrake;
    QLabel *lblTHR, *lblBRK;
    QPushButton *cmdStartStopEGA, *cmdZeroEGA;
    QLabel *lblEGAStatus;
    QTimer *tmrWeather;

    // Design size, twips.
    static constexpr int kDesignWidth = 13590, kDesignHeight = 3330;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    QWidget *buildDataTab();
    QWidget *buildRatioTab();
    QWidget *buildWeatherTab();
    QWidget *buildTypeTab();
    QWidget *buildSideColumn();
    void connectDataTab();
    void connectTypeTab();
    void connectWeatherTab();
    void connectSliders();
    void onValidate(QLineEdit *box, std::function<void()> handler);
    // Runs the validation of `box`, if it has one; false when it refused
    // the value, or while a refusal is shown.
    bool validate(QWidget *box);
    // Tells the operator why a value was refused; while the message shows,
    // no field is validated.
    void refuse(const QString &text);
    void load();
    void Unload();
    // Sends a set point through the parameter broadcast, kept at the
    // `decimals` its control shows (all when negative); false when it was
    // not taken.
    bool send(std::int16_t key, float value, int decimals = -1);
    // Sends the number in a box; an empty box (a value the controller does
    // not hold) sends nothing.
    void sendBox(std::int16_t key, const QLineEdit *box);
    void setSlider(QScrollBar *bar, QLabel *label, float &value, const QString &gap);
    void ModeFeedback(float value);
    void showTypeFrames(int index);
    void setRampRate(double rate);
    bool linkUp() const;
    WeatherReading station() const;
    void nextTab(int direction);

    TestDataEnv &env_;
    QHash<QWidget *, std::function<void()>> validators_;
    int refusals_ = 0;
    bool refusing_ = false;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool linkWasUp_ = false;
};

} // namespace kv::setup
