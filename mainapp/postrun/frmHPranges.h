// Whether and over which range the chart averages power: off, over an
// engine-speed range or over a time range.
#pragma once

#include "ChartFieldsWindow.h"

class QRadioButton;

namespace kv::postrun
{

class frmHPranges : public ChartFieldsWindow
{
public:
    explicit frmHPranges(ToolEnv &env, QWidget *parent = nullptr);

    // Index = the chart's EnableAverageHP.
    QList<QRadioButton *> optRange;

protected:
    void Form_Load() override;
    void apply() override;
};

} // namespace kv::postrun
