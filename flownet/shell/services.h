// The one place that hands the program's real implementations to the seams through which its
// subsystems meet: the branch calculations to the network solver, the data model's files and the
// batch reports; the network solver's solvability walk and flags to the calculations; the fluid
// and catalogue services to the data model; the network driver and tee solution. Start-up, the batch path, the netsolve harness and
// the integration tests call it once before they calculate anything. It needs nothing of the
// window layer: the shell's own seams are wired by install_shell_solution_services.
#pragma once

void install_program_services();

// The shared catalogues every calculation reads, loaded as start-up loads them and in its order:
// the fluid list, the compressibility chart of real gases, the component categories, the unit
// files, the pipe specifications with the default one made current, and the materials. A tool
// that solves without a window loads them too, so that it computes what the program computes.
void load_calculation_catalogues();
