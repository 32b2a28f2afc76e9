// The fluid files of the FLUIDS folder grouped by the class text stored in each file: what the
// fluid dialog shows. Built at start-up and again when the data utility changed a fluid file.
#pragma once
#include <string>
#include <vector>

inline constexpr int kFluidListFileCapacity = 2500;
inline constexpr int kFluidListCategoryCapacity = 50;
inline constexpr int kFluidListNameMax = 100;
inline constexpr int kFluidCategoryNameMax = 35;

struct FluidListRecord {
    struct Category {
        std::string name;        // the class text of its files
        int file_count = 0;
    };
    struct FileEntry {
        std::string name;        // file name only
        int category = 0;
    };
    std::vector<FileEntry> files;          // in the order of the folder search
    std::vector<Category> categories;      // in order of first appearance
    // The fluids step's list order: per position of its list, in the order the names were added,
    // the number of the file shown there.
    std::vector<int> list_order;
};
extern FluidListRecord FluidList;
void reset_fluid_list();

// Rebuilds FluidList from "FLUIDS\*.F??" (never "COMPRESS.FAM"); with no fluid file at all the
// previous list stays.
void list_fluid_files();

// The class and fluid name of a fluid file, or of a family file's first member; both left as
// they were when the file cannot be read.
void read_fluid_names(const std::string& file_name, std::string& fluid_class, std::string& fluid_name);
