// The kinds' own editors, put where the task menu and the start argument find them.
#include "editors.h"

#include "c_comp.h"
#include "datahandling.h"
#include "flowdep.h"
#include "fluid.h"
#include "material.h"
#include "parmdep.h"
#include "pipes.h"
#include "pumps.h"
#include "sizedep.h"
#include "units.h"

namespace editors {

void register_kind_editors() {
    // The caller has loaded the file it opens (and named it the working file) or, for a new one,
    // named none; the editors read their file themselves, so they are handed its name.
    auto working_file = [](const char* letter) {
        std::string path;
        return datahandling::workingfile_of(letter, path) ? path : std::string();
    };
    registry()["D"] = [working_file](plat::Window* parent) { pumps::open_pump_editor(parent, working_file("D")); };
    registry()["M"] = [working_file](plat::Window* parent) { material::open_material_editor(parent, working_file("M")); };
    registry()["P"] = [working_file](plat::Window* parent) { pipes::open_pipe_editor(parent, working_file("P")); };
    registry()["W"] = [working_file](plat::Window* parent) { flowdep::open_flowdep_editor(parent, working_file("W")); };
    registry()["F"] = [working_file](plat::Window* parent) { Fluidbasic::open_fluid_editor(parent, working_file("F")); };
    registry()["C"] = [working_file](plat::Window* parent) { c_comp::open_c_comp_editor(parent, working_file("C")); };
    registry()["U"] = [working_file](plat::Window* parent) { units::open_unit_editor(parent, working_file("U")); };
    registry()["S"] = [working_file](plat::Window* parent) { sizedep::open_size_dep_editor(parent, working_file("S")); };
    registry()["T"] = [working_file](plat::Window* parent) { parmdep::open_parm_dep_editor(parent, working_file("T")); };
}

}  // namespace editors
