// The road simulation's three charts over roller rpm 0 to 5500: the road
// load (torque and power), the valve curves with the road table, and the
// valve opening the road load needs.
#pragma once

#include "RoadLoad.h"

#include <QImage>
#include <QSize>

namespace kv::controllerwin
{

// Fills `table` (entries 0 to 11) and `maxTorque` (the largest, at least 1);
// a model that does not fit the road table gives the frame alone, a table
// of 0 and 1.
QImage PlotRoadLoad(QSize size, const RoadModel &model, RoadTableT &table, float &maxTorque);
QImage PlotValveCurves(QSize size, const ValveTable &valves, const RoadTableT &table,
                       float maxTorque, float diameter);
QImage PlotPreview(QSize size, const ValveTable &valves, const RoadModel &model);

} // namespace kv::controllerwin
