// The tools window: the acceleration filter of the power calculation,
// applied at once to the live test and every loaded test, and the
// thermocouple offsets of the older controllers. Topmost and not modal.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

namespace kv::common
{
class App;
}
namespace kv::devicelink
{
class DeviceLink;
}

namespace kv::postrun
{

struct ToolsEnv {
    kv::common::App &app;
    kv::devicelink::DeviceLink &link;
    // Set while the window is open; the connection progress window's
    // detailed form, set for good once the window has opened.
    bool &frmTools_open;
    bool &connect_details;
    // Every loaded test takes the live filters and is marked modified.
    std::function<void()> MarcarTestsModificados;
    std::function<void(bool recalculate)> ActualizaTodo;
};

class frmTools : public QDialog
{
    Q_OBJECT
public:
    explicit frmTools(ToolsEnv env, QWidget *parent = nullptr);
    ~frmTools() override;

    // Loads the controls from the live values again.
    void Form_Load();

    void sFiltroa_Scroll();
    void chkLowPass2_Click();
    void cmbT_Click(QComboBox *list, int key);

    QSlider *sFiltroa = nullptr;
    QLabel *lblFiltroa = nullptr, *lblFiltroHz = nullptr;
    QCheckBox *chkLowPass2 = nullptr;
    QComboBox *cmbT1 = nullptr, *cmbT2 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void applyToTests();

    ToolsEnv env_;
    bool busy_ = false;
};

} // namespace kv::postrun
