// Branch files read whole or refused: the file ends where its records and trailer end, the
// trailer's solution settings lie in the range the program keeps them in, and a network whose
// embedded branch the branch reader refuses is refused as a whole. The damaged files are made
// from a branch of the shipped COOLING demonstration network.
#include "files_fixture.h"
#include "support/run_command.h"

#include "model/network_file.h"
#include "model/params.h"
#include "platform/winpath.h"

#include <cstring>
#include <filesystem>

namespace {

std::vector<uint8_t> shipped_network(const char* name) {
    const auto bytes = plat::read_whole_file(std::string(PVN_TEST_INSTALL_DIR) + "DEMO/" + name);
    return bytes ? *bytes : std::vector<uint8_t>();
}

// The first embedded file of a branch (not a tee) whose head counts at least two components.
const NetworkFileEmbedded* branch_with_components(const std::vector<uint8_t>& net, NetworkFileLayout& layout) {
    if (!parse_network_file(net, layout)) return nullptr;
    for (const NetworkFileEmbedded& ef : layout.embedded)
        if (ef.number < 9000 && ef.length > static_cast<int32_t>(4 + kBranch7Size + kBranchTrailerSize) &&
            plat::get_f32(net.data() + ef.offset + 4 + 516) >= 2.0f)
            return &ef;
    return nullptr;
}

std::vector<uint8_t> embedded_bytes(const std::vector<uint8_t>& net, const NetworkFileEmbedded& ef) {
    return std::vector<uint8_t>(net.begin() + static_cast<long>(ef.offset),
                                net.begin() + static_cast<long>(ef.offset) + ef.length);
}

// The network with one embedded file replaced, its length field following.
std::vector<uint8_t> with_embedded(const std::vector<uint8_t>& net, const NetworkFileEmbedded& ef,
                                   const std::vector<uint8_t>& branch) {
    std::vector<uint8_t> out(net.begin(), net.begin() + static_cast<long>(ef.offset) - 4);
    uint8_t length[4];
    plat::put_le32(length, static_cast<uint32_t>(branch.size()));
    out.insert(out.end(), length, length + 4);
    out.insert(out.end(), branch.begin(), branch.end());
    out.insert(out.end(), net.begin() + static_cast<long>(ef.offset) + ef.length, net.end());
    return out;
}

bool reads(const std::vector<uint8_t>& branch) {
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    plat::ByteReader in(branch);
    uint32_t version = 0;
    const bool ok = in.u32(version) && read_branch_file(in, static_cast<int>(version & 0xFFFF), &current_branch_head, 1);
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    return ok;
}

constexpr size_t kHeadCount = 4 + 516;      // the head's component count, a float
constexpr size_t kKind = 4 + kB7Kind;
size_t tolerance_at(const std::vector<uint8_t>& b) { return b.size() - kBranchTrailerSize + 1008; }

}  // namespace

TEST_F(FilesTest, BranchFilesEndWhereTheirRecordsAndTrailerEnd) {
    const auto net = shipped_network("COOLING.NET");
    if (net.empty()) GTEST_SKIP() << "no shipped demonstration networks";
    NetworkFileLayout layout;
    const NetworkFileEmbedded* ef = branch_with_components(net, layout);
    ASSERT_NE(ef, nullptr);
    const std::vector<uint8_t> good = embedded_bytes(net, *ef);
    ASSERT_TRUE(reads(good));

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool read;
    };
    std::vector<Case> cases;
    auto edit = [&](const char* what, bool read, auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        cases.push_back({what, std::move(b), read});
    };
    edit("trailer cut short", false, [](auto& b) { b.resize(b.size() - 60); });
    edit("bytes after the trailer", false, [](auto& b) { b.insert(b.end(), 12, 'x'); });
    edit("count of one of several components", false, [](auto& b) { plat::put_f32(b.data() + kHeadCount, 1.0f); });
    edit("tolerance 1e-30 and 1e30 iterations", false, [](auto& b) {
        plat::put_f32(b.data() + tolerance_at(b), 1e-30f);
        plat::put_f32(b.data() + tolerance_at(b) + 4, 1e30f);
    });
    edit("iteration limit not a whole number", false, [](auto& b) { plat::put_f32(b.data() + tolerance_at(b) + 4, 80.5f); });
    edit("tolerance not a number", false, [](auto& b) { plat::put_f32(b.data() + tolerance_at(b), NAN); });
    edit("negative iteration limit", false, [](auto& b) { plat::put_f32(b.data() + tolerance_at(b) + 4, -5.0f); });
    edit("the widest settings the program keeps", true, [](auto& b) {
        plat::put_f32(b.data() + tolerance_at(b), kMinSolutionTolerance);
        plat::put_f32(b.data() + tolerance_at(b) + 4, kMaxIterationLimit);
    });
    // A first record that is not a head stands alone: nothing, or a trailer, may follow it.
    edit("lone record in a 1000-byte file", false, [](auto& b) {
        plat::put_le16(b.data() + kKind, 100);
        b.resize(1000);
    });
    edit("lone record", true, [](auto& b) {
        plat::put_le16(b.data() + kKind, 100);
        b.resize(4 + kBranch7Size);
        std::memset(b.data() + 4 + kB7Presence, 0, 24);
    });
    edit("lone record with its trailer", true, [](auto& b) {
        std::vector<uint8_t> trailer(b.end() - kBranchTrailerSize, b.end());
        plat::put_le16(b.data() + kKind, 100);
        b.resize(4 + kBranch7Size);
        std::memset(b.data() + 4 + kB7Presence, 0, 24);
        b.insert(b.end(), trailer.begin(), trailer.end());
    });
    for (const Case& c : cases) EXPECT_EQ(reads(c.bytes), c.read) << c.what;

    // The older forms end with their last counted record: a version-2 head counting one record,
    // then that record.
    std::vector<uint8_t> v2(4 + 2 * kForm2Size, 0);
    v2[0] = 2;
    std::memcpy(v2.data() + 4, good.data() + 4, kForm2Size);
    plat::put_le16(v2.data() + 4 + kForm2Size + kB7Kind, 100);
    plat::put_f32(v2.data() + kHeadCount, 1.0f);
    plat::put_le16(v2.data() + 4 + kForm2Size + kB7Count, 1);
    EXPECT_TRUE(reads(v2));
    const std::vector<uint8_t> record(v2.begin() + 4 + kForm2Size, v2.end());
    v2.insert(v2.end(), record.begin(), record.end());
    EXPECT_FALSE(reads(v2)) << "a version-2 record after the counted ones";
}

// The two settings that bound the solvers' iterations are kept in their range when they are
// entered, and a branch written with any entry reads back.
TEST_F(FilesTest, SolutionSettingsEnteredOutsideTheirRangeAreBroughtIntoIt) {
    struct Case {
        double tolerance, iterations;
        float kept_tolerance, kept_iterations;
    };
    const Case cases[] = {{1e-30, 1e30, kMinSolutionTolerance, kMaxIterationLimit},
                          {0.0001, 80.7, 0.0001f, 80.0f},
                          {1e9, -3, kMaxSolutionTolerance, 0.0f},
                          {NAN, NAN, kMinSolutionTolerance, 0.0f}};
    for (const Case& c : cases) {
        set_param(&current_branch_head, 154, c.tolerance);
        set_param(&current_branch_head, 157, c.iterations);
        EXPECT_EQ(SolutionSettings.solution_tolerance, c.kept_tolerance) << c.tolerance;
        EXPECT_EQ(SolutionSettings.max_iterations, c.kept_iterations) << c.iterations;
        make_current_branch({100, 200});
        const auto bytes = branch_file_bytes();
        reset_solution_settings();
        // The reader fills an empty list, as the program's loads hand it one.
        release_branch_records(&current_branch_head);
        clear_branch_record(&current_branch_head);
        plat::ByteReader in(bytes);
        uint32_t version = 0;
        ASSERT_TRUE(in.u32(version));
        EXPECT_TRUE(read_branch_file(in, 4, &current_branch_head, 1)) << c.tolerance;
        EXPECT_EQ(SolutionSettings.max_iterations, c.kept_iterations);
    }
}

// An embedded branch the branch reader refuses refuses the network, with the damaged-file message
// naming the branch; nothing of the network is opened, and netsolve ends with 2.
TEST_F(FilesTest, NetworkWithARefusedEmbeddedBranchIsRefused) {
    const auto net = shipped_network("COOLING.NET");
    if (net.empty()) GTEST_SKIP() << "no shipped demonstration networks";
    NetworkFileLayout layout;
    const NetworkFileEmbedded* ef = branch_with_components(net, layout);
    ASSERT_NE(ef, nullptr);
    const std::vector<uint8_t> good = embedded_bytes(net, *ef);
    // The head record again as the last counted record.
    std::vector<uint8_t> second_head = good;
    std::vector<uint8_t> head(good.begin() + 4, good.begin() + 4 + kBranch7Size);
    std::memset(head.data() + kB7Presence, 0, 24);
    plat::put_le16(head.data() + kB7Count, 1);
    second_head.insert(second_head.end() - kBranchTrailerSize, head.begin(), head.end());
    plat::put_f32(second_head.data() + kHeadCount, plat::get_f32(good.data() + kHeadCount) + 1.0f);
    std::vector<uint8_t> huge_count = good;
    plat::put_f32(huge_count.data() + kHeadCount, 1e30f);
    std::vector<uint8_t> endless = good;
    plat::put_f32(endless.data() + tolerance_at(endless), 1e-30f);
    plat::put_f32(endless.data() + tolerance_at(endless) + 4, 1e30f);

    const std::string name = "C:\\PVN4TEMP\\DAMAGED.NET";
    const std::string want = "The file '" + name + "' is damaged and cannot be read: the hardware of branch " +
                             std::to_string(ef->number) + " is damaged.";
    for (const auto* branch : {&second_head, &huge_count, &endless}) {
        reset_network();
        reset_branch_cache();
        boxes->clear_log();
        ASSERT_TRUE(plat::save_file_atomically(name, with_embedded(net, *ef, *branch)));
        int32_t zero = 0;
        EXPECT_EQ(open_network_file(0, 0, name, 0, &zero, &zero, &zero, &zero, 0, 0), 0);
        EXPECT_EQ(Network.ElementCount, 0);
        ASSERT_EQ(boxes->count(), 1u);
        EXPECT_EQ(boxes->log()[0].text, want);

        int status = -1;
        const std::string out =
            pvn_test::run_command(pvn_test::netsolve_command("'" + plat::to_host_path(name) + "' 2>&1"), &status);
        EXPECT_EQ(status, 2) << out;
        EXPECT_EQ(out.find("converged"), std::string::npos) << out;
    }
    // The intact network still opens.
    reset_network();
    reset_branch_cache();
    ASSERT_TRUE(plat::save_file_atomically(name, with_embedded(net, *ef, good)));
    int32_t zero = 0;
    EXPECT_EQ(open_network_file(0, 0, name, 0, &zero, &zero, &zero, &zero, 0, 0), 1);
    EXPECT_GT(Network.ElementCount, 0);
}
