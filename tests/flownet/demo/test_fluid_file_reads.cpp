// Fluid files are read once and kept while they are unchanged: the compressed-air demo, built and
// solved as users do, reads AIR.FLD from the disk once although every property evaluation asks
// for it; a file saved meanwhile is read again.
#include "demo_fixture.h"

#include "fluids/fluid_files.h"
#include "fluids/fluid_seams.h"
#include "netbuild/demo_networks.h"
#include "platform/winfile.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace {

using FluidFileReads = DemoTest;

// Counts the reads of each file name (upper case, without folder) through the fluid seam.
struct ReadCounter {
    std::map<std::string, int> reads;
    ReadCounter() {
        forget_fluid_folder_files();
        fluid_seams().read_file = [this](const std::string& path) {
            const size_t slash = path.find_last_of("\\/");
            ++reads[upper_case(path.substr(slash == std::string::npos ? 0 : slash + 1))];
            return plat::read_whole_file(path);
        };
    }
};

TEST_F(FluidFileReads, TheAirDemoReadsItsFluidFileOnce) {
    ReadCounter counter;
    build_air_demo();
    std::FILE* out = std::tmpfile();
    const HarnessResult r = solve_loaded_network(HarnessMethod::SingleLoop, out);
    std::fclose(out);
    EXPECT_EQ(r.exit_code, 0) << r.message;
    EXPECT_GT(r.passes, 0);
    EXPECT_EQ(counter.reads["AIR.FLD"], 1);
}

TEST_F(FluidFileReads, AFileSavedMeanwhileIsReadAgain) {
    ReadCounter counter;
    const auto path = root / "pvn" / "FLUIDS" / "AIR.FLD";
    ASSERT_TRUE(read_fluid_folder_file("AIR.FLD"));
    ASSERT_TRUE(read_fluid_folder_file("AIR.FLD"));
    EXPECT_EQ(counter.reads["AIR.FLD"], 1);
    // The data utility saves the file again: a copy of its own in place of the shipped one.
    const auto bytes = *read_fluid_folder_file("AIR.FLD");
    std::filesystem::remove(path);
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size() - 1, f);
        std::fclose(f);
    }
    const auto again = read_fluid_folder_file("AIR.FLD");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), bytes.size() - 1);
    EXPECT_EQ(counter.reads["AIR.FLD"], 2);
    // Gone: nothing, as before.
    std::filesystem::remove(path);
    EXPECT_FALSE(read_fluid_folder_file("AIR.FLD"));
}

}  // namespace
