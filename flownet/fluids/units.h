// Unit categories read from the unit files of the UNITS folder, and the conversion of a value
// between two units of one category. Every calculation works in one fixed unit per quantity;
// these tables turn values into the units the user chose and back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Category numbers with a meaning of their own.
inline constexpr int kUnitCategoryPercent = 17;       // no file, name "%", never converted
inline constexpr int kUnitCategoryNps = 22;           // no file, name "inch NPS", never converted
inline constexpr int kUnitCategoryDiameters = 24;     // no file, name "diameters", never converted
inline constexpr int kUnitCategoryTempDifference = 25;// the Temperature rows without their offsets
inline constexpr int kUnitCategoryTemperature = 7;
inline constexpr int kUnitCategoryUnitless = 999;     // never converted, empty name
inline constexpr int kUnitCategoryAuto = -127;        // name "AUTO"

inline constexpr int kUnitSlotMax = 100;              // unit files loaded at most
inline constexpr int kUnitCategoryNumbers = 130;      // 0..29 standard, 30 + slot further
inline constexpr int kUnitFileNameMax = 100;          // longer file names are skipped

// One unit of a category: value in this unit = value in the reference unit * factor + offset.
struct UnitRow {
    double factor = 1.0;
    double offset = 0.0;
    std::string name;      // at most 20 characters
};

// One loaded unit file.
struct UnitSlot {
    std::string category_name;   // as the file names it
    std::string file_name;       // without folder
    int16_t row_count = 0;
    std::vector<UnitRow> rows;
};

struct UnitTablesRecord {
    std::vector<UnitSlot> slots;                 // in load order, at most kUnitSlotMax
    int slot_of_number[kUnitCategoryNumbers];    // -1: no file loaded for that number
};
extern UnitTablesRecord UnitTables;

// Empties the tables (every category without a file).
void reset_unit_tables();

// (Re)loads every "UNITS\*.UNI" of the installation folder, then lets display rows that no longer
// exist fall back to their base rows.
void load_unit_files();

// Reads one unit file of the UNITS folder into the next free slot. False when the file was
// skipped (name too long or not a bare name, missing, damaged, tables full).
bool read_unit_file(const std::string& file_name);

// Converts value from one row of a category to another. by_number 1: category is a category
// number (the special numbers apply); otherwise a slot index. -127 when a row does not exist.
double convert_units(int category, int from_row, int to_row, double value, int by_number);

// Display name of a unit row; "**ERROR**" for a row the category does not have.
std::string get_unit_name(int category, int row, int by_number);

// Row count of a category (by number 1) or slot; 0 when nothing is loaded for it.
int16_t category_unit_count(int category, int by_number);

// 1 when every standard category 0..25 with a name other than "NA" has a loaded unit file.
int units_complete();

// Standard category name by number 0..31 ("NA" for numbers without a standard category).
const char* standard_category_name(int number);

// Category names of the loaded slots, in load order, ended by an empty entry.
std::vector<std::string> unit_category_names();

// Replaces every character of code 128 or above by a blank, in place.
void blank_high_chars(std::string& text);
// A text field of a catalogue file as it is shown: high characters blanked, trailing blanks dropped.
std::string catalogue_text(std::string text);
// Tells the user that a catalogue file is damaged (its length disagrees with what it holds), so that
// it is not taken as good; the file is then read as if it were missing.
void report_damaged_catalogue(const std::string& path);
