// The control's item and id types now live with the model; hosts that
// include them from here still build.
#pragma once

#include "chartcontrol/model/ChartTypes.h"
