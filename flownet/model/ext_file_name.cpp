// Reading and writing the three catalogue names of a record through its short fields and the
// extended file name. The list is parsed from its end, so the first item of a kind counts.
#include "model/ext_file_name.h"

#include "model/branch.h"
#include "model/seams.h"
#include "platform/msgbox.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* kDamagedText =
    "The extended file name information for a branch has been damaged.  This can occur if this file "
    "was loaded into Version 3 of PVN.";

// The result of the last read; valid until the next one.
std::string g_result;

void report_damage() {
    plat::message_box(nullptr, kDamagedText, "Error", plat::MB_OK | plat::MB_ICONSTOP);
}

bool is_damaged(const char* text) { return text && text[0] && std::strncmp(text, "::", 2) != 0; }

void upper_case_in_place(char* text) {
    for (char* p = text; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
}

// Splits the text into its parts (index 1 to 3), with or without each item's leading "::".
void parse(const std::string& text, bool keep_separator, std::string parts[4]) {
    std::string rest = text;
    for (;;) {
        size_t dot = rest.rfind('.');
        if (dot == std::string::npos) break;
        int sep = find_last_separator(rest.c_str());
        if (sep < 0) break;
        std::string extension = rest.substr(dot);
        int part = extension == ".FLD" ? 1 : extension == ".SPC" ? 3 : 2;
        parts[part] = rest.substr(keep_separator ? sep : sep + 2);
        rest.resize(static_cast<size_t>(sep));
    }
}

void release_extended_text(BRANCH* rec) { rec->owned_text_4 = nullptr; }

}  // namespace

bool names_fluid_family(const char* fluid_file) {
    if (!fluid_file) return false;
    // Asked on every load and store of a branch: a plain scan of the short name.
    for (const char* p = fluid_file; *p; ++p)
        if (p[0] == '.' && p[1] == 'F' && p[2] == 'A' && p[3] == 'M') return true;
    return false;
}

int find_last_separator(const char* text) {
    if (!text) return -1;
    int last = -1;
    int found = 0;
    const char* from = text;
    while (const char* hit = std::strstr(from, "::")) {
        if (++found >= 20) return -1;
        last = static_cast<int>(hit - text);
        from = hit + 2;
    }
    return last;
}

namespace {

// The result becomes text[0, n): a result that already reads so is left alone (the same name is
// read again and again during a solution, and the library's assignment costs more than the look).
inline void set_result(const char* text, size_t n) {
    if (g_result.size() == n) {
        const char* held = g_result.data();
        size_t i = 0;
        while (i < n && held[i] == text[i]) ++i;
        if (i == n) return;
    }
    g_result.assign(text, n);
}

// The item of part n taken from the extended name, "" when it has none.
__attribute__((noinline)) void result_from_extended_name(const char* extended, int n) {
    std::string parts[4];
    parse(extended, false, parts);
    set_result(parts[n].data(), parts[n].size());
}

// The read of get_ext_file_name_part inside its busy scope.
inline const char* read_part(BRANCH* rec, int part) {
    terminate_branch_texts(rec);

    if (is_damaged(rec->owned_text_4)) {
        report_damage();
        rec->owned_text_4 = duplicate_owned_text("");
    }
    if (rec->owned_text_4) upper_case_in_place(rec->owned_text_4);

    // The extended name is taken apart only when the short field defers to it: most reads during
    // a solution find the name in the short field.
    const char* field;
    size_t width;
    switch (part) {
    case 1: field = rec->fluid_file; width = kFluidFileWidth; break;
    case 2: field = rec->library_file; width = kLibraryFileWidth; break;
    case 3: field = rec->pipe_spec_file; width = kPipeSpecFileWidth; break;
    default: set_result("", 0); return g_result.c_str();
    }
    if (field[0] != ':' || field[1] != ':' || field[2] != '\0') {
        // The field ends inside its width (terminated above); a short count beats the library's
        // wide reads of a record that was just copied.
        size_t length = 0;
        while (length < width && field[length] != '\0') ++length;
        set_result(field, length);
    } else if (rec->owned_text_4) {
        result_from_extended_name(rec->owned_text_4.get(), part);
    } else {
        set_result("", 0);
    }
    if (part == 2) {
        const size_t dot = g_result.rfind('.');
        if (dot != std::string::npos) g_result.resize(dot);
    }
    return g_result.c_str();
}

}  // namespace

const char* get_ext_file_name_part(BRANCH* rec, int part) {
    if (!rec) {
        g_result.clear();
        return g_result.c_str();
    }
    BusyScope busy(5000);
    return read_part(rec, part);
}

const std::string& ext_file_name_part_held(BRANCH* rec, int part) {
    // A damaged extended name is reported, and the report belongs inside the read's own scope.
    if (!rec || is_damaged(rec->owned_text_4)) return ext_file_name_part(rec, part);
    read_part(rec, part);
    return g_result;
}

bool fluid_file_names_family(BRANCH* rec) { return names_fluid_family(ext_file_name_part_held(rec, 1).c_str()); }

bool read_record_names_fluid_family(const BRANCH* rec) {
    if (!rec) return false;
    const char* field = rec->fluid_file;
    if (field[0] != ':' || field[1] != ':' || field[2] != '\0') return names_fluid_family(field);
    if (!rec->owned_text_4) return false;
    std::string parts[4];
    parse(rec->owned_text_4.get(), false, parts);
    return names_fluid_family(parts[1].c_str());
}

const std::string& ext_file_name_part(BRANCH* rec, int part) {
    get_ext_file_name_part(rec, part);
    return g_result;
}

void set_ext_file_name_part(BRANCH* rec, int part, const char* name) {
    if (!rec) return;
    // The name may live in the read buffer or in the record's own text: take a copy first.
    const std::string text = name ? name : "";
    BusyScope busy(5000);
    terminate_branch_texts(rec);
    std::string parts[4];

    if (is_damaged(rec->owned_text_4) && std::strlen(rec->owned_text_4) >= 2) {
        report_damage();
        release_extended_text(rec);
    } else if (rec->owned_text_4) {
        upper_case_in_place(rec->owned_text_4);
        parse(rec->owned_text_4.get(), true, parts);
    }

    char* field = nullptr;
    int width = 0;
    switch (part) {
    case 1: field = rec->fluid_file; width = kFluidFileWidth; break;
    case 2: field = rec->library_file; width = kLibraryFileWidth; break;
    case 3: field = rec->pipe_spec_file; width = kPipeSpecFileWidth; break;
    default: break;
    }
    if (field) {
        if (text.size() <= 12) {
            set_fixed_text(field, width, text.c_str());
            parts[part].clear();
        } else {
            set_fixed_text(field, width, "::");
            // A name over 100 characters cannot be kept; the part's earlier item stays.
            if (text.size() <= 100) parts[part] = "::" + text;
        }
    }

    std::string rebuilt = parts[1] + parts[2] + parts[3];
    release_extended_text(rec);
    if (!rebuilt.empty()) rec->owned_text_4 = duplicate_owned_text(rebuilt.c_str());
}
