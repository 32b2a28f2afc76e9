// The fluid catalogue files as PVN4 reads them: the 316-byte header of a single fluid file and
// its property tables, and the header and member list of a fluid family file (".FAM"). Every
// count is checked against the bytes the file holds, and names from records or family files
// reach the disk only as bare names inside the FLUIDS folder.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

constexpr size_t kFluidHeaderBytes = 316;
constexpr size_t kFluidRowBytes = 16;
constexpr size_t kFamilyHeaderBytes = 112;
constexpr size_t kFamilyEntryBytes = 10;

// Fluid type codes of a fluid file, which become a record's flow type.
constexpr int16_t kFluidCompressible = 0;
constexpr int16_t kFluidIncompressible = 3;

// A density or viscosity equation of a fluid file: form 0 polynomial, 1 variable powers,
// -127 none; coefficients A to G.
struct FluidEquation {
    int16_t form = -127;
    double t_min = -127.0;
    double t_max = -127.0;
    double coef[7] = {-127.0, -127.0, -127.0, -127.0, -127.0, -127.0, -127.0};
};

struct FluidFileHeader {
    int16_t version = 0;
    int16_t second_word = 0;
    std::string saved;          // the save date-time text as stored (19 characters)
    std::string fluid_class;    // trailing blanks removed
    std::string fluid_name;     // trailing blanks removed
    int16_t fluid_type = -127;
    double molecular_weight = -127.0;
    double specific_heat_ratio = -127.0;
    double critical_temperature = -127.0;   // degF
    double critical_pressure = -127.0;      // psia
    double sutherland_constant = -127.0;    // kelvin
    double reference_temperature = -127.0;  // degF
    double reference_viscosity = -127.0;    // cP
    FluidEquation density;
    FluidEquation viscosity;
    int16_t viscosity_rows = 0;
    int16_t density_rows = 0;
    int16_t pressure_rows = 0;
};

// One table row: temperature (degF, ascending) and the property value.
struct FluidTableRow {
    double T = 0;
    double value = 0;
};

// Table numbers in file order.
constexpr int kViscosityTable = 1;
constexpr int kDensityTable = 2;
constexpr int kSaturationPressureTable = 3;

struct FamilyEntry {
    double value = 0;      // the family parameter at which the member is valid
    int16_t number = 0;    // the member number that the name format turns into a file name
};

struct FamilyFile {
    int16_t member_count = 0;
    std::string parameter_name;   // trailing blanks removed
    std::string name_format;      // one integer conversion
    std::string value_format;     // one double conversion
    double smallest = -127.0;
    double largest = -127.0;
    std::vector<FamilyEntry> entries;
};

// Parses the header of a single fluid file. Refused (nothing) when the file is shorter than the
// header, a row count is negative, or the three tables would run past the end of the file.
std::optional<FluidFileHeader> parse_fluid_header(const std::vector<uint8_t>& bytes);

// Rows of table 1, 2 or 3 as the header places them; nothing when the file is too short.
std::optional<std::vector<FluidTableRow>> parse_fluid_table(const std::vector<uint8_t>& bytes,
                                                            const FluidFileHeader& header, int table);

// Parses a family file. Refused when it is too short for its member count, the count is
// negative, or either format is not exactly the one conversion it is used with.
std::optional<FamilyFile> parse_family_file(const std::vector<uint8_t>& bytes);

// A member file name from a family's name format (checked by parse_family_file).
std::string family_member_name(const FamilyFile& family, int number);

// The family's value format: exactly one conversion of a double ("%.3f", "%8.2lf", "%g") and no
// other '%'. The name format: exactly one conversion of an int ("%d", "C%02d.FLD") and no other '%'.
bool is_double_format(const std::string& format);
bool is_int_format(const std::string& format);

// The Windows path of a file in the FLUIDS folder of the installation; nothing when the name is
// not a bare file name (then it counts as missing).
std::optional<std::string> fluid_file_path(const std::string& name);

// Reads a file of the FLUIDS folder whole; nothing when the name is refused or the file cannot be
// read. A file is read once and its bytes kept, and handed out again without a copy, while its
// size and modification time stay what they were (a file saved meanwhile by the data utility is
// read again); the property lookups ask for the current fluid's file on every evaluation.
std::shared_ptr<const std::vector<uint8_t>> read_fluid_folder_file(const std::string& name);
// Forgets the kept files (a new start; tests).
void forget_fluid_folder_files();

std::string upper_case(std::string text);
