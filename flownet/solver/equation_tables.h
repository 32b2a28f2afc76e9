// What the parts of the Matrix method share beside the tables themselves (matrix_method.h): the
// list of the paths a pass met, and the note of a path whose mark or resistance changed, which
// tells the route walk where to walk again.
#pragma once
#include <cstdint>

// A path number's magnitude: a path is numbered negative at the tee it reaches.
inline int32_t mag(int32_t v) { return v < 0 ? -v : v; }

inline bool is_tee_kind(int32_t kind) { return kind >= 3 && kind <= 7; }

// Empties the list of the paths and tees a pass met, with the marks of the values in it.
void clear_path_list();

constexpr char kValueChanged = 1;   // a path's resistance: its value in the route
constexpr char kMarkChanged = 2;    // a path's mark: the walk may take another way
// Notes that the path's value or mark (kValueChanged, kMarkChanged) changed since the last walk.
void note_path_change(int32_t path, char what);
