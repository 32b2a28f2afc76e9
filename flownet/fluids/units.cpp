// Unit files of the UNITS folder: reading, conversion between rows, unit names.
#include "fluids/units.h"

#include "fluids/param_units.h"
#include "platform/msgbox.h"
#include "platform/winfile.h"
#include "platform/winpath.h"

#include <algorithm>

// Slot 0 is a valid index, so an unassigned category number has to be -1; filling it here makes
// look-ups before the first load find no slot.
UnitTablesRecord UnitTables = [] {
    UnitTablesRecord t;
    std::fill(std::begin(t.slot_of_number), std::end(t.slot_of_number), -1);
    return t;
}();

namespace {

// Indexed by category number. units_complete skips the "NA" entries, so renaming one makes a file
// for that number required if it lies within 0 to 25.
const char* const kStandardCategoryNames[32] = {
    "Length", "Area", "Volume", "Pressure", "Velocity", "Mass Flow Rate", "Abs Vol Flow Rate",
    "Temperature", "Weight", "Density", "Time", "Power", "Energy", "Abs Viscosity",
    "Kin Viscosity", "Enthalpy", "Specific Heat", "NA", "Pressure Drop", "Specific Volume",
    "Entropy", "Frictional Head Loss", "NA", "Angular Measure", "NA", "NA", "NA",
    "Material Stress", "Flow Resistance", "Std Vol Flow Rate", "Horsepower", "NA",
};

// Unit file layout: the common 24-byte header, the category name, the category number, the
// standard-unit count, the row count, then the rows.
constexpr size_t kHeaderBytes = 24;
constexpr size_t kCategoryNameWidth = 30;
// Each text field takes one byte more than its width: 24 + 31 + three 2-byte counts = 61, and a
// row is 8 + 8 + 21 = 37. A file with 3 rows is therefore exactly 61 + 3 * 37 = 172 bytes long.
constexpr size_t kRowsStart = 61;
constexpr size_t kUnitNameWidth = 20;
constexpr size_t kRowBytes = 37;

// The slot a category argument stands for, or -1.
int slot_for(int category, int by_number) {
    // With by_number 1 the argument is a category number and goes through slot_of_number; with
    // another value it is already a slot index.
    if (by_number == 1) {
        if (category < 0 || category >= kUnitCategoryNumbers) return -1;
        return UnitTables.slot_of_number[category];
    }
    if (category < 0 || category >= static_cast<int>(UnitTables.slots.size())) return -1;
    return category;
}

bool row_exists(int slot, int row) {
    // The slot test comes first because slot_for may give -1, which must not index the slots.
    return slot >= 0 && row >= 0 && row < UnitTables.slots[slot].row_count;
}

}  // namespace

const char* standard_category_name(int number) {
    if (number < 0 || number >= 32) return "NA";
    return kStandardCategoryNames[number];
}

void blank_high_chars(std::string& text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) >= 128) c = ' ';
}

std::string catalogue_text(std::string text) {
    // Blanking comes before trimming, so that high characters at the end of the text are trimmed
    // away as well.
    blank_high_chars(text);
    return plat::trim_right_blanks(text);
}

void report_damaged_catalogue(const std::string& path) {
    plat::message_box(nullptr, "The file '" + path + "' is damaged and cannot be read.", "Error",
                      plat::MB_OK | plat::MB_ICONERROR);
}

void reset_unit_tables() {
    UnitTables.slots.clear();
    std::fill(std::begin(UnitTables.slot_of_number), std::end(UnitTables.slot_of_number), -1);
}

// Adds one file as a new slot. The slot is filled locally and appended only after the last row has
// been read, so a false return leaves UnitTables as it was.
bool read_unit_file(const std::string& file_name) {
    if (file_name.size() > static_cast<size_t>(kUnitFileNameMax)) return false;
    if (UnitTables.slots.size() >= static_cast<size_t>(kUnitSlotMax)) return false;
    // The name comes from the folder listing; it still has to be a bare name of that folder.
    auto path = plat::checked_join(plat::install_folder() + "UNITS\\", file_name);
    if (!path) return false;
    auto bytes = plat::read_whole_file(*path);
    if (!bytes) return false;

    plat::ByteReader in(*bytes);
    UnitSlot slot;
    int16_t number = 0, standard_count = 0, row_count = 0;
    if (!in.skip(kHeaderBytes) || !in.fixed_text(slot.category_name, kCategoryNameWidth) ||
        !in.i16(number) || !in.i16(standard_count) || !in.i16(row_count))
        return false;
    // The file ends after its last row: a count that disagrees with the bytes (rows missing, a
    // byte inserted or appended, text where the counts belong) is damage.
    if (row_count < 0 || kRowsStart + static_cast<size_t>(row_count) * kRowBytes != bytes->size())
        return false;
    // The length check has already ruled out a negative count and one larger than the file can
    // hold, so the resize is bounded by the file's size.
    slot.rows.resize(static_cast<size_t>(row_count));
    for (UnitRow& row : slot.rows) {
        if (!in.f64(row.factor) || !in.f64(row.offset) || !in.fixed_text(row.name, kUnitNameWidth))
            return false;
        blank_high_chars(row.name);
    }
    slot.row_count = row_count;
    slot.file_name = file_name;

    const int index = static_cast<int>(UnitTables.slots.size());
    UnitTables.slots.push_back(std::move(slot));
    // A second file with the same number takes over the number, while the earlier one stays
    // reachable by its slot index. Temperature differences have no file of their own here and
    // share the temperature slot.
    if (number >= 0 && number <= 29) {
        UnitTables.slot_of_number[number] = index;
        if (number == kUnitCategoryTemperature) UnitTables.slot_of_number[kUnitCategoryTempDifference] = index;
    } else {
        // A number outside 0 to 29 is replaced by one derived from the slot: the file in slot 3
        // gets number 33.
        UnitTables.slot_of_number[30 + index] = index;
    }
    return true;
}

void load_unit_files() {
    // Without the reset a reload would append to the old slots and run into the slot limit.
    reset_unit_tables();
    UnitTables.slots.reserve(kUnitSlotMax);
    for (const plat::FoundFile& f : plat::find_files(plat::install_folder() + "UNITS\\*.UNI")) {
        if (UnitTables.slots.size() >= static_cast<size_t>(kUnitSlotMax)) break;
        if (f.is_folder) continue;
        // The result is ignored on purpose of the loop's flow: a file that fails is skipped and
        // the next one is still read.
        read_unit_file(f.name);
    }
    fall_back_missing_display_rows();
}

double convert_units(int category, int from_row, int to_row, double value, int by_number) {
    if (category == kUnitCategoryUnitless) return value;
    const int slot = slot_for(category, by_number);
    // These numbers have no convertible rows, so the value passes through before the row check
    // could turn it into -127. The test needs by_number 1, since a slot index may equal one of
    // them.
    if (by_number == 1 && (category == kUnitCategoryPercent || category == kUnitCategoryNps ||
                           category == kUnitCategoryDiameters))
        return value;
    if (!row_exists(slot, from_row) || !row_exists(slot, to_row)) return -127.0;
    const UnitRow& from = UnitTables.slots[slot].rows[from_row];
    const UnitRow& to = UnitTables.slots[slot].rows[to_row];
    if (by_number == 1 && category == kUnitCategoryTempDifference)
        return value * to.factor / from.factor;
    // Factors and offsets relate each row to a common unit. With rows of factor 1, offset 0 and
    // factor 1.8, offset 32, a value of 100 becomes 100 * 1.8 / 1 + 32 = 212; as a temperature
    // difference, 10 becomes 18 because the offsets are left out.
    return (value - from.offset) * to.factor / from.factor + to.offset;
}

std::string get_unit_name(int category, int row, int by_number) {
    if (by_number == 1) {
        switch (category) {
        case kUnitCategoryAuto: return "AUTO";
        case kUnitCategoryPercent: return "%";
        case kUnitCategoryNps: return "inch NPS";
        case kUnitCategoryDiameters: return "diameters";
        // Reads the name from the temperature category, matching the slot that both numbers share.
        case kUnitCategoryTempDifference: return get_unit_name(kUnitCategoryTemperature, row, 1);
        case kUnitCategoryUnitless: return "";
        default: break;
        }
    }
    const int slot = slot_for(category, by_number);
    if (!row_exists(slot, row)) return "**ERROR**";
    return UnitTables.slots[slot].rows[row].name;
}

int16_t category_unit_count(int category, int by_number) {
    const int slot = slot_for(category, by_number);
    return slot < 0 ? 0 : UnitTables.slots[slot].row_count;
}

int units_complete() {
    // Categories above 25 are not required: a missing Material Stress file (27) still counts as
    // complete.
    for (int n = 0; n <= 25; ++n) {
        if (std::string_view(kStandardCategoryNames[n]) == "NA") continue;
        if (UnitTables.slot_of_number[n] < 0) return 0;
    }
    return 1;
}

std::vector<std::string> unit_category_names() {
    std::vector<std::string> names;
    names.reserve(UnitTables.slots.size() + 1);
    for (const UnitSlot& s : UnitTables.slots) names.push_back(s.category_name);
    // The names stand in slot order and end with one empty entry, so the list is one longer than
    // the number of slots.
    names.emplace_back();
    return names;
}
