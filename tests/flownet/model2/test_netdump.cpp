// netdump prints a saved network as text and refuses a damaged one.
#include "files_fixture.h"
#include "support/run_command.h"

#include "model/network_file.h"
#include "platform/winpath.h"

#include <cstdio>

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
