// Branch files: one branch's record list, its description texts and its solution settings in
// the 957-byte disk form BRANCH7 per record (floats for doubles), with the older record forms
// 1 (653 bytes) and 2 (729 bytes) read and converted. Version 4 is written; 1 to 4 are read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/winfile.h"

struct BRANCH;

constexpr size_t kBranch7Size = 957;
constexpr size_t kForm1Size = 653;
constexpr size_t kForm2Size = 729;
constexpr size_t kBranchTrailerSize = 1120;
constexpr size_t kVersion3TrailerSize = 400;
// Owned-text lengths travel as int16 (text plus its NUL): longer texts are cut on writing.
constexpr size_t kMaxOwnedTextLength = 32766;

// The most components a branch file's count may announce: a larger count is damage.
constexpr double kMaxBranchComponents = 1000000.0;

// Offsets of the disk record that other code reads.
constexpr size_t kB7Kind = 52;
constexpr size_t kB7Count = 727;
constexpr size_t kB7Presence = 933;

struct BRANCH7 {
    uint8_t bytes[kBranch7Size];
    BRANCH7();                 // every byte 0: presence words and the text word included
    ~BRANCH7();                // presence words back to 0
    int16_t i16(size_t off) const;
    void set_i16(size_t off, int16_t v);
    float f32(size_t off) const;
    void set_f32(size_t off, float v);
    int32_t i32(size_t off) const;
    void set_i32(size_t off, int32_t v);
};

float narrow_to_float(double x);
double widen_from_float(float f);

void to_disk_record(const BRANCH* rec, BRANCH7* disk);
void from_disk_record(const BRANCH7* disk, BRANCH* rec);
void convert_branch_records(const uint8_t* form1, BRANCH7* disk);
void copy_record_fields(const uint8_t* form2, BRANCH7* disk);
// The tail of a disk record that the older forms lack, set to the not-set markers.
void clear_network_element(BRANCH7* disk);
void init_record(BRANCH* rec, int flag);

// Reads the records and trailer after the version word into the list of head. Bounded by the
// reader's bytes: a damaged length or a short file ends the list where it is. True when the list
// ended at its count (or the lone record), false when the bytes ran out or the version is unknown.
bool read_branch_file(plat::ByteReader& in, int version, BRANCH* head, int keep_orientation);

// What the last read_branch_file that refused a file found damaged, for the message ("the
// inside diameter of component 2 is not a number"); empty when it cannot say.
const std::string& branch_file_damage();

// The current branch (current_branch_head's list, description texts, settings) as a complete
// version-4 branch file.
std::vector<uint8_t> branch_file_bytes();

// Writes the current branch: into the cache under name and key 0 while the cache is on;
// otherwise appended to stream when one is given, or saved atomically as the named file (on
// failure the branch-save message is shown and the old file stays). False on failure.
bool write_branch_file(const std::string& name, std::vector<uint8_t>* stream = nullptr);
// The same for the working file of branch n, copy `copy`: with the cache on, stored under its
// number without making its name.
bool write_working_branch_file(int32_t n, int copy);

// Reads a whole branch file from disk into the current-branch list; false when it cannot be read
// or is damaged (cut short, not a branch file): the current branch is then empty.
// The file's version word goes to *version when one is given.
bool read_branch_file_from_disk(const std::string& name, int keep_orientation, int* version = nullptr);

extern const char* const kBranchSaveFailedText;

// Why a file could not be written, when the system's error number of the failure says so in the
// user's terms: "the disk or folder is full", or "the file is read-only" for a file that exists
// and may not be written over. Empty for every other failure, which the general message covers.
std::string save_failure_reason(const std::string& name, int error_code);
// The message of a failed save of `what` ("branch", "network") as `name`: its reason when
// save_failure_reason gives one, else the general text.
std::string save_failure_text(const char* general, const std::string& what, const std::string& name,
                              int error_code);
