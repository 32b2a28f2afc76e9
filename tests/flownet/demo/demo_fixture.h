// Tests of the network builder and the shipped demo networks start from the end-to-end state of
// the integration tests, with the shipped fluid files and compressibility chart beside the steam
// tables, and read networks back through the program's own reader.
#pragma once
#include "../integration/integration_fixture.h"

#include "fluids/pipe_specs.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "netbuild/network_builder.h"
#include "model/network_file.h"
#include "model/params.h"
#include "solver/harness.h"

#include <cmath>
#include <string>
#include <vector>

// The three solution methods with the names the program gives them.
struct NamedMethod {
    HarnessMethod method;
    const char* name;
};
inline constexpr NamedMethod kSolutionMethods[] = {{HarnessMethod::Sequential, "Sequential"},
                                                   {HarnessMethod::SingleLoop, "Single Loop"},
                                                   {HarnessMethod::Matrix, "Matrix"}};

class DemoTest : public IntegrationTest {
protected:
    void SetUp() override {
        IntegrationTest::SetUp();
        const auto fluids = root / "pvn" / "FLUIDS";
        for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(PVN_TEST_INSTALL_DIR) / "FLUIDS"))
            if (!std::filesystem::exists(fluids / f.path().filename()))
                std::filesystem::create_symlink(f.path(), fluids / f.path().filename());
        reset_branch_cache();
    }
    void TearDown() override {
        begin_built_network();
        reset_pipe_specs();
        IntegrationTest::TearDown();
    }

public:
    // The shipped pipe specifications beside the test installation, the default one current, as
    // the program's start-up leaves them: components are then described by their nominal sizes.
    void load_shipped_pipe_specification() {
        const auto pipes = root / "pvn" / "PIPES";
        if (!std::filesystem::exists(pipes))
            std::filesystem::create_directory_symlink(std::filesystem::path(PVN_TEST_INSTALL_DIR) / "PIPES", pipes);
        CurrentPipeSpec.file_name = kDefaultPipeSpec;
        load_pipe_spec();
    }

    // Opens a network file (a host path) into an empty workspace; true when it was read.
    static bool open_network(const std::string& path) {
        reset_network();
        reset_branch_cache();
        int32_t zero = 0;
        return open_network_file(0, 0, path, 0, &zero, &zero, &zero, &zero, 0, 0) == 1;
    }

    // The elements of the open network in list order.
    static std::vector<NetworkElement*> elements() {
        std::vector<NetworkElement*> v;
        NetworkElement* e = &Network.first;
        for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) v.push_back(e);
        return v;
    }

    // Makes element n's list current.
    static void make_current(int32_t n) {
        Network.CurrentElement = 0;
        load_branch(n, 0);
    }

    // The inside diameter of branch b's end that is joined to element j, read from the branch's
    // own list: legs 1 and 2 are the inlet of a branch that is not reversed.
    static double end_diameter(const NetworkElement& b, int32_t j) {
        make_current(b.number);
        const std::vector<BRANCH*> list = components();
        if (list.empty()) return kNotSet;
        const bool first_legs = b.links[0] == j || b.links[1] == j;
        if (first_legs != (b.reversed != 0)) return get_param(list.front(), 11);
        const BRANCH* last = list.back();
        return is_set(get_param(last, 36)) ? get_param(last, 36) : get_param(last, 11);
    }

    // The faults that make the solver refuse a junction: an open leg, or joined branch ends
    // whose inside diameters differ by more than 2 %.
    static std::vector<std::string> junction_faults() {
        std::vector<std::string> faults;
        for (NetworkElement* e : elements()) {
            if (e->kind < 3 || e->kind > 7) continue;
            double lo = 1e30, hi = 0;
            for (int leg = 0; leg < 4; ++leg) {
                if (e->links[leg] == 0) faults.push_back("junction " + std::to_string(e->number) + " leg open");
                if (e->links[leg] <= 0) continue;
                const NetworkElement* b = find_element_by_number(e->links[leg]);
                if (!b || b->kind > 2) continue;
                const double d = end_diameter(*b, e->number);
                lo = std::fmin(lo, d);
                hi = std::fmax(hi, d);
            }
            if (hi > 0 && (hi - lo) > 0.02 * lo)
                faults.push_back("junction " + std::to_string(e->number) + ": ends of " + std::to_string(lo) +
                                 " and " + std::to_string(hi) + " in");
        }
        return faults;
    }

    static std::string description_text(size_t offset, size_t width) {
        const char* block = Network.first.texts[1];
        if (!block) return "";
        return std::string(block + offset, strnlen(block + offset, width));
    }
};
