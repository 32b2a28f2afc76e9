// Conversion of the state at a pipe end between its static values and its total (stagnation)
// values: where a tee's velocity heads enter the network solution, since all legs of a tee meet at
// one total pressure. US customary units: degF, psia, lb/h, inches, lb/ft3.
#pragma once

// Kinds 1 to 3 read the static state (T, P) and write the total state (T0, P0): 1 total
// temperature of a gas, 2 incompressible, 3 compressible. Kinds 4 to 6 read T0 and P0 and write
// the static state (Ts, Ps) with its density and viscosity: 4 compressible, 5 incompressible,
// 6 static equal to total. density and viscosity become -127 first; other kinds do nothing else.
// mode and unused are not read; fluid is the fluid part of the record's extended file name.
// Worked in double precision: the junction check compares total pressures of legs whose
// difference in a large network is a few millionths of a psi, below a float's resolution.
void convert_stagnation_state(int mode, int kind, const char* fluid, double T, double P, double MW, double k,
                              double unused, double W, double D, double rho, double& T0, double& P0, double& Ts,
                              double& Ps, double& density, double& viscosity);
