// The three catalogue file names of a record (1 fluid, 2 library component, 3 pipe
// specification): short names in the record's fixed fields, longer ones (up to 100 characters)
// in the extended file name, the record's fourth owned text, as "::name" items.
#pragma once
#include <string>

struct BRANCH;

// The name of the part, "" when there is none; part 2 comes without its extension. The result
// lives in a shared buffer overwritten by the next call.
const char* get_ext_file_name_part(BRANCH* rec, int part);
// The same read, as the shared buffer itself: a copy of it needs no count of its length, which
// stalls on the bytes the read has only just written.
const std::string& ext_file_name_part(BRANCH* rec, int part);
void set_ext_file_name_part(BRANCH* rec, int part, const char* name);

// ext_file_name_part for a caller that holds a busy level of its own around the read (the branch
// loads and stores, the component calculation): the read's own busy scope would change nothing
// there and is left out, unless the extended name is damaged and has to be reported.
const std::string& ext_file_name_part_held(BRANCH* rec, int part);
// names_fluid_family(get_ext_file_name_part(rec, 1)) for the branch loads and stores, read as
// ext_file_name_part_held reads.
bool fluid_file_names_family(BRANCH* rec);
// fluid_file_names_family of a record whose texts a read has already ended, upper-cased and found
// sound, without touching the record or the read's result.
bool read_record_names_fluid_family(const BRANCH* rec);

// Whether a fluid file name is a gas family's (holds ".FAM"); false for null.
bool names_fluid_family(const char* fluid_file);

// Position of the last "::" in text; -1 when text is null, holds none, or holds 20 or more.
int find_last_separator(const char* text);
