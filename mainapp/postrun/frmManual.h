// The chart's manual scales: automatic or manual scaling, the five manual
// ranges and the lock of scrolling and zooming.
#pragma once

#include "ChartFieldsWindow.h"

class QCheckBox;

namespace kv::postrun
{

class frmManual : public ChartFieldsWindow
{
public:
    explicit frmManual(ToolEnv &env, QWidget *parent = nullptr);

    QCheckBox *chkManual = nullptr;
    QCheckBox *chkBlockScroll = nullptr;

protected:
    void Form_Load() override;
    void apply() override;
};

} // namespace kv::postrun
