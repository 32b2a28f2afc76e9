// A walk round a ring main nests one level of the solution in another for every tee, so the stack
// a solution needs grows with the ring. Ring mains drawn the way others draw them
// (sketch_drawing.h), saved with the program's writer and read back, are solved by the Matrix
// method on a thread whose stack holds 1.25 MB: the walk once took about 2.9 KB of stack a tee
// (some 2 MB for these rings, and the thread overflowed); now it must converge there and print
// exactly what the same solution prints on the program's own stack. Labelled "large" with the
// folder, so the sanitizer suite, whose frames are several times larger, leaves it out.
#include <pthread.h>

#include <cstdio>
#include <string>

#include "../demo/demo_fixture.h"
#include "../integration/sketch_drawing.h"

namespace {

using DeepWalkStack = DemoTest;
using namespace sketch;

constexpr size_t kBoundedStack = 1280 * 1024;

struct SolveRun {
    HarnessResult result;
    std::string lines;
};

SolveRun solve_file(const std::string& host_path) {
    SolveRun run;
    std::FILE* out = std::tmpfile();
    run.result = run_netsolve(host_path, HarnessMethod::Matrix, 0, out);
    std::rewind(out);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) run.lines.append(buffer, n);
    std::fclose(out);
    return run;
}

// The same solution on a thread of its own with a stack of `bytes`.
SolveRun solve_file_on_stack(const std::string& host_path, size_t bytes) {
    struct Job {
        std::string path;
        SolveRun run;
    } job{host_path, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    EXPECT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
    pthread_t thread;
    const int made = pthread_create(
        &thread, &attr,
        [](void* p) -> void* {
            auto* j = static_cast<Job*>(p);
            j->run = solve_file(j->path);
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(made, 0) << "no thread with a stack of " << bytes << " bytes";
    if (made == 0) pthread_join(thread, nullptr);
    return job.run;
}

struct RingCase {
    int tees;
    bool mixed, tee_friction;
};
const RingCase kRings[] = {
    {700, true, false},
    {700, false, true},
};

TEST_F(DeepWalkStack, RingMainsSolveOnABoundedStackAsOnTheProgramsOwn) {
    for (const RingCase& c : kRings) {
        const Sketch s = ring_main(c.tees, c.mixed, c.tee_friction);
        const Drawn d = draw(s, Style{11, true});
        SolutionSettings.max_iterations = 80.0f;
        const std::string name = "C:\\PVN4TEMP\\DEEPRING.NET";
        ASSERT_TRUE(save_network_file(0, 1, name)) << d.name;
        const std::string host = plat::to_host_path(name);
        const SolveRun own = solve_file(host);
        const SolveRun bounded = solve_file_on_stack(host, kBoundedStack);
        const std::string what = d.name + " (" + std::to_string(d.numbers.size()) + " branches)";
        EXPECT_EQ(own.result.exit_code, 0) << what << ": " << own.result.message;
        EXPECT_EQ(bounded.result.exit_code, 0) << what << " on the bounded stack: " << bounded.result.message;
        EXPECT_EQ(bounded.result.branches, static_cast<int>(d.numbers.size())) << what;
        EXPECT_EQ(bounded.result.passes, own.result.passes) << what;
        EXPECT_EQ(bounded.lines, own.lines) << what;
    }
}

}  // namespace
