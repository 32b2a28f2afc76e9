// W_PVUTILS: the data utility that edits the catalogue files PVN4 reads.
#include "editors.h"
#include "w_pvutils.h"

#include "platform/app.h"
#include "platform/memory.h"

#include <string>

// The heap is asked for in large pages before any static object is made: the solver's tables,
// made among them, are then taken from it instead of a map of their own.
[[gnu::constructor(101)]] static void heap_before_static_objects() { plat::prefer_large_pages(); }

int main(int argc, char** argv) {
    plat::init_application(argc, argv, "w_pvutils");
    editors::register_kind_editors();
    // The start argument is the command-line text after the program's name.
    std::string argument;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) argument += ' ';
        argument += argv[i];
    }
    return w_pvutils::run_utility(argument);
}
