// The PID monitor's tab control: the controller's PID mode, set-points,
// limits and gains, the ramp-mode gains and further parameters, the options
// word and the step test's settings. Every field shows the program's copy
// of a controller parameter (Update); an edited or stepped value is sent
// through SendParam as its key holds it, and its box shows what is sent.
#pragma once

#include "StepTestSettings.h"

#include <QTabWidget>

#include <array>
#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kv::common
{
class App;
}

namespace kv::devicelink
{

class DeviceLink;

class PidParamTabs : public QTabWidget
{
    Q_OBJECT
public:
    PidParamTabs(kv::common::App &app, DeviceLink &link, StepTestSettings &stepTest,
                 QWidget *parent = nullptr);
    ~PidParamTabs() override;

    void Update(std::int16_t &key, float &value);
    void Clear();
    void ShowOptionsWord();
    // The step fields and txtRPMStep from the shared values.
    void FillSharedFields();
    void Recall();

    // A field with a step: its step and decimals; false for any other.
    bool StepOf(const QLineEdit *field, double &step, int &decimals) const;
    // Page keys (raise true for the raising key) and wheel notches.
    void PageStep(QLineEdit *field, bool raise);
    void WheelStep(QLineEdit *field, int rotation);
    // The field's value after a step: sent as its key holds it (the RPM
    // step field keeps it instead).
    void SendBoxValue(QLineEdit *field);
    // The field's typed value taken (its validation).
    void Validate(QLineEdit *field);

signals:
    // The step test's recording time was taken.
    void recTimeChanged();

public:

    // A text field's row of the field table.
    struct Field;

    bool cargando = false;
    std::int32_t options_word = 0;
    std::int16_t last_model = -1;

    // Tab 0 "PID Test"
    std::array<QRadioButton *, 5> optModo{}; // no button 3
    QLineEdit *txtRPM, *txtRAMP, *txtBrake, *txtRPMStep, *txtMINRPM, *txtMAXRPM, *txtP, *txtI,
        *txtD, *txtRatio, *txtTeeth, *txtPrescaler;
    QLabel *lblTI, *lblPrescaler, *lblAWDmode;
    QComboBox *cmbAWDmode;
    // Tab 1 "Debug"
    QLineEdit *TxtPr, *TxtIr, *txtKda, *txtFilter, *txtKp_comp, *txtBrakeOffset, *txtApproximation,
        *txtAirSpeedTest, *txtConfigId;
    std::array<QCheckBox *, 6> chkOptions{}; // 1, 3 and 5
    QComboBox *cmbPWM;
    // Tab 2 "Step Test"
    QLineEdit *txtStepTestRecTime, *txtStepTestCellThreshold, *txtStepTestRpmThreshold,
        *txtStepTestFilter;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const Field *fieldOf(const QLineEdit *edit) const;
    const Field *fieldOfKey(std::int16_t key) const;
    void buildTab0();
    void buildTab1();
    void buildTab2();
    QLineEdit *addField(QWidget *tab, const char *name, int x, int y, int w = 70);
    void arrangeModel();
    void modeClicked(int index);
    void optionClicked(int index, bool checked);
    void pwmChosen(int index);
    void send(std::int16_t key, float value);
    // Sends the value nearest to `typed` that the field's key holds and its
    // box writes exactly, and shows it in the box; gives the value sent, or
    // none when the gate did not take it (the box shows the value in force).
    std::optional<float> sendHeld(QLineEdit *edit, const Field &f, double typed);

    kv::common::App &app_;
    DeviceLink &link_;
    StepTestSettings &stepTest_;
};

} // namespace kv::devicelink
