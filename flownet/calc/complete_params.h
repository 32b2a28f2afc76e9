// Completing what follows from the values known in calc_record during a component solution: the
// viscosities and a pipe's K, the thermodynamic state at the other end (steam tables or ideal
// gas), and the sonic limit of a gas component.
#pragma once
#include "model/branch.h"

#include <string>

// The answer of is_pressure_device for the kinds that can be one.
int pressure_device_of_kind(const BRANCH* rec);

// 1 for a running pump, a pressure regulator or back-pressure regulator, or a branch head ahead
// of a positive-displacement pump or set control valve. Every pass of a component calculation
// asks it several times, mostly of components of no such kind: those are answered in line.
inline int is_pressure_device(const BRANCH* rec) {
    if (!rec) return 0;
    switch (rec->kind) {
    case 10: case 1200: case 1300: case 9996: return pressure_device_of_kind(rec);
    default: return 0;
    }
}

// Each sets *changed to 1 when it stores a value; fill_dependent_parameters sets 9999 when a
// water state lies outside the steam tables.
void update_viscosity_and_friction(int* changed);
// The same for a caller that has just read the record's fluid name (part 1 of its extended file
// name) and changed none of its texts since.
void update_viscosity_and_friction(int* changed, const std::string& fluid);
void fill_dependent_parameters(int* changed);

// What the sonic-limit calculation leaves for the compressible component solution.
struct SonicLimitRecord {
    double inlet_velocity = -127.0;
    double outlet_velocity = -127.0;
    double expansion_factor = -127.0;
    int water_limit_flag = 0;   // the limit was cut at a bound of the steam tables
};
extern SonicLimitRecord SonicLimit;
void reset_sonic_limit();

// The largest flow calc_record can pass and the pressure difference at which it is reached.
void sonic_limit_calculation();
