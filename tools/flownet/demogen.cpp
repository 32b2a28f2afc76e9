// demogen FOLDER: builds the demo networks of the installation folder (a pumped cooling-water
// loop, a steam header, a compressed-air ring main), tries to solve each with the headless
// harness (each demo's methods in turn) and writes it through the
// program's network writer into FOLDER as COOLING.NET, STEAM.NET and AIR.NET. A network is
// saved solved only when a solution converged with its flows balanced at every junction,
// otherwise as built; the harness's verdicts are printed so that they show in the build log.
// Exit code 0 when every file was written.
//
// The installation folder (for the steam tables, fluid, pump and unit files) comes from
// PVN_INSTALL_DIR, or is the folder above FOLDER when that is not set; the working folder comes
// from PVN_DRIVE_ROOT, as for every program here.
#include "netbuild/demo_networks.h"
#include "netbuild/network_builder.h"

#include "fluids/units.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/network_file.h"
#include "platform/msgbox.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "shell/services.h"
#include "solver/harness.h"
#include "solver/solution_tables.h"
#include "solver/walk_state.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "generator_setup.h"
#include <string>
#include <vector>

namespace {

struct MethodName {
    HarnessMethod method;
    const char* name;
};
const MethodName kSingleLoop{HarnessMethod::SingleLoop, "Single Loop"};
const MethodName kSequential{HarnessMethod::Sequential, "Sequential"};
const MethodName kMatrix{HarnessMethod::Matrix, "Matrix"};

// Each demo is solved by its methods in turn and saved by the first that converges, with that
// method selected in the file.
struct Demo {
    const char* file;
    void (*build)();
    std::vector<MethodName> methods;
};

// A solution is kept only when the harness reports convergence and the flows balance at every
// junction to the solution tolerance; otherwise the network is shipped as built. Each method
// starts from the network as built, in a process of its own.
constexpr double kBalanceTolerance = 1e-4;


bool save(const std::string& path) {
    if (save_network_file(0, 0, path)) return true;
    std::fprintf(stderr, "demogen: could not write %s\n", path.c_str());
    return false;
}

// Each attempt runs in a child process with a time limit: a solver that does not come back must
// not hold up the build. The child saves the solved network itself and exits 0.
constexpr unsigned kAttemptSeconds = 30;

bool attempt(const Demo& d, const MethodName& m, const std::string& path) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        alarm(kAttemptSeconds);
        reset_solution_tables();
        reset_walk_state();
        d.build();
        std::printf("%s, %s method:\n", d.file, m.name);
        const HarnessResult r = solve_loaded_network(m.method, stdout);
        const double imbalance = junction_flow_imbalance();
        std::printf("%s, %s method: harness exit code %d, %s (%d branches, %d passes); junction imbalance %s\n",
                    d.file, m.name, r.exit_code, r.message.c_str(), r.branches, r.passes,
                    is_set(imbalance) ? std::to_string(imbalance).c_str() : "not known (a flow is missing)");
        const bool solved = r.exit_code == 0 && is_set(imbalance) && imbalance <= kBalanceTolerance;
        const bool saved = solved && save(path);
        std::fflush(stdout);
        _exit(saved ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    if (WIFSIGNALED(status)) {
        std::printf("%s, %s method: stopped after %u seconds\n", d.file, m.name, kAttemptSeconds);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool generate(const Demo& d, const std::filesystem::path& folder) {
    const std::string path = (folder / d.file).string();
    reset_solution_tables();
    reset_walk_state();
    d.build();
    std::printf("%s: %d elements (%d tees and crosses)\n", d.file, Network.ElementCount, Network.TeeCount);
    for (const std::string& fault : built_network_faults()) std::printf("%s: %s\n", d.file, fault.c_str());
    for (const MethodName& m : d.methods)
        if (attempt(d, m, path)) {
            std::printf("%s: saved solved (%s method)\n", d.file, m.name);
            return true;
        }
    reset_solution_tables();
    reset_walk_state();
    d.build();
    if (!save(path)) return false;
    std::printf("%s: saved as built, without a solution\n", d.file);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int code = 0;
    const auto start = start_generator("demogen", argc, argv, code);
    if (!start) return code;
    const std::filesystem::path& folder = *start;
    // The steam header and the air ring main by the Matrix method first: it closes every loop
    // together, where the Single Loop method stops once its loop closures are small against the
    // absolute pressures. On the air ring main, whose branches lose a hundredth of a psi, the
    // Single Loop method's answer left flows 0.2 % from the Matrix method's, and the shipped
    // figures moved when the network was solved again.
    const Demo demos[] = {{"COOLING.NET", build_cooling_demo, {kSingleLoop, kSequential, kMatrix}},
                          {"STEAM.NET", build_steam_demo, {kMatrix, kSingleLoop, kSequential}},
                          {"AIR.NET", build_air_demo, {kMatrix, kSingleLoop, kSequential}}};
    bool ok = true;
    for (const Demo& d : demos) ok = generate(d, folder) && ok;
    begin_built_network();
    return ok ? 0 : 1;
}
