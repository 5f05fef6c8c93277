// Keeps the chart's tests in step with their grid rows: the coefficients of
// the curve computation, the power and torque curves, the unit captions.
#pragma once

#include "TestCreation.h"

namespace kv::analysis
{

// Pushes the grid row of the chart's selected test into the chart: inertia,
// the X ratio of the axis mode, weight, correction factor, and the factor
// and unit of the power and torque channels. Fills an empty correction
// factor cell of a recorded test.
void ActCoeficientesEnsayo(TestContext &ctx);

// Recomputes the selected test's curves from its kept samples, its
// coefficients applied before and after.
void RecalculaEnsayo(TestContext &ctx);

// Re-applies units and axis mode, refreshes every test's coefficients and,
// with `recalcular`, recomputes every test's curves; then rescales, redraws
// and rebuilds the grid. The selected test is kept.
void ActualizaTodo(TestContext &ctx, bool recalcular);

} // namespace kv::analysis
