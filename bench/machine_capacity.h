// What the machine itself gives when every core computes: the same loop run alone, then once on
// each core at the same moment. Shared cores (two threads of one core, a host that lends its
// cores to other machines) show here, so that a contest's speed-up can be read against what the
// cores can give at all.
#pragma once

namespace bench {

/// How many times the work of one loop `cores` loops side by side get done in the time of one,
/// the median of `rounds`; `cores` when each core is a whole core of its own.
double ComputeSpeedUp(int cores, int rounds);

}  // namespace bench
