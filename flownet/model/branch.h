// The component record BRANCH: one hardware component of a branch, or the branch head (kind 10)
// that carries the branch-wide values. A branch is a doubly linked list of these records; one
// branch at a time is current in memory. All values are US customary units; -127 means "not set".
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <cstring>

// Fixed text widths, terminating NUL included.
constexpr int kPipeSpecFileWidth = 35;
constexpr int kComponentNameWidth = 40;
constexpr int kMaterialNameWidth = 30;
constexpr int kSurfaceConditionWidth = 35;
constexpr int kNominalSizeWidth = 6;
constexpr int kScheduleWidth = 6;
constexpr int kFluidFileWidth = 13;
constexpr int kCustomFluidNameWidth = 11;
constexpr int kFluidCodeWidth = 13;
constexpr int kSymbolCodeWidth = 10;
constexpr int kHardwareLabelWidth = 50;
constexpr int kLibraryFileWidth = 50;

constexpr int kStatusCount = 150;          // one status byte per parameter id 0..149
constexpr int kControlBlockSize = 19;
constexpr uint8_t kStatusNotSet = 129;     // the byte -127
constexpr uint8_t kStatusGiven = 2;
constexpr uint8_t kStatusComputed = 1;
constexpr double kNotSet = -127.0;

// A double counts as set when it lies farther than 1e-8 from the marker.
inline bool is_set(double v) { return v + 127.0 > 1e-8 || v + 127.0 < -1e-8; }

// A heap text with exactly one owner, the record that holds it. It reads like the char* it
// stands for (null when there is no text); assigning a text copies it, assigning null or another
// text releases the old one, and copying a record copies its texts, so no copy can lose or share
// one.
class OwnedText {
public:
    OwnedText() = default;
    OwnedText(const OwnedText& other);
    OwnedText(OwnedText&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
    ~OwnedText() { reset(); }
    OwnedText& operator=(const OwnedText& other);
    OwnedText& operator=(OwnedText&& other) noexcept;
    OwnedText& operator=(std::nullptr_t) { reset(); return *this; }
    OwnedText& operator=(const char* text);   // a copy of text (null for null)

    operator char*() const& { return text_; }
    // A temporary's text would be gone before it is used.
    operator char*() const&& = delete;
    char* get() const { return text_; }

    // A new owned copy of text; empty for null.
    static OwnedText copy_of(const char* text);

private:
    void reset();
    char* text_ = nullptr;
};

// The plain data of the record; a copy of it copies the owned texts too.
struct BRANCH_DATA {
    // Zeroed by BRANCH_DATA{}. A copy moves the plain fields as one block and the texts one by one:
    // the solver copies whole records hundreds of thousands of times in a solution, and a copy
    // field by field costs as much as the calculations themselves.
    BRANCH_DATA() = default;
    BRANCH_DATA(const BRANCH_DATA& other);
    BRANCH_DATA& operator=(const BRANCH_DATA& other);

    double inlet_temperature;
    double inlet_pressure;
    double inlet_density;
    double inlet_specific_volume;
    double inlet_viscosity;
    double inlet_kinematic_viscosity;
    double inlet_enthalpy;
    double inlet_entropy;
    double inside_diameter;
    double inlet_elevation;
    double inlet_mass_flow;
    double inlet_volumetric_flow;
    double inlet_velocity;
    int16_t kind;
    int16_t sub_kind;
    char pipe_spec_file[kPipeSpecFileWidth];
    char component_name[kComponentNameWidth];
    char material_name[kMaterialNameWidth];
    char surface_condition[kSurfaceConditionWidth];
    char nominal_size[kNominalSizeWidth];
    char schedule[kScheduleWidth];
    double outside_diameter;
    double geometry_67;
    double geometry_68;
    double geometry_69;
    double flow_area;
    double geometry_71;
    double geometry_45;
    double throat_diameter;
    double throat_area;
    double beta;
    double theta;
    double fitting_length;
    double bend_radius;
    double bend_angle;
    double geometry_76;
    double flow_coefficient;
    double component_coefficient;
    double expansion_factor;
    double length;
    double length_over_diameter;
    double relative_roughness;
    double absolute_roughness;
    double reynolds_number;
    double friction_factor_turbulent;
    double friction_factor;
    double k_factor;
    double outlet_temperature;
    double outlet_pressure;
    double outlet_density;
    double outlet_specific_volume;
    double outlet_viscosity;
    double outlet_kinematic_viscosity;
    double outlet_enthalpy;
    double outlet_entropy;
    double outlet_inside_diameter;
    double outlet_elevation;
    double outlet_mass_flow;
    double outlet_volumetric_flow;
    double outlet_velocity;
    int16_t fluid_state_code;
    int16_t fluid_type;
    int16_t fluid_changed;
    double molecular_weight;
    double specific_heat_ratio;
    double fluid_temperature;
    double fluid_pressure;
    double quality;
    double enthalpy;
    double specific_volume;
    double density;
    double viscosity;
    double entropy;
    double kinematic_viscosity;
    double specific_gravity;
    double fluid_value_52;
    double vapor_pressure;
    double fluid_values_58[8];
    double fluid_values_54[2];
    double degrees_superheated;
    double degrees_subcooled;
    char fluid_file[kFluidFileWidth];
    char custom_fluid_name[kCustomFluidNameWidth];
    double differential_pressure;
    double head_loss;
    double branch_pressure_drop;
    double inlet_standard_flow;
    int16_t reverse_flow;
    double branch_k_factor;
    double elevation_change;
    double inlet_mach;
    double outlet_mach;
    int16_t limited_flow;
    int16_t modified;
    int16_t fluid_command_flag;
    int16_t text_modified;
    int16_t entry_flag;
    uint8_t status[kStatusCount];
    struct BRANCH* next;
    struct BRANCH* previous;
    char fluid_code[kFluidCodeWidth];
    char symbol_code[kSymbolCodeWidth];
    double opening;
    int16_t count;
    // Set when the values were derived in a network solution without the description text: the
    // text is made where it is read (a written file, a log line, a message, and for everything the
    // solution leaves as it ends), from the values as they stand. In the space the next field's
    // alignment leaves, so the record keeps its size.
    uint8_t description_stale;
    double control_block[kControlBlockSize];
    double outlet_standard_flow;
    int16_t option_code;
    int16_t symbol_variant;
    int16_t library_value;
    double symbol_values[4];
    char hardware_label[kHardwareLabelWidth];
    char library_file[kLibraryFileWidth];
    // Heap texts: 1 parameter description, 2 parameter units or test-fluid type, 3 additional
    // description (library components), 4 the extended file name, 5 and 6 carried unread.
    OwnedText owned_text_1;
    OwnedText owned_text_2;
    OwnedText owned_text_3;
    OwnedText owned_text_4;
    OwnedText owned_text_5;
    OwnedText owned_text_6;
};

// On a cache line of its own: whole records are copied in line-wide moves hundreds of thousands
// of times in a solution, and a record that starts inside a line makes every move straddle two.
struct alignas(64) BRANCH : BRANCH_DATA {
    // Every value zero and no texts: clear_branch_record sets the not-set markers.
    BRANCH();
    // A copy of source's values, texts and links, as copy_branch_record leaves a record, written
    // once: a record cleared first and then copied over is written twice, and the solver makes
    // such copies hundreds of thousands of times in a solution.
    explicit BRANCH(const BRANCH_DATA* source) : BRANCH_DATA(*source) {}
    BRANCH(const BRANCH&) = delete;
    BRANCH& operator=(const BRANCH&) = delete;
    // Records are made and dropped as scratch space tens of thousands of times in a solution:
    // a dropped record's memory is kept for the next one instead of going back to the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
};

// The n-th owned text, n from 1 to 6 (the sixth for any other n).
inline OwnedText& owned_text(BRANCH& rec, int n) {
    switch (n) {
    case 1: return rec.owned_text_1;
    case 2: return rec.owned_text_2;
    case 3: return rec.owned_text_3;
    case 4: return rec.owned_text_4;
    case 5: return rec.owned_text_5;
    default: return rec.owned_text_6;
    }
}

// Owned texts live on the C heap, one allocation each.
OwnedText duplicate_owned_text(const char* text);   // no text for null
void release_owned_text(OwnedText& text);           // the text released, null left
// Texts made less those released: lets tests see a text that was dropped.
long owned_text_balance();
// Heap records in use on this thread (made by new, not yet deleted): lets tests see how many a
// solution holds at once.
long live_branch_records();

// Copies text into a fixed field of the given width (NUL included), cutting what does not fit.
void set_fixed_text(char* field, int width, const char* text);

// The length of a text that is usually a record's short field, counted byte by byte: the
// library's wide reads stall on a record the solver has just copied. Longer texts are finished
// by the library.
inline size_t short_text_length(const char* text) {
    constexpr size_t kShort = 64;
    size_t n = 0;
    while (n < kShort && text[n] != '\0') ++n;
    return n < kShort ? n : n + std::strlen(text + n);
}

// Ends every fixed text field of the record inside its width (texts read from files may lack
// their NUL). In line: every file-name read of a solution does it.
inline void terminate_branch_texts(BRANCH* rec) {
    if (!rec) return;
    rec->pipe_spec_file[kPipeSpecFileWidth - 1] = '\0';
    rec->component_name[kComponentNameWidth - 1] = '\0';
    rec->material_name[kMaterialNameWidth - 1] = '\0';
    rec->surface_condition[kSurfaceConditionWidth - 1] = '\0';
    rec->nominal_size[kNominalSizeWidth - 1] = '\0';
    rec->schedule[kScheduleWidth - 1] = '\0';
    rec->fluid_file[kFluidFileWidth - 1] = '\0';
    rec->custom_fluid_name[kCustomFluidNameWidth - 1] = '\0';
    rec->fluid_code[kFluidCodeWidth - 1] = '\0';
    rec->symbol_code[kSymbolCodeWidth - 1] = '\0';
    rec->hardware_label[kHardwareLabelWidth - 1] = '\0';
    rec->library_file[kLibraryFileWidth - 1] = '\0';
}

// ---- record operations ----
void clear_branch_record(BRANCH* rec);
void clear_hardware_data(BRANCH* rec);
void clear_flow_data(BRANCH* rec);
void clear_control_data(BRANCH* rec);
// Copies the blank record (every value not set, status 129, kind -127) over rec, keeping its
// texts and links; with clear_links non-zero the texts are released and the links become null.
// Prepares a heap record before it receives a copy.
void init_blank_record(BRANCH* rec, int clear_links);
void copy_branch_record(BRANCH* target, const BRANCH* source);
// A new record holding what copy_branch_record would copy into a fresh one.
std::unique_ptr<BRANCH> new_branch_copy(const BRANCH* source);
void reset_hardware_keep_size(BRANCH* rec);
void release_branch_records(BRANCH* head);
void find_spec_for_record(BRANCH* rec);
// 1 text, 2 double, 3 int16.
int param_value_type(int id);

// The fix-up of a record of an older branch file; written over the field names so that it serves
// the disk record as well as the in-memory one.
template <class Record>
void upgrade_old_record(Record& r);

// ---- the current-branch records ----
// The head of the current branch's record list (kind 10), the record being edited in the data
// dialogs (the head itself), the size a new branch's first component starts from (the editor fills
// it from what meets the branch's inlet), and the one record in which a component is calculated.
extern BRANCH current_branch_head;
extern BRANCH& current_record;
extern BRANCH BranchSizeSource;
extern BRANCH calc_record;
// Clears the three records as the program does at start; tests call it to begin from a known state.
void reset_current_branch_records();

// The six description texts of the current branch (Description dialog, branch files, reports).
struct BranchDescriptionTexts {
    char branch_name[80];
    char description[800];
    char created_by[40];
    char creation_date[20];
    char revised_by[40];
    char revision_date[20];
};
extern BranchDescriptionTexts BranchDescription;
void reset_branch_description();

// n bytes from `from` to `to` by the C library's copy, called rather than expanded in place: for
// the blocks of records and descriptions the compiler emits a string move of one word per step,
// where the library moves wide vectors.
void copy_bytes(void* to, const void* from, size_t n);

// ---- template definitions ----
#include <cmath>
#include <cstring>

template <class Record>
void upgrade_old_record(Record& r) {
    switch (r.kind) {
    case 200:
        // Older files kept the class "400" here. The class 400/600 cannot fit the six-byte field;
        // it is kept as its schedule "80", which the valve-class table shows as "400/600".
        if (std::strcmp(r.schedule, "400") == 0) std::strcpy(r.schedule, "80");
        break;
    case 500:
    case 600:
        // The integer part is taken as C does, toward zero.
        if (std::trunc(static_cast<double>(r.geometry_71)) > 3.141) {
            r.geometry_71 = -127;
            r.fitting_length = -127;
        }
        break;
    case 300:
    case 400: {
        auto od = r.outside_diameter;
        r.outside_diameter = r.throat_diameter;
        r.throat_diameter = od;
        auto s = r.status[66];
        r.status[66] = r.status[104];
        r.status[104] = s;
        break;
    }
    case 1000:
    case 1010:
        if (is_set(r.beta) && is_set(r.inside_diameter)) r.beta = r.beta / r.inside_diameter;
        break;
    default:
        break;
    }
}
