// Pipe specifications (PIPES\*.SPC): the current specification and its size rows, the list of
// specification files, nominal sizes of diameters, the size pick list, and the translation
// between pipe schedules and valve pressure classes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct BRANCH;

inline constexpr int kSizeRowCapacity = 500;
inline constexpr int kPipeSpecListCapacity = 1000;
inline constexpr int kPipeSpecNameMax = 100;
inline constexpr int kSizePickCapacity = 1000;
inline constexpr const char* kCustomSize = "Custom Size";
inline constexpr const char* kDefaultPipeSpec = "B36_10.SPC";

struct SizeRow {
    std::string nps;        // at most 5 characters
    std::string schedule;   // at most 5 characters; "NONE" when the file has none
    double outside_diameter = -127.0;
    double wall = -127.0;
    double weight = -127.0;
    double inside_diameter() const { return outside_diameter - 2.0 * wall; }
};

struct PipeSpecRecord {
    std::string file_name = kDefaultPipeSpec;   // "Custom Size": none
    std::string save_time;
    std::string title;
    std::string surface_condition;
    double roughness = -127.0;
    double density = -127.0;
    std::vector<SizeRow> rows;                  // at most kSizeRowCapacity
};
extern PipeSpecRecord CurrentPipeSpec;

struct PipeSpecListRecord {
    std::vector<std::string> names;             // at most kPipeSpecListCapacity
};
extern PipeSpecListRecord PipeSpecList;

// Row numbers of the size pick list's entries; -1 for an empty entry.
extern int SizePickRows[kSizePickCapacity];

// The pick-list control of the open size dialog: emptied and filled by choose_pipe_size.
struct SizePickListSeams {
    std::function<void()> clear;
    std::function<void(const std::string&)> add;
};
SizePickListSeams& size_pick_list_seams();

void reset_pipe_specs();

void list_pipe_specs();
void load_pipe_spec();
// Makes a specification current and loads it.
void make_pipe_spec_current(const std::string& file_name);
// The title of a specification file; false and an empty title when it cannot be read (the
// current size table is left alone).
bool read_spec_title(std::string& title, const std::string& file_name);
std::string find_pipe_spec(const std::string& title);

void find_nominal_size(BRANCH* rec, double outside_diameter, const char* schedule);
int diameter_to_nps(const char* spec_file, double inside_diameter, std::string& nps,
                    double& outside_diameter, std::string& schedule, double& wall);
void inside_diameter_range(const std::string& spec_file, double& smallest, double& largest);
int choose_pipe_size(BRANCH* rec, double smallest, double largest, int wall_check);
void valve_class_text(BRANCH* rec);

// The standard length (inches) of a reducer or enlarger whose larger inside diameter is d.
double nominal_pipe_size(double d);

std::string schedule_to_valve_class(const std::string& schedule);
std::string valve_class_to_schedule(const std::string& valve_class);
