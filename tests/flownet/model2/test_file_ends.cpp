// Branch files read whole or refused: the file ends where its records and trailer end, the
// trailer's solution settings lie in the range the program keeps them in, every value of a record
// is a number in its range and every component of a kind the program knows, and a network whose
// embedded branch the branch reader refuses is refused as a whole, as is one whose header does
// not agree with its elements. The damaged files are made from the shipped COOLING network.
#include "files_fixture.h"
#include "support/run_command.h"

#include "model/network_file.h"
#include "model/params.h"
#include "platform/winpath.h"

#include <cstring>
#include <filesystem>
#include <limits>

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
                             std::to_string(ef->number) + " is damaged";
    for (const auto* branch : {&second_head, &huge_count, &endless}) {
        reset_network();
        reset_branch_cache();
        boxes->clear_log();
        ASSERT_TRUE(plat::save_file_atomically(name, with_embedded(net, *ef, *branch)));
        int32_t zero = 0;
        EXPECT_EQ(open_network_file(0, 0, name, 0, &zero, &zero, &zero, &zero, 0, 0), 0);
        EXPECT_EQ(Network.ElementCount, 0);
        ASSERT_EQ(boxes->count(), 1u);
        EXPECT_TRUE(boxes->log()[0].text.starts_with(want)) << boxes->log()[0].text;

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

namespace {

// A branch of the shipped COOLING network with components; empty without the network.
std::vector<uint8_t> cooling_branch() {
    const auto net = shipped_network("COOLING.NET");
    NetworkFileLayout layout;
    const NetworkFileEmbedded* ef = net.empty() ? nullptr : branch_with_components(net, layout);
    return ef ? embedded_bytes(net, *ef) : std::vector<uint8_t>();
}

// Where each record of a version-4 branch file starts (its head first).
std::vector<size_t> record_offsets(const std::vector<uint8_t>& branch) {
    std::vector<size_t> at;
    size_t pos = 4;
    const long count = static_cast<long>(plat::get_f32(branch.data() + kHeadCount));
    while (pos + kBranch7Size <= branch.size() && static_cast<long>(at.size()) <= count) {
        at.push_back(pos);
        size_t next = pos + kBranch7Size;
        for (int n = 0; n < 6; ++n) {
            if (plat::get_le32(branch.data() + pos + kB7Presence + 4 * static_cast<size_t>(n)) == 0) continue;
            const auto len = static_cast<int16_t>(plat::get_le16(branch.data() + next));
            next += 2 + (n == 2 && len < 2 ? 1 : static_cast<size_t>(len));
        }
        pos = next;
    }
    return at;
}

}  // namespace

// A value that is no number, beyond what any quantity of the program reaches, or a value the user
// gave outside its range, and a component of an unknown kind: the file is refused, and the
// message says which value of which record. (Read as a number, such a value gave reports of a
// temperature of 0 deg F and a velocity of 4.56E+26 ft/s from a run that ended well.)
TEST_F(FilesTest, RecordValuesOutsideTheirRangeRefuseTheBranchFile) {
    const std::vector<uint8_t> good = cooling_branch();
    if (good.empty()) GTEST_SKIP() << "no shipped demonstration networks";
    const std::vector<size_t> records = record_offsets(good);
    ASSERT_GE(records.size(), 2u);
    ASSERT_EQ(plat::get_le16(good.data() + records[1] + kB7Kind), 100) << "the first component is a pipe";
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        size_t record, offset;
        float value;
        const char* said;
    };
    const Case cases[] = {
        {0, 0, nan, "the inlet temperature of the branch record is not a number"},
        {0, 4, inf, "the inlet pressure of the branch record is not a number"},
        {0, 378, -500.0f, "the fluid temperature of the branch record (-500) is out of range"},
        {1, 32, nan, "the inside diameter of component 1 is not a number"},
        {1, 32, 1e30f, "the inside diameter of component 1 (1e+30) is out of range"},
        {1, 32, -1.0f, "the inside diameter of component 1 (-1) is out of range"},
        {1, 208, 1e30f, "the outside diameter of component 1 (1e+30) is out of range"},
        {1, 280, 0.0f, "the length of component 1 (0) is out of range"},
        {1, 723, nan, "the opening of component 1 is not a number"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        plat::put_f32(bad.data() + records[c.record] + c.offset, c.value);
        EXPECT_FALSE(reads(bad)) << c.said;
        EXPECT_EQ(branch_file_damage(), c.said);
    }
    std::vector<uint8_t> unknown = good;
    plat::put_le16(unknown.data() + records[1] + kB7Kind, 32767);
    EXPECT_FALSE(reads(unknown));
    EXPECT_EQ(branch_file_damage(), "component 1 is of an unknown kind (32767)");
    // A pump's K factor referred to the branch is a figure of any size (3e24 in the shipped file).
    std::vector<uint8_t> large_k = good;
    plat::put_f32(large_k.data() + records[1] + 516, 3e24f);
    EXPECT_TRUE(reads(large_k)) << branch_file_damage();
    EXPECT_TRUE(reads(good)) << branch_file_damage();
}

// What the program stores is what it reads back: a value that is no number is written as not set.
TEST_F(FilesTest, TheWriterStoresNumbersOnly) {
    make_current_branch({100});
    BRANCH* pipe = components()[0];
    set_param(pipe, 11, std::numeric_limits<double>::quiet_NaN());
    set_param(pipe, 66, std::numeric_limits<double>::infinity());
    pipe->opening = std::numeric_limits<double>::quiet_NaN();
    const std::vector<uint8_t> bytes = branch_file_bytes();
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    plat::ByteReader in(bytes);
    uint32_t version = 0;
    ASSERT_TRUE(in.u32(version) && read_branch_file(in, 4, &current_branch_head, 1)) << branch_file_damage();
    pipe = components()[0];
    EXPECT_FALSE(is_set(get_param(pipe, 11)));
    EXPECT_FALSE(is_set(get_param(pipe, 66)));
    EXPECT_FALSE(is_set(pipe->opening));
}

// A header that does not agree with the elements it heads: a zoom no view reaches, counts of tees
// or other items that are not the elements', an element or a tee leg of an unknown kind, fewer
// embedded files counted than follow (the rest would be read as the text trailer).
TEST_F(FilesTest, NetworkFilesWhoseHeaderOrKindsAreImpossibleAreRefused) {
    const auto net = shipped_network("COOLING.NET");
    if (net.empty()) GTEST_SKIP() << "no shipped demonstration networks";
    NetworkFileLayout layout;
    ASSERT_TRUE(parse_network_file(net, layout));
    const NetworkFileEmbedded* tee = nullptr;
    for (const NetworkFileEmbedded& ef : layout.embedded)
        if (ef.number == 9999) tee = &ef;
    ASSERT_NE(tee, nullptr);
    const size_t element3 = kNetworkHeaderSize + 2 * kElementRecordSize + kDescriptionBlockSize;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string said;
    };
    std::vector<Case> cases;
    auto changed = [&](auto change) {
        std::vector<uint8_t> b = net;
        change(b);
        return b;
    };
    cases.push_back({"zoom", changed([](auto& b) { plat::put_le32(b.data() + 16, 2000000000u); }),
                     "its view's zoom (2000000000) is out of range"});
    cases.push_back({"tee count", changed([&](auto& b) { plat::put_le16(b.data() + 26, static_cast<uint16_t>(layout.header.tee_count + 1)); }),
                     "its counts of tees and other items (5, 0) are not those of its elements (4, 0)"});
    cases.push_back({"element kind", changed([&](auto& b) { plat::put_le16(b.data() + element3 + 6, 32767); }),
                     "element 3 is of an unknown kind (32767)"});
    cases.push_back({"embedded count", changed([&](auto& b) { plat::put_le16(b.data() + 2, static_cast<uint16_t>(layout.header.embedded_files - 1)); }),
                     "it holds more embedded branch files than its header counts (12)"});
    {
        std::vector<uint8_t> leg = embedded_bytes(net, *tee);
        plat::put_le16(leg.data() + record_offsets(leg)[2] + kB7Kind, 32767);
        cases.push_back({"tee leg kind", with_embedded(net, *tee, leg),
                         "the hardware of tee  A  is damaged (component 2 is of an unknown kind (32767))"});
    }
    const std::string name = "C:\\PVN4TEMP\\DAMAGED.NET";
    int32_t zero = 0;
    for (const Case& c : cases) {
        reset_network();
        reset_branch_cache();
        boxes->clear_log();
        ASSERT_TRUE(plat::save_file_atomically(name, c.bytes));
        EXPECT_EQ(open_network_file(0, 0, name, 0, &zero, &zero, &zero, &zero, 0, 0), 0) << c.what;
        EXPECT_EQ(Network.ElementCount, 0) << c.what;
        ASSERT_EQ(boxes->count(), 1u) << c.what;
        EXPECT_EQ(boxes->log()[0].text, "The file '" + name + "' is damaged and cannot be read: " + c.said + ".");
    }
    reset_network();
    reset_branch_cache();
    ASSERT_TRUE(plat::save_file_atomically(name, net));
    EXPECT_EQ(open_network_file(0, 0, name, 0, &zero, &zero, &zero, &zero, 0, 0), 1);
}

// A zoom the reader takes but the drawing cannot hold (an older file's view, up to what the
// header's 16-bit cell size allows) opens at the largest zoom the drawing holds, the view's cell
// sizes following it.
TEST_F(FilesTest, AViewZoomBeyondWhatTheDrawingHoldsOpensAtTheLargest) {
    auto net = shipped_network("COOLING.NET");
    if (net.empty()) GTEST_SKIP() << "no shipped demonstration networks";
    const std::string name = "C:\\PVN4TEMP\\ZOOMED.NET";
    int32_t zero = 0;
    for (const uint32_t zoom : {215829u, static_cast<uint32_t>(kMaxFileZoom)}) {
        plat::put_le32(net.data() + 16, zoom);
        plat::put_le32(net.data() + 20, zoom);
        ASSERT_TRUE(plat::save_file_atomically(name, net));
        reset_network();
        reset_branch_cache();
        ViewState = ViewStateRecord{};
        ASSERT_EQ(open_network_file(0, 0, name, 0, &zero, &zero, &zero, &zero, 0, 0), 1) << zoom;
        EXPECT_EQ(ViewState.zoom_x, kLargestZoom) << zoom;
        EXPECT_EQ(ViewState.zoom_y, kLargestZoom) << zoom;
        EXPECT_EQ(ViewState.item_width, kLargestZoom * 50 / 500) << zoom;
        EXPECT_LE(ViewState.home_zoom_x, kLargestZoom) << zoom;
    }
}
