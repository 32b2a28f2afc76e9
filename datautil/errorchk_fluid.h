// The point counts of the fluid rules, which the material rules use on the stress table too.
#pragma once
#include "errorchk.h"

namespace errorchk {

// True when at least two rows have cell 1 and cell 2 filled (density points of a fluid, stress
// points of a material); rows too short are passed over. Callers pass 0 as the count.
bool atleasttwodensitypts(const TextTable& rows, int count);
// The same with cell 1 and cell 3 (viscosity points; a material's third stress value).
bool atleasttwoviscositypts(const TextTable& rows, int count);

}  // namespace errorchk
