// Print Options: where the editors' data reports go for the rest of the run, chosen in dialog
// 10000 and kept in the dbasedom flags print_to_file and print_save_graphic.
#pragma once

namespace plat {
class Window;
struct Event;
}

namespace pr_ops {

constexpr int kPrintOptionsDialog = 10000;
constexpr int kPrinter = 10001, kFileTextOnly = 10002, kFilesTextAndGraphics = 10003, kDestinationGroup = 10004;

// The dialog's events: a click on a destination box checks it alone and sets the flags at once.
bool dlg_print_options_eh(plat::Window& dialog, const plat::Event& e);
// After the dialog closed: OK only reads the boxes, Cancel leaves the clicks in force.
void dlg_print_options_handle_answer(int answer);
void dlg_print_options_update();

}  // namespace pr_ops

// Shows the dialog modally over the parent; its boxes show the destination in force.
void dlg_print_options_Create(plat::Window* parent);
