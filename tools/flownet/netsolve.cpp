// netsolve [--method sequential|loop|matrix] [--seed N] FILE.NET: opens a network file, solves
// it without a window system (message boxes are answered with their default and echoed to
// standard error) and prints one line per branch; the columns are described in
// flownet/solver/harness.h. Exit code 0 when the solution converged, 1 when it did not, 2 when
// the file could not be read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fluids/units.h"
#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "shell/services.h"
#include "solver/harness.h"

namespace {

// The tool finds the installation folder as the programs do, from its own path: the folder it
// sits in when that holds the steam tables, else the installation folder the build puts beside
// it (build/pvn/). PVN_INSTALL_DIR, when set, names it instead.
void use_installation_folder_beside(const char* argv0) {
    plat::set_program_path(argv0 ? argv0 : "");
    if (const char* env = std::getenv("PVN_INSTALL_DIR"); env && *env) return;
    const std::filesystem::path own = std::filesystem::path(plat::install_folder());
    std::error_code ec;
    if (std::filesystem::is_directory(own / "FLUIDS", ec)) return;
    const std::filesystem::path beside = own / "pvn";
    if (std::filesystem::is_directory(beside / "FLUIDS", ec)) plat::set_install_folder_for_tests(beside.string() + "/");
}

}  // namespace

int main(int argc, char** argv) {
    HarnessMethod method = HarnessMethod::Sequential;
    unsigned seed = 1;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--method" && i + 1 < argc) {
            const std::string m = argv[++i];
            if (m == "sequential") method = HarnessMethod::Sequential;
            else if (m == "loop") method = HarnessMethod::SingleLoop;
            else if (m == "matrix") method = HarnessMethod::Matrix;
            else {
                std::fprintf(stderr, "netsolve: unknown method %s\n", m.c_str());
                return 2;
            }
        } else if (a == "--seed" && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long v = std::strtoul(argv[++i], &end, 10);
            if (!end || *end) {
                std::fprintf(stderr, "netsolve: bad seed %s\n", argv[i]);
                return 2;
            }
            seed = static_cast<unsigned>(v);
        } else if (file.empty() && !a.empty() && a[0] != '-') {
            file = a;
        } else {
            std::fprintf(stderr, "usage: netsolve [--method sequential|loop|matrix] [--seed N] FILE.NET\n");
            return 2;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: netsolve [--method sequential|loop|matrix] [--seed N] FILE.NET\n");
        return 2;
    }
    use_installation_folder_beside(argv[0]);
    plat::set_console_message_boxes(true);
    install_program_services();
    // The network solution converts through the unit tables, as the program's start-up loads them:
    // without them a tee's third leg was left without flow.
    load_unit_files();
    const HarnessResult r = run_netsolve(file, method, seed, stdout);
    if (r.exit_code == 2) std::fprintf(stderr, "netsolve: %s %s\n", r.message.c_str(), file.c_str());
    return r.exit_code;
}
