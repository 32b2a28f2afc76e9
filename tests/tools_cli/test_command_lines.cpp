// Every command-line tool of the build answers --help with its usage on standard output (exit 0)
// and misuse with its usage on standard error (exit 2), and writes nothing in either case: each
// run goes in an empty folder that must stay empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/scratch.h"
#include "support/test_paths.h"

namespace {

struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Runs a tool of the build inside `folder` with the given (already quoted) arguments.
ToolRun run_in(const std::filesystem::path& folder, const std::string& tool, const std::string& args) {
    const std::filesystem::path err_file = folder.parent_path() / (folder.filename().string() + ".err");
    ToolRun r;
    r.out = pvn_test::run_command("cd '" + folder.string() + "' && '" + PVN_BINARY_DIR + "/" + tool + "' " + args +
                                      " 2>'" + err_file.string() + "'",
                                  &r.status);
    std::ifstream in(err_file);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(err_file);
    return r;
}

// The misuses every tool must refuse: an option nobody knows, and too many arguments (no tool
// takes five). The output folder a generator would make ("out") must not appear.
void check_family(const std::vector<std::string>& tools) {
    struct Case { const char* args; int status; bool usage_on_stdout; };
    const Case kCases[] = {
        {"--help", 0, true},
        {"-h", 0, true},
        {"--help out", 0, true},          // help wins: nothing is made, not even the folder named
        {"out --help", 0, true},
        {"--no-such-option out", 2, false},
        {"out a b c d", 2, false},
    };
    for (const std::string& tool : tools) {
        for (const Case& c : kCases) {
            const std::filesystem::path folder = pvn_test::scratch_dir() / tool;
            std::filesystem::create_directories(folder);
            const ToolRun r = run_in(folder, tool, c.args);
            const std::string where = tool + " " + c.args;
            EXPECT_EQ(r.status, c.status) << where << "\n" << r.out << r.err;
            const std::string& usage = c.usage_on_stdout ? r.out : r.err;
            if (c.usage_on_stdout) EXPECT_EQ(usage.rfind("usage: " + tool + " ", 0), 0u) << where << "\n" << usage;
            else EXPECT_NE(usage.find("usage: " + tool + " "), std::string::npos) << where << "\n" << usage;
            EXPECT_TRUE((c.usage_on_stdout ? r.err : r.out).empty()) << where << "\n" << r.out << r.err;
            EXPECT_TRUE(std::filesystem::is_empty(folder)) << where << " wrote into its folder";
        }
    }
}

TEST(CommandLines, NetworkToolsAnswerHelpAndMisuse) {
    check_family({"benchgen", "demogen", "traingen", "netsolve", "netdump", "netrender", "gen_buttons", "gen_cursors",
                  "gen_pictures"});
}

TEST(CommandLines, UtilityToolsAnswerHelpAndMisuse) {
    check_family({"catdump", "catgen", "compressfam", "gen_eqpics", "gen_utilpics", "manualgen"});
}

TEST(CommandLines, StandaloneGeneratorsAnswerHelpAndMisuse) {
    check_family({"calcgen", "gen_steam"});
}

// A value the tool cannot take is misuse too, named in the message.
TEST(CommandLines, BadOptionValuesAreMisuse) {
    struct Case { const char* tool; const char* args; const char* says; };
    const Case kCases[] = {
        {"netsolve", "--method nonsense X.NET", "unknown method nonsense"},
        {"netsolve", "--seed 7x X.NET", "bad seed 7x"},
        {"netsolve", "X.NET --seed", "--seed wants a value"},
        {"netrender", "--zoom 10 X.NET OUT.PNG", "bad --zoom 10: the scale is 50 to 20000 (500 = 100 %)"},
        {"netrender", "--zoom 20001 X.NET OUT.PNG", "bad --zoom 20001: the scale is 50 to 20000 (500 = 100 %)"},
        {"netrender", "--size 4000 X.NET OUT.PNG", "bad --size 4000"},
        {"compressfam", "--check A B", "usage: compressfam"},
    };
    for (const Case& c : kCases) {
        const std::filesystem::path folder = pvn_test::scratch_dir() / c.tool;
        std::filesystem::create_directories(folder);
        const ToolRun r = run_in(folder, c.tool, c.args);
        EXPECT_EQ(r.status, 2) << c.tool << " " << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.tool << " " << c.args << "\n" << r.err;
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << c.tool << " " << c.args;
    }
}

}  // namespace
