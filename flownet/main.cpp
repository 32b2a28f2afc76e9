// PVN4: the flow-network program.
#include "shell/batch.h"
#include "shell/resources.h"
#include "shell/startup.h"

#include "platform/app.h"
#include "platform/memory.h"
#include "platform/winpath.h"

// The heap is asked for in large pages before any static object is made: the solver's tables,
// made among them, are then taken from it instead of a map of their own.
[[gnu::constructor(101)]] static void heap_before_static_objects() { plat::prefer_large_pages(); }

int main(int argc, char** argv) {
    // A batch run (-Blist) needs no window system: it calculates, stores the reports and ends.
    if (batch_list_argument(argc, argv).empty()) {
        plat::init_application(argc, argv, "pvn4");
        register_pvn4_resources();
    } else {
        plat::set_program_path(argv[0]);
    }
    return owl_main(argc, argv);
}
