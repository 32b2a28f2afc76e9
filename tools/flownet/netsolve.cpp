// netsolve [--method sequential|loop|matrix] [--seed N] FILE.NET: opens a network file, solves
// it by the method chosen (the Matrix method, which the program's window starts with, when none
// is) without a window system (message boxes are answered with their default and echoed to
// standard error) and prints one line per branch; the columns are described in
// flownet/solver/harness.h. Exit code 0 when the solution converged, 1 when it did not, 2 when
// the file could not be read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "shell/services.h"
#include "solver/harness.h"
#include "tools/command_line.h"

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

// The heap is asked for in large pages before any static object is made: the solver's tables,
// made among them, are then taken from it instead of a map of their own.
[[gnu::constructor(101)]] static void heap_before_static_objects() { plat::prefer_large_pages(); }

int main(int argc, char** argv) {
    const tool_cli::Spec spec{"netsolve", "[--method sequential|loop|matrix] [--seed N] FILE.NET", {},
                              {"--method", "--seed"}, 1, 1,
                              "  --method  the solution method: matrix (the window's first, and the one used\n"
                              "            when none is named), loop (Single Loop) or sequential\n"};
    tool_cli::Args args;
    if (const auto done = tool_cli::read(spec, argc, argv, args)) return *done;
    HarnessMethod method = HarnessMethod::Matrix;
    if (const std::string* m = args.value("--method")) {
        if (*m == "sequential") method = HarnessMethod::Sequential;
        else if (*m == "loop") method = HarnessMethod::SingleLoop;
        else if (*m == "matrix") method = HarnessMethod::Matrix;
        else return tool_cli::misuse(spec, "unknown method " + *m);
    }
    unsigned seed = 1;
    if (const std::string* s = args.value("--seed")) {
        char* end = nullptr;
        const unsigned long v = std::strtoul(s->c_str(), &end, 10);
        if (s->empty() || !end || *end) return tool_cli::misuse(spec, "bad seed " + *s);
        seed = static_cast<unsigned>(v);
    }
    const std::string file = args.plain[0];
    use_installation_folder_beside(argv[0]);
    plat::set_console_message_boxes(true);
    // The program's own services and catalogues, as its start-up installs and loads them: the
    // same fluid properties (a real gas's compressibility among them), units and settings give
    // the same answer as the window.
    install_program_services();
    load_calculation_catalogues();
    const HarnessResult r = run_netsolve(file, method, seed, stdout);
    if (r.exit_code == 2) std::fprintf(stderr, "netsolve: %s %s\n", r.message.c_str(), file.c_str());
    return r.exit_code;
}
