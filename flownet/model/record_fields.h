// The calculations' names for record fields that have no parameter id. Each lives in a field of
// BRANCH that the branch files store, so that it survives a branch reload:
//   type code            symbol_code (at most 4 characters used)
//   symbol index         symbol_variant (-127 for none)
//   forward resistance   library_value (0 K, 1 Cv, 2 L/D) of a catalogue curve
//   unit type text       hardware_label (12 characters used)
//   reverse-curve flag   symbol_values[1] (1 selects the reverse catalogue curve; 0 or -127 not)
//   tee auxiliary value  symbol_values[2]
//   described marks      symbol_values[3] (bit 1 and bit 2 for the two marks)
//   valve closed mark    option_code
//   choked flag          limited_flow
//   reversed-flow flag   reverse_flow
//   fluid-state flag     fluid_changed
//   open state           opening
//   test-fluid text      owned_text_2
#pragma once
#include "model/branch.h"

#include <cstring>

inline constexpr int kTypeCodeWidth = 5;   // 4 characters and the NUL

inline const char* type_code(const BRANCH* rec) { return rec->symbol_code; }
inline void set_type_code(BRANCH* rec, const char* code) { set_fixed_text(rec->symbol_code, kTypeCodeWidth, code); }

inline int reverse_curve_flag(const BRANCH* rec) {
    double v = rec->symbol_values[1];
    return is_set(v) && v != 0.0 ? 1 : 0;
}
inline void set_reverse_curve_flag(BRANCH* rec, int flag) { rec->symbol_values[1] = flag ? 1.0 : 0.0; }

inline double tee_auxiliary_value(const BRANCH* rec) { return rec->symbol_values[2]; }
inline void set_tee_auxiliary_value(BRANCH* rec, double v) { rec->symbol_values[2] = v; }

inline void set_described_marks(BRANCH* rec) { rec->symbol_values[3] = 3.0; }

// The unit type text of a catalogue component ("English" or "Metric").
inline constexpr int kUnitTypeWidth = 13;
inline void set_unit_type_text(BRANCH* rec, const char* text) {
    set_fixed_text(rec->hardware_label, kUnitTypeWidth, text);
}
inline const char* unit_type_text(const BRANCH* rec) { return rec->hardware_label; }

// The test-fluid text of a flow-dependent catalogue component; null when absent.
inline const char* test_fluid_text(const BRANCH* rec) { return rec->owned_text_2; }
