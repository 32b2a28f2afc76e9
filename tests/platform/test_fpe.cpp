// The fatal floating-point error handler ends the program with its message and exit code -1.
#include "platform/fpe.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>
#include <cfenv>
#include <csignal>
#include <cstdio>

namespace {

// Each test hands the handler to a child process through EXPECT_EXIT, because a handler that ends
// the process would take the test runner with it. The threadsafe style starts the test program
// afresh for that child, and the parent matches its exit status and stderr.
class FatalFpe : public testing::Test {
protected:
    void SetUp() override { testing::FLAGS_gtest_death_test_style = "threadsafe"; }
};

TEST_F(FatalFpe, SigfpeShowsTheMessageAndExitsWithMinusOne) {
    // A process status keeps only the low eight bits, so exit code -1 arrives as 255. The text is
    // a regular expression, hence the escaped brackets.
    EXPECT_EXIT(
        {
            plat::install_fatal_fpe_handler();
            std::raise(SIGFPE);
        },
        testing::ExitedWithCode(255),
        "Fatal Error: There has been a fatal mathematical error.  The program will exit. \\[OK\\] -> OK");
}

TEST_F(FatalFpe, AnIntegerDivisionByZeroIsCaughtToo) {
#ifdef PVN_SANITIZE_UNDEFINED
    GTEST_SKIP() << "the undefined-behaviour sanitizer stops the division before the signal";
#endif
    // The volatile operands keep the compiler from folding or dropping 7 / 0, so the division
    // really executes.
    EXPECT_EXIT(
        {
            plat::install_fatal_fpe_handler();
            volatile int zero = 0;
            volatile int seven = 7;
            volatile int r = seven / zero;
            (void)r;
        },
        testing::ExitedWithCode(255), "fatal mathematical error");
}

// The exit hook is a plain function and can't capture the script, so the child passes it through
// this pointer.
plat::MessageBoxScript* g_script = nullptr;

// Reports what the handler left behind just before the process ends.
void report_and_exit(int code) {
    const auto& box = g_script->log().at(0);
    std::fprintf(stderr, "caption=%s stop=%d buttons=%u flags=%d code=%d\n", box.caption.c_str(),
                 (box.style & plat::MB_ICONMASK) == plat::MB_ICONSTOP, box.style & plat::MB_TYPEMASK,
                 std::fetestexcept(FE_ALL_EXCEPT) != 0, code);
    std::_Exit(code);
}

// Both exception flags are raised before the signal, so flags=0 in the report means they were
// cleared before the exit hook ran.
TEST_F(FatalFpe, TheStopBoxComesAfterTheFloatingPointStateIsReset) {
    EXPECT_EXIT(
        {
            plat::MessageBoxScript script;
            g_script = &script;
            plat::set_fatal_exit_for_tests(report_and_exit);
            plat::install_fatal_fpe_handler();
            std::feraiseexcept(FE_DIVBYZERO | FE_INVALID);
            std::raise(SIGFPE);
        },
        testing::ExitedWithCode(255), "caption=Fatal Error stop=1 buttons=0 flags=0 code=-1");
}

}  // namespace
