// The solver's message pump and its plain default.
#include "solver/progress.h"

#include "platform/winui_app.h"

namespace {
void platform_pump(int) { plat::pump_waiting_messages(); }

SolverProgressSeams& storage() {
    static SolverProgressSeams s{platform_pump};
    return s;
}
}  // namespace

SolverProgressSeams& solver_progress_seams() { return storage(); }
void reset_solver_progress_seams() { storage() = SolverProgressSeams{platform_pump}; }

void pump_solver_messages(int tag) {
    const SolverProgressSeams& s = storage();
    if (s.pump_messages) s.pump_messages(tag);
}
