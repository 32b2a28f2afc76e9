// netdump prints a saved network as text and refuses a damaged one, and what is not a file.
#include "files_fixture.h"
#include "support/run_command.h"

#include "model/network_file.h"
#include "platform/winpath.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

namespace {

std::string run_netdump(const std::string& host_file, int* status) {
    return pvn_test::run_command(std::string("'") + PVN_BINARY_DIR + "/netdump' '" + host_file + "' 2>&1", status);
}

}  // namespace

TEST_F(FilesTest, NetdumpPrintsHeaderElementsAndBranchSummaries) {
    add_element(1, 1, 0, 0);
    add_element(3, 9999, 100, 0);
    NetworkElement* text = add_element(15, 15001, 0, 100);
    text->texts[0] = duplicate_text("Note");
    const std::string name = "C:\\PVN4TEMP\\DUMP.NET";
    ASSERT_TRUE(save_network_file(0, 1, name));
    int status = -1;
    const std::string out = run_netdump(plat::to_host_path(name), &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("version 4, 3 elements (1 tees, 1 other), 2 embedded branch files"), std::string::npos) << out;
    EXPECT_NE(out.find("Element 2: kind 3, number 9999"), std::string::npos) << out;
    EXPECT_NE(out.find("text \"Note\""), std::string::npos) << out;
    EXPECT_NE(out.find("Branch file 1: "), std::string::npos) << out;
    EXPECT_NE(out.find("Component 1: kind 100"), std::string::npos) << out;
    EXPECT_NE(out.find("Branch file 9999: "), std::string::npos) << out;

    auto bytes = *plat::read_whole_file(name);
    bytes.resize(100);
    ASSERT_TRUE(plat::save_file_atomically(name, bytes));
    const std::string bad = run_netdump(plat::to_host_path(name), &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(bad.find("is damaged"), std::string::npos) << bad;
}

namespace {

// Whether the text is UTF-8 that a terminal shows as it is: no byte that breaks a sequence, and
// no control character but the line ends.
bool shows_as_text(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            if (b < 0x20 && b != '\n') return false;
            ++i;
            continue;
        }
        const size_t n = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace

// The shipped steam tree's tees hold their legs under the tee-leg name, its blank stored as the
// byte 0xDE or as a blank: netdump shows both as text (the byte as the letter its code page
// gives it), and nothing it prints breaks the terminal's text.
TEST_F(FilesTest, NetdumpShowsTheTeeLegNamesOfTheSteamDemoAsText) {
    const std::string steam = std::string(PVN_TEST_INSTALL_DIR) + "DEMO/STEAM.NET";
    if (!std::filesystem::exists(steam)) GTEST_SKIP() << "no shipped demonstration networks";
    int status = -1;
    const std::string out = run_netdump(steam, &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(shows_as_text(out)) << out;
    size_t legs = 0;
    for (size_t at = out.find("\"TEE_LEG"); at != std::string::npos; at = out.find("\"TEE_LEG", at + 1)) {
        const std::string name = out.substr(at + 1, out.find('"', at + 1) - at - 1);
        EXPECT_TRUE(name == "TEE_LEG BCH1-4" || name == "TEE_LEG\u00DEBCH1-4") << name;
        ++legs;
    }
    EXPECT_EQ(legs, 12u) << "four legs of three tees";
}

// A file far larger than its header says (four gigabytes, all but nothing of it a hole) is read
// only as far as its layout names: netdump answers within far less memory than the file holds.
TEST_F(FilesTest, NetdumpReadsOnlyWhatTheLayoutNames) {
    add_element(1, 1, 0, 0);
    const std::string name = "C:\\PVN4TEMP\\HUGE.NET";
    ASSERT_TRUE(save_network_file(0, 1, name));
    const std::string host = plat::to_host_path(name);
    std::error_code ec;
    std::filesystem::resize_file(host, std::uintmax_t{4} << 30, ec);
    if (ec) GTEST_SKIP() << "no room for a sparse file here: " << ec.message();
    int status = -1;
    const std::string out = pvn_test::run_command(
        std::string("timeout 120 '") + PVN_BINARY_DIR + "/netdump' '" + host + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Text trailer: "), std::string::npos) << out;
    // The largest of the programs this test has run and waited for, netdump among them.
    rusage children{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
    EXPECT_LT(children.ru_maxrss, 1024L * 1024) << "kilobytes at the most";
}

// What is not a file is refused at once, whatever it would give: a pipe no one writes to (which
// would hold the reader for ever), a device without end, a folder.
TEST_F(FilesTest, NetdumpRefusesWhatIsNotAFile) {
    const std::filesystem::path pipe = root / "NETWORK.NET";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& name : {pipe.string(), std::string("/dev/zero"), root.string()}) {
        int status = -1;
        // A bound on the wait, so that a netdump that blocks fails the test instead of hanging it.
        const std::string out = pvn_test::run_command(std::string("timeout 60 '") + PVN_BINARY_DIR + "/netdump' '" +
                                                          name + "' 2>&1",
                                                      &status);
        EXPECT_EQ(status, 1) << name << ": " << out;
        EXPECT_NE(out.find(name + " is not a file and is not read"), std::string::npos) << out;
    }
}
