// Pipe materials (MATLS\*.MAT): the lists of material files grouped by their specification
// title, the current material with its stress, second and tolerance tables, the allowable
// stress, the pipe's pressure rating and the wall thickness a design needs.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct BRANCH;

inline constexpr int kMaterialGroupCapacity = 50;
inline constexpr int kMaterialFileCapacity = 2500;
inline constexpr int kMaterialFileNameMax = 100;
// A material file name must fit the record's material text (parameter 107): 29 characters. Longer
// names are listed, and refused when chosen.
inline constexpr int kMaterialNameFieldMax = 29;

struct MaterialListsRecord {
    struct Group {
        std::string title;
        int file_count = 0;
    };
    struct FileEntry {
        std::string name;
        int group = 0;
    };
    std::vector<Group> groups;        // at most kMaterialGroupCapacity
    std::vector<FileEntry> files;     // at most kMaterialFileCapacity
};
extern MaterialListsRecord MaterialLists;

struct CurrentMaterialRecord {
    std::string file_name;            // empty: none chosen
    std::string title;
    std::string revision;
    std::string material;
    int16_t low_temperature = 0;      // 1 or 0
    int16_t stress_equation = 0;      // 26 B31.1, 36 B31.3 low, 37 B31.3 high, 38 plastic
    int16_t tolerance_rows = 0;
    int16_t stress_rows = 0;
    int16_t second_rows = -127;       // -127: none
};
extern CurrentMaterialRecord CurrentMaterial;

struct MaterialTablesRecord {
    // The stress table or the second table, whichever was loaded last.
    std::vector<std::array<double, 2>> two_column;
    std::vector<std::array<double, 5>> tolerance;
};
extern MaterialTablesRecord MaterialTables;

void reset_materials();

void list_materials();
bool read_material_names(const std::string& file_name, std::string& title, std::string& material);
// False, changing nothing, when the file cannot be read or is damaged (said to the user).
bool read_material_header(const std::string& file_name);
// kind 2 the stress table, 1 the second table, 3 the tolerance table.
void read_material_table(int kind, int row_count);
double allowable_stress(double temperature, int row_count);
// mode 4 outside-diameter tolerance, 5 wall tolerance, 6 the wall addition that survives it.
double mill_tolerance(double diameter, double wall, int row_count, int mode);
void pipe_pressure_rating(BRANCH* rec, int full);
double required_wall(double outside_diameter, double wall);

// Between these two calls (one size pick list) the stress message is shown at most once.
void begin_stress_message_once();
void end_stress_message_once();
