// Builds the "Average" test of the chosen chart tests and channel codes:
// chart test 0 and grid row 1, not recalculable.
#pragma once

#include <QList>

namespace kv::analysis
{
struct TestContext;
}
namespace kv::common
{
class Dialogs;
}

namespace kv::postrun
{

// False (after telling the operator) when the tests cannot be averaged.
bool MakeAverageTest(kv::analysis::TestContext &ctx, kv::common::Dialogs &dialogs,
                     const QList<int> &tests, const QList<int> &codes);

} // namespace kv::postrun
