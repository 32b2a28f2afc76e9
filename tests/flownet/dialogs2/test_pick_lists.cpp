// The standard length of reducers and enlargers, and its place in the program's services.
#include "calc/geometry.h"
#include "fluids/pipe_specs.h"
#include "model/file_state.h"
#include "shell/services.h"

#include <gtest/gtest.h>

TEST(ReducerLength, FirstLineNotBelowTheDiameterGivesTheLength) {
    struct Case {
        double d, length;
    };
    for (const Case c : {Case{0.5, 1.5}, Case{0.825, 1.5}, Case{0.826, 2.0}, Case{2.067, 3.0}, Case{4.027, 4.0},
                         Case{4.5, 5.0}, Case{5.048, 5.0}, Case{6.065, 5.5}, Case{7.981, 6.0}, Case{13.0, 13.0},
                         Case{23.564, 20.0}, Case{23.6, 24.0}, Case{48.0, 24.0}})
        EXPECT_DOUBLE_EQ(nominal_pipe_size(c.d), c.length) << c.d;
}

TEST(ReducerLength, TheFittingLengthWarningAndTheReducerGeometryUseTheTable) {
    install_program_services();
    EXPECT_DOUBLE_EQ(file_seams().nominal_pipe_size(6.065), 5.5);
    EXPECT_DOUBLE_EQ(geometry_seams().nominal_pipe_size(6.065), 5.5);
    reset_file_seams();
    reset_geometry_seams();
    // Without the program's services no standard length is known.
    EXPECT_DOUBLE_EQ(file_seams().nominal_pipe_size(6.065), -127.0);
    EXPECT_DOUBLE_EQ(geometry_seams().nominal_pipe_size(6.065), -127.0);
}
