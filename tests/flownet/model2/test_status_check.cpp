// The status check after a solution: its conditions, the order of its messages, the error mark
// and its three modes.
#include "files_fixture.h"

#include "model/params.h"

#include <cmath>

namespace {

BRANCH* add(int16_t kind, int16_t sub_kind = 0) {
    BRANCH* head = &current_branch_head;
    BRANCH* r = new BRANCH;
    init_record(r, 1);
    clear_branch_record(r);
    r->kind = kind;
    r->sub_kind = sub_kind;
    BRANCH* last = head->previous && head->previous != head ? head->previous : head;
    last->next = r;
    r->previous = last;
    r->next = head;
    head->previous = r;
    return r;
}

void empty_branch() {
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    current_branch_head.kind = 10;
    current_branch_head.next = current_branch_head.previous = &current_branch_head;
}

}  // namespace

TEST_F(FilesTest, StatusCheckShowsItsMessagesInTableOrder) {
    append_network_element(1, 1);
    Network.CurrentElement = 1;
    empty_branch();
    BRANCH* pump = add(1200);
    pump->head_loss = 5.0;
    set_param(pump, 125, 100.0);            // pump cannot support
    BRANCH* valve = add(1300, 1);
    valve->opening = 50;
    valve->control_block[2] = 100.0;        // set pressure
    valve->outlet_pressure = 99.0;          // differs: set-pressure error
    valve->inside_diameter = 2.0;
    BRANCH* pipe = add(100);
    pipe->inside_diameter = 1.4;            // after 2.0: size change
    pipe->outlet_pressure = -1.0;           // below absolute zero
    valve->outlet_inside_diameter = 2.0;
    pipe->inlet_mach = 0.995;               // choke (adiabatic method)
    file_seams().check_pump_limits = [](BRANCH*) { CalculationFlags.pump_range = 2; };
    status_check_mode = 0;
    branch_status_check();
    const std::vector<std::pair<std::string, std::string>> kWant = {
        {"Warning", "Choke flow has occurred.  Flow rate and pressure drop are limited by sonic velocity."},
        {"Warning",
         "This branch contains potential unmodeled size changes.  Such size changes may result in incorrect results "
         "or prevent the program from converging on a valid solution."},
        {"Warning", "The specified pump cannot support the desired flow."},
        {"Error",
         "The solution results in calculated pressures less than absolute zero.  Consequently the values calculated "
         "are not correct and are shown only to assist in correcting the model.\n\nThe pressure falls below absolute "
         "zero in Branch 1 (component 3)."},
        {"Warning",
         "Flow is too great for one or more pumps.  Developed head for the maximum flow specified in the library file "
         "has been used."},
        {"Error", "The control valve cannot maintain the desired set pressure or flow rate."},
    };
    ASSERT_EQ(boxes->count(), kWant.size());
    for (size_t i = 0; i < kWant.size(); ++i) {
        EXPECT_EQ(boxes->log()[i].caption, kWant[i].first) << i;
        EXPECT_EQ(boxes->log()[i].text, kWant[i].second) << i;
        EXPECT_EQ(boxes->log()[i].style, plat::MB_OK | plat::MB_ICONSTOP) << i;
    }
    // Mode 0 leaves the mark alone; mode 1 sets it, and of the messages says only where a
    // pressure fell below absolute zero, once in a walk over the network.
    EXPECT_EQ(find_element(1, 0)->error_flag, 0);
    boxes->clear_log();
    status_check_mode = 1;
    begin_status_walk();
    branch_status_check();
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text, kWant[3].second);
    branch_status_check();
    EXPECT_EQ(boxes->count(), 1u) << "told twice in one walk";
    EXPECT_EQ(find_element(1, 0)->error_flag, 1);
    EXPECT_EQ(BranchFiles.BranchErrorFlag, 1);
}

TEST_F(FilesTest, StatusCheckConditionsOneByOne) {
    struct Case {
        const char* what;
        void (*build)();
        int gas_method;
        const char* first_word;   // start of the expected message, nullptr for none
    };
    const Case kCases[] = {
        {"meter orifice alone", [] { add(300, 310); }, 1, nullptr},
        {"meter orifice with a pipe", [] { add(300, 310); add(100); }, 1, "Using a meter orifice"},
        {"isothermal limit 0.995/sqrt(1.4)",
         [] {
             current_branch_head.specific_heat_ratio = 1.4;
             add(100)->outlet_mach = 0.85;
         },
         0, "Flow rate is limited by heat transfer."},
        {"adiabatic limit 0.99", [] { add(100)->outlet_mach = 0.85; }, 1, nullptr},
        {"sizes 2.0 then 1.5", [] { add(100)->outlet_inside_diameter = 2.0; add(100)->inside_diameter = 1.5; }, 1, nullptr},
        {"liquid with smart sizing off",
         [] {
             current_branch_head.fluid_type = 3;
             add(100)->outlet_inside_diameter = 2.0;
             add(100)->inside_diameter = 1.0;
         },
         1, nullptr},
        {"regulator off its set pressure by a hair",
         [] {
             BRANCH* v = add(1300, 1);
             v->opening = 100;
             v->control_block[2] = 50.0;
             v->outlet_pressure = std::nextafter(50.0, 51.0);
         },
         1, "The control valve cannot maintain the desired set pressure"},
        {"flow control against its direction",
         [] {
             BRANCH* v = add(1300, 320);
             v->opening = 100;
             v->differential_pressure = -1.0;
         },
         1, "The control valve cannot maintain the desired flow"},
        {"orifice Reynolds below 10,000 / beta^3",
         [] {
             BRANCH* o = add(300, 300);
             o->reynolds_number = 5000.0;
             o->beta = 0.9;
         },
         1, "The orifice coefficient was calculated"},
        {"disc lift",
         [] {
             BRANCH* v = add(200);
             set_param(v, 76, 35.0);
             v->inlet_specific_volume = 0.016;
             v->inlet_velocity = 2.0;     // below 35 * sqrt(0.016) = 4.43
             v->inlet_mass_flow = 10.0;
         },
         1, "Flow velocity is insufficient"},
        {"size-dependent component outside its range",
         [] {
             BRANCH* s = add(9994);
             s->inside_diameter = 30.0;
             s->control_block[6] = 1.0;
             s->control_block[7] = 24.0;
         },
         1, "The size specified for a size-dependent component"},
    };
    append_network_element(1, 1);
    Network.CurrentElement = 1;
    for (const auto& c : kCases) {
        empty_branch();
        ProgramSettings.gas_method = c.gas_method;
        c.build();
        boxes->clear_log();
        status_check_mode = 0;
        branch_status_check();
        if (!c.first_word) {
            EXPECT_EQ(boxes->count(), 0u) << c.what << ": " << (boxes->count() ? boxes->log()[0].text : "");
        } else {
            ASSERT_EQ(boxes->count(), 1u) << c.what;
            EXPECT_EQ(boxes->log()[0].text.rfind(c.first_word, 0), 0u) << c.what << ": " << boxes->log()[0].text;
        }
    }
}

TEST_F(FilesTest, StatusCheckModesAndBatchRuns) {
    append_network_element(1, 1);
    Network.CurrentElement = 1;
    empty_branch();
    add(100);
    find_element(1, 0)->error_flag = 1;
    status_check_mode = 2;
    branch_status_check();
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text, "There are no errors in the current branch.");
    EXPECT_EQ(boxes->log()[0].caption, "Status");
    EXPECT_EQ(boxes->log()[0].style, plat::MB_OK | plat::MB_ICONINFORMATION);
    EXPECT_EQ(find_element(1, 0)->error_flag, 0);

    // Mode 0 never says there is nothing, and in a batch run it does nothing at all.
    boxes->clear_log();
    status_check_mode = 0;
    branch_status_check();
    EXPECT_EQ(boxes->count(), 0u);
    current_branch_head.limited_flow = 1;
    ProgramSettings.BatchListName = "RUN.LST";
    branch_status_check();
    EXPECT_EQ(boxes->count(), 0u);
}

TEST_F(FilesTest, NoSolutionRecalculatesAndMarksAgain) {
    append_network_element(1, 1);
    Network.CurrentElement = 1;
    empty_branch();
    add(100);
    int solves = 0;
    file_seams().solve_branch = [&](BRANCH*) { ++solves; };
    file_seams().check_pump_limits = [](BRANCH*) { CalculationFlags.no_solution = 1; };
    status_check_mode = 2;
    branch_status_check();
    ASSERT_GE(boxes->count(), 1u);
    EXPECT_EQ(boxes->log().back().text, "There is no solution for the problem as specified.");
    EXPECT_EQ(solves, 1);
    EXPECT_EQ(status_check_mode, 2);
}

TEST_F(FilesTest, PreparedFlagsOfALoneBranchGiveTheirMessagesInOrder) {
    empty_branch();
    add(100);
    CalculationFlags = {1, 1, 1, 2, 1, 1};
    status_check_mode = 0;
    branch_status_check();
    const std::vector<std::pair<std::string, std::string>> kWant = {
        {"Warning",
         "The solution required viscosity data outside the temperature range provided in the fluid data file.  "
         "Viscosity data was therefore estimated."},
        {"Warning",
         "Flow is insufficient for one or more flow-dependent library components.  Resistance for the minimum flow "
         "specified in the library file has been used."},
        {"Warning",
         "Flow is insufficient for one or more pumps.  Developed head for the minimum flow specified in the library "
         "file has been used."},
        {"Warning",
         "Size is too large for one or more size-dependent library components.  Resistance for the maximum size "
         "specified in the library file has been used."},
        {"Error",
         "The calculated positive displacement pump discharge pressure exceeds the maximum discharge pressure "
         "specified by the user."},
        {"Error", "There is no solution for the problem as specified."},
    };
    ASSERT_EQ(boxes->count(), kWant.size());
    for (size_t i = 0; i < kWant.size(); ++i) {
        EXPECT_EQ(boxes->log()[i].caption, kWant[i].first) << i;
        EXPECT_EQ(boxes->log()[i].text, kWant[i].second) << i;
    }
    // With a network open the flags of an earlier branch are reset first (the size flag stays).
    append_network_element(1, 1);
    Network.CurrentElement = 1;
    boxes->clear_log();
    CalculationFlags = {1, 1, 1, 0, 1, 0};
    branch_status_check();
    EXPECT_EQ(boxes->count(), 0u);
}

// The fitting-length warning compares beta with the sine of half the included angle, which the
// program keeps in radians: a 10 deg reducer is short enough, a 2 deg one is not.
TEST_F(FilesTest, FittingLengthWarningTakesTheAngleInRadians) {
    struct Case {
        const char* what;
        int16_t kind;
        double theta;    // rad
        bool warned;
    };
    const double deg = 3.14159265 / 180.0;
    const Case cases[] = {
        {"10 deg reducer", 500, 10 * deg, false},   // 0.5 / sin 5 deg = 5.7
        {"2 deg reducer", 500, 2 * deg, true},      // 28.6 > 18.75
        {"10 deg enlarger", 600, 10 * deg, false},
        {"3 deg enlarger", 600, 3 * deg, true},     // 19.1 > 15
    };
    file_seams().nominal_pipe_size = [](double) { return 8.0; };
    for (const Case& c : cases) {
        append_network_element(1, 1);
        Network.CurrentElement = 1;
        empty_branch();
        BRANCH* r = add(c.kind);
        set_param(r, 11, c.kind == 500 ? 8.0 : 4.0);
        set_param(r, 36, c.kind == 500 ? 4.0 : 8.0);
        set_param(r, 72, 0.5);
        set_param(r, 73, c.theta);
        set_param(r, 90, 10.0);   // longer than the nominal size of 8
        boxes->clear_log();
        status_check_mode = 0;
        branch_status_check();
        bool warned = false;
        for (const auto& box : boxes->log()) warned = warned || box.text.find("fitting length") != std::string::npos;
        EXPECT_EQ(warned, c.warned) << c.what;
        release_branch_records(&current_branch_head);
        reset_network();
    }
}
