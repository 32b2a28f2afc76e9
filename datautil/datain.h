// Filling an editor dialog when it opens: the loaded file's basic record placed into its
// controls, or, for a new file, the list controls given their items and first choices. Every
// choice made in a list control is recorded as that control's current_criteria.
#pragma once
#include <string>
#include <vector>

namespace plat { class Dialog; }

namespace datain {

// Value i into control i, by the control's own rule (lists, resistance-kind radio groups, the two
// check boxes passed over, text otherwise). Fails when the lists differ in length, after placing
// the pairs both have.
bool put_in_values(const std::vector<std::string>& values, const std::vector<int>& control_ids, plat::Dialog& win);

}  // namespace datain

// Fills the dialog of an editor of the kind (a FileType letter) from the loaded basic record, or
// as for a new file when none is stored or it does not fit; fails, touching nothing, for a letter
// that names no kind.
bool set_initial_data(const std::string& file_type, plat::Dialog& win);
