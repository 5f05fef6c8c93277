// Symbol export of the gauge controls library; everything else stays hidden.
#pragma once

#if defined(DIALPACK38_LIBRARY)
#define KV_GAUGES_EXPORT __attribute__((visibility("default")))
#else
#define KV_GAUGES_EXPORT
#endif
