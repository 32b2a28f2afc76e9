// The Constant Component Data editor (module C_COMP): one component of constant resistance with
// its size, its elevation change and one resistance per flow direction, each given as L/D, K or
// Cv. The flow coefficient Cv already holds the whole loss of the component between its inlet and
// outlet, so a Cv component can have no size change and no elevation change: the editor keeps
// the two fields out of reach while a direction is Cv, and the Cv choice out of reach while the
// fields describe a change.
#pragma once
#include "platform/winui_dialog.h"
#include "platform/winui_types.h"

#include <string>
#include <vector>

namespace plat {
class Window;
}

namespace c_comp {

constexpr int kDialog = 10286;
constexpr int kClass = 10289, kName = 10290, kInlet = 10291, kOutlet = 10292, kElevation = 10293;
constexpr int kForwardLD = 10287, kForwardK = 10288, kForwardCv = 10294, kForwardValue = 10295;
constexpr int kReverseLD = 10296, kReverseK = 10297, kReverseCv = 10298, kReverseValue = 10299;
constexpr int kDefaultButton = 10324, kUnusedLabel = 10314;

// Opens the editor on the component file at path, or on a new file when path is empty, and
// returns when it closed: true when it saved the file.
bool open_c_comp_editor(plat::Window* parent, const std::string& path);
// The editor run for the task the shell recorded in the data store.
void dlg_c_comp_Create(plat::Window* parent);
bool dlg_c_comp_eh(plat::Window& win, const plat::Event& e);
void dlg_c_comp_handle_answer(int answer, const std::vector<plat::FieldValue>& values);
// The basic record and the texts the printed report takes, from the dialog values.
void dlg_c_comp_update(const std::vector<plat::FieldValue>& values);

// "EL" for an L/D button, "K" for a K button, "CV" for any other.
std::string make_resis_type(int radio_id);
// True when the texts describe a size change or an elevation change.
bool not_same_size_or_elev(const std::string& inlet, const std::string& outlet, const std::string& elevation);
// True when the text describes no elevation change: empty, or a number equal to 0.
bool no_elev(const std::string& elevation);
// The Cv rule on a freshly filled dialog: the warning when a Cv component describes a change,
// and the size and elevation fields disabled while a direction is Cv.
void check_cv_setting(plat::Dialog& dialog);
struct SizeAndElevation {
    std::string outlet, elevation;
};
// The outlet and elevation texts to store: both empty when either direction is Cv.
SizeAndElevation correct_size_and_elev(const std::string& forward_kind, const std::string& reverse_kind,
                                       const std::string& outlet, const std::string& elevation);
void setcomptitle(plat::Window& dialog);
void save_types_outlet_and_elev_for_pr(const std::string& forward_kind, const std::string& reverse_kind,
                                       const std::string& outlet, const std::string& elevation);

}  // namespace c_comp
