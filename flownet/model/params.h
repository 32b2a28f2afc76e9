// Reading and writing the values of a component record by parameter id: numbers, 16-bit
// integers, texts, and the coded setting texts of ids above 200. None of these operations touches
// a status byte, and none of them fails: an id without a value gives -127, null or "".
#pragma once
#include <cstdint>

#include "model/branch.h"

// The double field that holds parameter id (0 to 153) of the record; null when the id has none.
// The solver's inner loops go through this, so it is one switch and no search.
double* param_field(BRANCH* rec, int id);
const double* param_field(const BRANCH* rec, int id);

// The calculations read and write values by id millions of times in a network solution: the ids
// that name a plain double field are reached here without a call, the others through the
// switch of the out-of-line forms.
namespace param_detail {
constexpr int kDirectIds = 154;
struct DirectOffsets {
    int16_t offset[kDirectIds];   // byte offset of the field in the record; -1: through the switch
};
extern const DirectOffsets kDirect;
double get_param_switch(const BRANCH* rec, int id);
void set_param_switch(BRANCH* rec, int id, double value);
inline double* direct_field(const BRANCH* rec, int id) {
    if (static_cast<unsigned>(id) >= static_cast<unsigned>(kDirectIds)) return nullptr;
    const int16_t at = kDirect.offset[id];
    if (at < 0) return nullptr;
    const BRANCH_DATA* data = rec;
    return reinterpret_cast<double*>(const_cast<char*>(reinterpret_cast<const char*>(data)) + at);
}
}  // namespace param_detail

inline double get_param(const BRANCH* rec, int id) {
    if (rec)
        if (const double* f = param_detail::direct_field(rec, id)) return rec->kind == 0 ? kNotSet : *f;
    return param_detail::get_param_switch(rec, id);
}

inline void set_param(BRANCH* rec, int id, double value) {
    if (rec)
        if (double* f = param_detail::direct_field(rec, id)) {
            *f = value;
            return;
        }
    param_detail::set_param_switch(rec, id, value);
}

int get_param_int(const BRANCH* rec, int id);
void set_param_int(BRANCH* rec, int id, int value);

// A record field, or a shared buffer valid until the next call that fills it; null when the id
// has no text.
const char* get_param_text(BRANCH* rec, int id);
void set_param_text(BRANCH* rec, int id, const char* text);

// The text of a coded setting (codes above 200), in a shared buffer; "" for an unknown code or a
// setting value outside its listed range.
const char* get_setting_text(BRANCH* rec, int code);

// A double as an int16 truncated toward zero, held inside the int16 range (NaN gives 0).
int16_t double_to_int16(double value);
