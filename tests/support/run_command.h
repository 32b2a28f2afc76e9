// Runs a shell command line built by a test (tools of the build, with quoted paths) and collects
// what it writes to standard output; the exit status goes to *status (-1 when it did not exit).
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace pvn_test {

inline std::string run_command(const std::string& command, int* status) {
    std::string out;
    *status = -1;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        const int raw = pclose(p);
        *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    return out;
}

// A tool of the build (netsolve, netdump) with its arguments as a command line.
inline std::string tool_command(const std::string& tool, const std::string& args) {
    return std::string("'") + PVN_BINARY_DIR + "/" + tool + "' " + args;
}
inline std::string netsolve_command(const std::string& args) { return tool_command("netsolve", args); }

}  // namespace pvn_test
