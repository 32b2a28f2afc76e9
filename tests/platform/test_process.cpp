// Starting programs by argument vector, waiting for them, and opening documents.
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/winfile.h"
#include "platform/winpath.h"

#include "support/scratch.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A small program: a shell script that the test writes; the platform itself never uses a shell.
void write_script(const fs::path& p, const std::string& body) {
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
}

// Environment values for one scope (an empty value unsets one); the old ones come back after.
class Environment {
public:
    explicit Environment(const std::vector<std::pair<std::string, std::string>>& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value.empty()) unsetenv(name.c_str());
            else setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~Environment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A desktop of the test's own under dir: no desktop environment, the lists of programs and the
// home folder inside dir, and PATH only dir/bin (plus `extra_path`).
std::vector<std::pair<std::string, std::string>> bare_desktop(const fs::path& dir, const std::string& extra_path = "") {
    fs::create_directories(dir / "bin");
    return {{"XDG_CURRENT_DESKTOP", ""},   {"XDG_SESSION_DESKTOP", ""},
            {"DESKTOP_SESSION", ""},       {"KDE_FULL_SESSION", ""},
            {"GNOME_DESKTOP_SESSION_ID", ""}, {"MATE_DESKTOP_SESSION_ID", ""},
            {"BROWSER", ""},               {"HOME", (dir / "home").string()},
            {"XDG_CONFIG_HOME", (dir / "config").string()}, {"XDG_CONFIG_DIRS", (dir / "etc-xdg").string()},
            {"XDG_DATA_HOME", (dir / "data").string()},     {"XDG_DATA_DIRS", (dir / "share").string()},
            {"PATH", (dir / "bin").string() + extra_path}};
}

TEST(Process, ExitCodesComeBackFromWait) {
    struct Case { std::vector<std::string> args; int code; };
    const Case kCases[] = {{{"-c", "exit 0"}, 0}, {{"-c", "exit 3"}, 3}, {{"-c", "kill -9 $$"}, 128 + 9}};
    for (const auto& c : kCases) {
        auto p = plat::start_program("/bin/sh", c.args);
        ASSERT_TRUE(p.has_value()) << c.args[1];
        EXPECT_EQ(plat::wait_for_process(*p), c.code) << c.args[1];
        EXPECT_FALSE(plat::process_running(*p));
        EXPECT_EQ(plat::wait_for_process(*p), c.code) << "asked again";
    }
}

TEST(Process, ArgumentsArriveExactlyAsGivenWithoutAShell) {
    auto dir = pvn_test::scratch_dir();
    write_script(dir / "echoargs", "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$OUT\"");
    setenv("OUT", (dir / "out.txt").c_str(), 1);
    const std::vector<std::string> args = {"edit::C:\\PVN\\FLUIDS\\AIR.FLD::C:\\SIG1.TXT", "a b", "$(rm -rf x); *", "", "'\""};
    auto p = plat::start_program((dir / "echoargs").string(), args);
    ASSERT_TRUE(p);
    EXPECT_EQ(plat::wait_for_process(*p, 10000), 0);
    EXPECT_EQ(slurp(dir / "out.txt"), "[edit::C:\\PVN\\FLUIDS\\AIR.FLD::C:\\SIG1.TXT][a b][$(rm -rf x); *][]['\"]");
    unsetenv("OUT");
}

TEST(Process, RunsWithoutWaitingUntilItEnds) {
    auto dir = pvn_test::scratch_dir();
    fs::path gate = dir / "gate";
    write_script(dir / "waiter", "while [ ! -e \"$1\" ]; do sleep 0.01; done");
    auto p = plat::start_program((dir / "waiter").string(), {gate.string()});
    ASSERT_TRUE(p);
    EXPECT_TRUE(plat::process_running(*p));
    EXPECT_EQ(plat::wait_for_process(*p, 0), std::nullopt);   // still running: the wait gives up
    std::ofstream(gate) << "";
    EXPECT_EQ(plat::wait_for_process(*p, 20000), 0);
    EXPECT_FALSE(plat::process_running(*p));
}

// A program started to run alone is no child of the starter: when it ends, nothing of it stays in
// the starter's process table. Its arguments arrive as given; a missing program is refused.
TEST(Process, AProgramStartedAloneIsNoChildOfTheStarter) {
    auto dir = pvn_test::scratch_dir();
    write_script(dir / "parent", "printf '%s|%s' \"$PPID\" \"$1\" > \"$2.part\" && mv \"$2.part\" \"$2\"");
    const fs::path out = dir / "out.txt";
    ASSERT_TRUE(plat::start_detached_program((dir / "parent").string(), {"a b", out.string()}));
    for (int i = 0; i < 2000 && !fs::exists(out); ++i) usleep(5000);
    const std::string seen = slurp(out);
    ASSERT_NE(seen.find('|'), std::string::npos) << seen;
    EXPECT_NE(std::stoi(seen.substr(0, seen.find('|'))), static_cast<int>(getpid()));
    EXPECT_EQ(seen.substr(seen.find('|') + 1), "a b");
    int status = 0;
    EXPECT_LE(waitpid(-1, &status, WNOHANG), 0) << "an ended child of the starter is left";

    std::string why;
    EXPECT_FALSE(plat::start_detached_program((dir / "missing").string(), {}, &why));
    EXPECT_NE(why.find("no such program"), std::string::npos) << why;
    std::ofstream(dir / "not-runnable") << "data";
    EXPECT_FALSE(plat::start_detached_program((dir / "not-runnable").string(), {}, &why));
    EXPECT_NE(why.find("Permission denied"), std::string::npos) << why;
}

TEST(Process, MissingProgramsAndForeignProcessesAreRefused) {
    std::string error;
    EXPECT_FALSE(plat::start_program("/no/such/program", {}, &error));
    EXPECT_NE(error.find("/no/such/program"), std::string::npos);
    EXPECT_FALSE(plat::start_program("no-such-program-on-path", {}, &error));
    EXPECT_FALSE(plat::process_running(plat::ProcessId{1}));
    EXPECT_EQ(plat::wait_for_process(plat::ProcessId{1}), std::nullopt);
    EXPECT_EQ(plat::wait_for_process(plat::ProcessId{}), std::nullopt);
}

TEST(Process, TheDataUtilityIsFoundByItsWindowsName) {
    auto dir = pvn_test::scratch_dir();
    fs::create_directories(dir / "inst/KDUTILS");
    write_script(dir / "inst/KDUTILS/w_pvutils", "[ \"$1\" = create::F::SIG ] && exit 7");
    plat::set_install_folder_for_tests((dir / "inst").string());
    std::string exe = plat::install_folder() + "KDUTILS\\W_PVUTILS.EXE";
    EXPECT_EQ(plat::program_host_path(exe), (dir / "inst/KDUTILS/w_pvutils").string());
    EXPECT_TRUE(plat::program_exists(exe));
    EXPECT_FALSE(plat::program_exists(plat::install_folder() + "KDUTILS\\MISSING.EXE"));
    EXPECT_FALSE(plat::program_exists(plat::install_folder() + "KDUTILS"));   // a folder
    EXPECT_TRUE(plat::program_exists("sh"));
    EXPECT_FALSE(plat::program_exists("no-such-program-on-path"));
    auto p = plat::start_program(exe, {"create::F::SIG"});
    plat::set_install_folder_for_tests("");
    ASSERT_TRUE(p);
    EXPECT_EQ(plat::wait_for_process(*p, 10000), 7);
    // A name that exists with its extension keeps it; a bare name is left for PATH.
    std::ofstream(dir / "inst/TOOL.EXE") << "";
    EXPECT_EQ(plat::program_host_path((dir / "inst/tool.exe").string()), (dir / "inst/TOOL.EXE").string());
    EXPECT_EQ(plat::program_host_path("xdg-open"), "xdg-open");
}

TEST(Process, TheBuiltDataUtilityLiesWhereThePathLeads) {
    std::string exe = std::string(PVN_TEST_INSTALL_DIR) + "KDUTILS\\W_PVUTILS.EXE";
    EXPECT_TRUE(plat::program_exists(exe)) << plat::program_host_path(exe);
}

// Whether a document was shown is told by the opener's exit status, whenever it ends: the
// statuses xdg-open gives reach the program's thread as reasons; a viewer that ran and ended
// well, or an opener stopped from outside, says nothing.
TEST(Process, AFailedOpenerIsToldByItsExitStatus) {
    auto dir = pvn_test::scratch_dir();
    std::ofstream(dir / "MANUAL.pdf") << "%PDF";
    fs::create_directories(dir / "bin");
    // A desktop environment: its opener is asked whatever programs are installed.
    Environment desktop({{"XDG_CURRENT_DESKTOP", "TEST"}});
    std::string old_path = getenv("PATH");
    struct Case { const char* opener; const char* reason; };
    const Case kCases[] = {
        {"exit 3", "No program to show such documents was found (xdg-open ended with status 3)."},
        {"exit 4", "The program for such documents could not show it (xdg-open ended with status 4)."},
        {"exit 0", nullptr},
        {"kill -TERM $$", nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.opener);
        fs::remove(dir / "opener.pid");
        write_script(dir / "bin/xdg-open",
                     "echo $$ > \"$(dirname \"$0\")/../opener.part\" && mv \"$(dirname \"$0\")/../opener.part\" "
                     "\"$(dirname \"$0\")/../opener.pid\"; " + std::string(c.opener));
        setenv("PATH", ((dir / "bin").string() + ":" + old_path).c_str(), 1);
        std::vector<std::string> told;
        std::string why;
        const bool started =
            plat::open_document((dir / "MANUAL.pdf").string(), &why, [&](const std::string& r) { told.push_back(r); });
        setenv("PATH", old_path.c_str(), 1);
        ASSERT_TRUE(started) << why;
        // The opener ends by itself and is collected (its process entry goes; a zombie would stay).
        for (int i = 0; i < 2000 && !fs::exists(dir / "opener.pid"); ++i) usleep(5000);
        const fs::path entry = "/proc/" + slurp(dir / "opener.pid").substr(0, slurp(dir / "opener.pid").find('\n'));
        for (int i = 0; i < 2000 && fs::exists(entry); ++i) usleep(5000);
        EXPECT_FALSE(fs::exists(entry)) << "the opener was not collected";
        for (int i = 0; i < 2000 && c.reason && told.empty(); ++i) {
            plat::deliver_document_failures();
            if (told.empty()) usleep(5000);
        }
        plat::deliver_document_failures();
        if (c.reason) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0], c.reason);
        } else {
            EXPECT_TRUE(told.empty()) << told.front();
        }
    }
    // Without its own call the program gets a note box, as a desktop says it itself.
    write_script(dir / "bin/xdg-open", "exit 3");
    setenv("PATH", ((dir / "bin").string() + ":" + old_path).c_str(), 1);
    plat::MessageBoxScript boxes;
    ASSERT_TRUE(plat::open_document((dir / "MANUAL.pdf").string()));
    setenv("PATH", old_path.c_str(), 1);
    for (int i = 0; i < 2000 && boxes.count() == 0; ++i) {
        usleep(5000);
        plat::deliver_document_failures();
    }
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.log()[0].caption, "Note");
    EXPECT_EQ(boxes.log()[0].text, "The document " + (dir / "MANUAL.pdf").string() +
                                       " could not be shown.  No program to show such documents was found "
                                       "(xdg-open ended with status 3).");
}

TEST(Process, DocumentsGoToTheViewerAsOneAbsolutePath) {
    auto dir = pvn_test::scratch_dir();
    std::ofstream(dir / "-PVUSERMAN.pdf") << "%PDF";
    // The desktop's viewer is replaced by a program of the same name found first on PATH.
    fs::create_directories(dir / "bin");
    Environment desktop({{"XDG_CURRENT_DESKTOP", "TEST"}});
    // The answer is written aside and moved into place, so the test never reads it half-written.
    write_script(dir / "bin/xdg-open",
                 "d=\"$(dirname \"$0\")/..\"; printf '%s|' \"$@\" > \"$d/opened.part\" && mv \"$d/opened.part\" \"$d/opened\"");
    std::string old_path = getenv("PATH");
    setenv("PATH", ((dir / "bin").string() + ":" + old_path).c_str(), 1);
    std::string before = plat::current_folder();
    ASSERT_TRUE(plat::set_current_folder(dir.string()));
    EXPECT_TRUE(plat::open_document("-pvuserman.PDF"));
    EXPECT_FALSE(plat::open_document("MISSING.PDF"));
    plat::set_current_folder(before);
    setenv("PATH", old_path.c_str(), 1);
    for (int i = 0; i < 2000 && !fs::exists(dir / "opened"); ++i) usleep(5000);
    EXPECT_EQ(slurp(dir / "opened"), (dir / "-PVUSERMAN.pdf").string() + "|");


    std::string seen;
    plat::set_document_opener_for_tests([&](const std::string& host) { seen = host; return true; });
    EXPECT_TRUE(plat::open_document((dir / "-PVUSERMAN.pdf").string()));
    plat::set_document_opener_for_tests(nullptr);
    EXPECT_EQ(seen, (dir / "-PVUSERMAN.pdf").string());
}

}  // namespace

namespace {

// Outside a desktop environment the opener would search for seconds before saying it found no
// program: whether it has one is read from the desktop's lists, the mailcap files and PATH.
TEST(Process, AViewerIsKnownFromTheDesktopsListsWithoutRunningAnything) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> set_up;
        const char* document;
        bool available;
    };
    const Case kCases[] = {
        {"nothing", [](const fs::path&) {}, "MANUAL.pdf", false},
        {"a default in mimeapps.list",
         [](const fs::path& d) {
             fs::create_directories(d / "config");
             std::ofstream(d / "config/mimeapps.list") << "[Default Applications]\napplication/pdf=viewer.desktop\n";
         },
         "MANUAL.pdf", true},
        {"an installed program for the type",
         [](const fs::path& d) {
             fs::create_directories(d / "share/applications/org");
             std::ofstream(d / "share/applications/org/viewer.desktop")
                 << "[Desktop Entry]\nExec=viewer %f\nMimeType=image/png;application/pdf;\n";
         },
         "MANUAL.pdf", true},
        {"a program for another type only",
         [](const fs::path& d) {
             fs::create_directories(d / "data/applications");
             std::ofstream(d / "data/applications/pics.desktop") << "MimeType=application/pdfx;image/png\n";
         },
         "MANUAL.pdf", false},
        {"a browser on PATH", [](const fs::path& d) { write_script(d / "bin/firefox", "exit 0"); }, "MANUAL.pdf", true},
        {"a mailcap entry", [](const fs::path& d) {
             write_script(d / "bin/run-mailcap", "exit 0");
             fs::create_directories(d / "home");
             std::ofstream(d / "home/.mailcap") << "application/pdf; viewer %s\n";
         }, "MANUAL.pdf", true},
        {"a mailcap entry without run-mailcap", [](const fs::path& d) {
             fs::create_directories(d / "home");
             std::ofstream(d / "home/.mailcap") << "application/pdf; viewer %s\n";
         }, "MANUAL.pdf", false},
        {"a kind of document this program does not name", [](const fs::path&) {}, "MANUAL.xyz", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto dir = pvn_test::scratch_dir();
        Environment bare(bare_desktop(dir));
        c.set_up(dir);
        EXPECT_EQ(plat::document_viewer_available((dir / c.document).string()), c.available);
    }
    auto dir = pvn_test::scratch_dir();
    Environment bare(bare_desktop(dir));
    Environment desktop({{"XDG_CURRENT_DESKTOP", "GNOME"}});
    EXPECT_TRUE(plat::document_viewer_available((dir / "MANUAL.pdf").string())) << "a desktop environment's own tools";
}

// Where no program can show the document the program is told before open_document returns, and
// no opener is started.
TEST(Process, NoViewerIsToldAtOnceWithoutStartingTheOpener) {
    auto dir = pvn_test::scratch_dir();
    std::ofstream(dir / "MANUAL.pdf") << "%PDF";
    Environment bare(bare_desktop(dir));
    write_script(dir / "bin/xdg-open", "exit 3");
    std::vector<std::string> told;
    std::string why;
    EXPECT_TRUE(plat::open_document((dir / "MANUAL.pdf").string(), &why, [&](const std::string& r) { told.push_back(r); }));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "No program to show such documents was found.");
    EXPECT_FALSE(plat::document_opener_running());
}

}  // namespace
