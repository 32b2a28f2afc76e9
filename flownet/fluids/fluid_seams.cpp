// Default services behind the fluid code's seams.
#include "fluids/fluid_seams.h"

#include "fluids/format_seams.h"
#include "model/diag_log.h"
#include "platform/winfile.h"

namespace {

FluidSeams make_defaults() {
    FluidSeams s;
    s.calc_error_text = [](int code, int kind) { ::calc_error_text(code, kind); };
    // One flag for the whole program: the value formatting's seam carries it already.
    s.solution_active = [] { return format_services().solution_active(); };
    s.read_file = [](const std::string& path) { return plat::read_whole_file(path); };
    return s;
}

}  // namespace

FluidSeams& fluid_seams() {
    static FluidSeams seams = make_defaults();
    return seams;
}

void reset_fluid_seams() { fluid_seams() = make_defaults(); }
