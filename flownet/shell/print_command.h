// The Print command of the File menu: the network reports (pictures of the network with a chosen
// result, the network description, the bill of materials and every branch's report) or the
// report of one branch.
#pragma once
#include <cstdint>
#include <functional>

namespace plat { class DC; }

struct PrintCommandRecord {
    bool Printing = false;             // a second print request is ignored meanwhile
    int32_t FirstPictureMask = 0;      // pictures chosen in the "Network Reports" dialog
    int32_t SecondPictureMask = 0;
};
extern PrintCommandRecord PrintCommand;

struct PrintCommandSeams {
    // The "Network Reports" and "Branch Reports" options dialogs: 1 when accepted. They leave
    // their choices in the dialog state's masks.
    std::function<int()> run_network_options;
    std::function<int()> run_branch_options;
};
PrintCommandSeams& print_command_seams();
void reset_print_command_seams();

// Draws the whole network on one printer page with the result kind written on it.
// The frame and title line go round it.
void print_network_picture(plat::DC& dc, int result_kind);
// Tiles the network over pages, branch by branch, with the result kind written on it; returns the
// pages printed. It ends when every branch is printed or when a page fits no branch.
int print_tiled_pictures(plat::DC& dc, int result_kind);

void CmPrint();
// Prints the drawing area as it is shown, page after page scrolling down, on the chosen printer
// (a text item's link asks for it). Nothing when the printer cannot be opened.
void CmPrintWorkspace(int pages);
void install_print_command();
