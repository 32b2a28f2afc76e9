// Fluid loading and the property questions of the calculations: density (with the compressibility
// factor of a real gas), viscosity, and the temperature at which a fluid has a given density or
// viscosity, for water, the ideal gas, custom liquids, fluid files and fluid families.
// Temperatures degF, pressures psia, densities lb/ft3, viscosities cP; -127 means no value.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "fluids/fluid_files.h"

struct BRANCH;

// The one loaded fluid and the program-wide values around it.
struct CurrentFluidRecord {
    std::string current_fluid_file;         // upper case; "" when none
    FluidFileHeader current_fluid_header;   // of the last single fluid file read
    // The bytes current_fluid_header was read from: the same bytes again need no second reading.
    std::shared_ptr<const std::vector<uint8_t>> current_fluid_bytes;
    std::string current_fluid_saved;        // its save date-time when it was first loaded
    FamilyFile branch_family;               // the last family file loaded
    std::vector<FluidTableRow> scratch_table;   // the one property table read last
    bool scratch_valid = false;
    double family_parameter = -127.0;       // where every family fluid is evaluated
    int fluid_table_limit_flag = 0;         // a clamped table lookup took an end value
};
extern CurrentFluidRecord CurrentFluid;
void reset_current_fluid();

// Makes the named fluid file current (name upper-cased in place) and, with a record, stores its
// molecular weight (48), specific heat ratio (9), specific gravity (49) and flow type (114).
// 1 when a fluid file is current afterwards; 0 for "", "CUSTOMGAS", "WATER", "CLIQUID",
// "COMPRESS.FAM", a missing or damaged file.
int load_branch_fluid(std::string& name, BRANCH* rec);
int load_branch_fluid(const char* name, BRANCH* rec);

// "Water", "Ideal Gas", the fluid name of a fluid file, the first member's for a family; "" when
// the fluid cannot be loaded (and for "CLIQUID").
std::string fluid_display_name(const std::string& name);

// Absolute viscosity; clamp 1 lets a table or the viscosity equation take its end value.
double fluid_viscosity(const std::string& name, double T, double P, int clamp);
// Density; the molecular weight serves only "CUSTOMGAS". Z (when given) receives the
// compressibility factor, or -127, for fluid files and families.
double fluid_density(const std::string& name, double T, double P, double molecular_weight, double* Z = nullptr);

double fluid_temperature_for_density(const std::string& name, double density);
double fluid_temperature_for_viscosity(const std::string& name, double viscosity);
// Fluid files hold no enthalpies: always -127.
double fluid_temperature_from_ph(const std::string& name, double P, double h);

// ---- the pieces of the lookups ----
// Reads rows of table 1 (viscosity), 2 (density) or 3 of the current fluid file into the scratch
// table; false (and no table) when the file is missing (calculation error 1) or damaged (5).
bool read_fluid_table(int table, int rows);
// Linear interpolation in a table of ascending temperatures; outside it -127, or with clamp 1 the
// end value and fluid_table_limit_flag set.
double table_value_at(const std::vector<FluidTableRow>* table, double T, int rows, int clamp);
// The temperature of the first segment of the scratch table that holds the value; -127 for none.
double table_temperature_for_value(double value, int rows);
// Equation 1 (viscosity) or 2 (density) of the current header in the given form.
double fluid_equation_value(int equation, int form, double T, int clamp);

// Hooks the data model's fluid texts (display names, the family's value and format) to these
// lookups. Called once at start-up; tests that reset the model seams call it again.
void install_fluid_model_seams();
