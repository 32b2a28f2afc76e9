// The right mouse button of the network window (the context menus of a block, a component tab,
// a branch, a tee or empty space, picking up an item, the node dialog of diagnostic runs), the
// text and picture items with their colours, the link texts that open other networks (the
// training networks), and the label menu of a connecting line.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace plat {
class Menu;
}
struct TextItemBuffer;
struct TCTransferBuffer;

struct ContextMenuRecord {
    std::string PendingColourName = "Black";
};
extern ContextMenuRecord ContextMenus;
void reset_context_menus();

struct ContextMenuSeams {
    // Shows a popup menu at a client point of the network window; the chosen command (0 none)
    // is sent to the window.
    std::function<int(const plat::Menu& menu, int32_t point)> track_popup;
    // The shell's page scrolls, workspace printing, clearing the current branch and picture
    // command (which leaves the new picture text in PendingText, nothing when cancelled).
    std::function<void()> page_right, page_left, page_up, page_down;
    std::function<void(int page)> print_workspace;
    std::function<void()> reset_branch;
    std::function<void()> insert_picture;
    // Commands 1089, 1090, 1361 and 1362 of the shell on the selected element.
    std::function<void(int command)> recalc_command;
    // Before the open network is discarded: false when the user cancelled (or a save failed).
    std::function<bool()> save_before_discard;
    // The text dialogs of an item: 1 when accepted.
    std::function<int(TextItemBuffer& buffer)> run_text_dialog;
    std::function<int(TCTransferBuffer& buffer)> run_colour_text_dialog;
    // The node dialog (kind 9109 on resource 939) with the ids of one end: 1 when accepted.
    std::function<int(int first_id, int second_id)> run_node_dialog;
};
ContextMenuSeams& context_menu_seams();
void reset_context_menu_seams();

// The handler of the right button (client point packed).
void EvRButtonDown(unsigned flags, int32_t p);

// Runs one link command: "Exit", "n~Print" or "n~m".
void follow_item_link(const std::string& text);
// Follows every part of an item's link text (the text with its leading "~").
void follow_link_text(const std::string& text);

// 0 while items beginning "~" are hidden and this is one of them.
int element_is_shown(int32_t element);
// The colour of a letter ("Black" for an unknown one) and the letter of a colour name ("4", Blue,
// for an unknown one).
std::string colour_name(char letter);
char colour_index_by_name(const std::string& name);

// A left click on a shown text or picture item: its dialog, then the item changed on OK.
void edit_text_item(int32_t item);
// A left click on a connecting line: the menu of its label's colour and place.
void label_menu(int32_t line, int32_t p);

// The network window's handlers of the right button, the text items and the label menu.
void install_context_menus();
