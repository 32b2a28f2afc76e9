// How every command-line tool of the build takes its arguments. --help (or -h) prints the usage on
// standard output and exits 0; an option the tool does not know, a missing value or the wrong
// number of arguments prints the usage on standard error and exits 2, before the tool has
// written anything. "--" ends the options, so a file whose name starts with "-" can still be named.
#pragma once

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tool_cli {

struct Spec {
    const char* tool;                    // the program's name, as the usage shows it
    const char* usage;                   // what follows the name, e.g. "[--seed N] FILE.NET"
    std::vector<std::string> flags;      // options that stand alone
    std::vector<std::string> valued;     // options followed by a value
    size_t min_args = 0, max_args = 0;   // how many plain arguments the tool takes
    const char* details = nullptr;       // more lines of usage, shown after the first
};

struct Args {
    std::vector<std::string> plain;
    std::map<std::string, std::string> values;   // valued options given, by name
    std::vector<std::string> flags;              // flags given

    bool has(const std::string& flag) const {
        for (const std::string& f : flags)
            if (f == flag) return true;
        return false;
    }
    const std::string* value(const std::string& option) const {
        const auto it = values.find(option);
        return it == values.end() ? nullptr : &it->second;
    }
};

inline void print_usage(const Spec& spec, std::FILE* to) {
    std::fprintf(to, "usage: %s %s\n", spec.tool, spec.usage);
    if (spec.details) std::fprintf(to, "%s", spec.details);
}

// Misuse found by the tool itself (a value it cannot take): the reason, the usage, exit code 2.
inline int misuse(const Spec& spec, const std::string& reason) {
    if (!reason.empty()) std::fprintf(stderr, "%s: %s\n", spec.tool, reason.c_str());
    print_usage(spec, stderr);
    return 2;
}

// Reads the arguments into `args`. No value when the tool goes on; otherwise the exit code the
// tool returns at once (0 after --help, 2 after misuse).
inline std::optional<int> read(const Spec& spec, int argc, char** argv, Args& args) {
    const auto listed = [](const std::vector<std::string>& names, const std::string& a) {
        for (const std::string& n : names)
            if (n == a) return true;
        return false;
    };
    // Help wins over anything else on the line: asking how to use a tool is never misuse.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") break;
        if (a == "--help" || a == "-h") {
            print_usage(spec, stdout);
            return 0;
        }
    }
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (options && a == "--") {
            options = false;
        } else if (options && a.size() > 1 && a[0] == '-') {
            if (listed(spec.flags, a)) {
                args.flags.push_back(a);
            } else if (listed(spec.valued, a)) {
                if (i + 1 >= argc) return misuse(spec, a + " wants a value");
                args.values[a] = argv[++i];
            } else {
                return misuse(spec, "unknown option " + a);
            }
        } else {
            args.plain.push_back(a);
        }
    }
    if (args.plain.size() < spec.min_args || args.plain.size() > spec.max_args) return misuse(spec, "");
    return std::nullopt;
}

}  // namespace tool_cli
