// Editing the network with the mouse: the left-button state machine over the tool mode (NetMode)
// and the block mode, the mouse-move handler that keeps the rubber bands and moving blocks, and
// the double-click handlers. What the shell and the later window commands do for it comes through
// EditorSeams (plain defaults; the shell installs its own, tests fakes).
#pragma once
#include <cstdint>
#include <functional>

struct EditorSeams {
    std::function<int(int level)> begin_busy;       // returns the previous level
    std::function<void(int level)> end_busy;
    std::function<void()> refresh_title;
    std::function<void()> mark_modified;
    std::function<void(bool erase)> invalidate;
    // File New for the element being placed: a new branch or tee number becomes the current one.
    std::function<void()> file_new;
    std::function<void()> close_all;
    std::function<void()> hardware;
    // The fluid command; false when it ended without a change.
    std::function<bool(int fluid_kind)> fluid;
    std::function<void(int32_t element, int copy_flag)> switch_current_branch;
    std::function<void(int event)> tour_event;
    std::function<void()> calculate_branch;
    std::function<void(int change)> apply_branch_change;   // on the current branch
    std::function<void(int index)> select_component;
    std::function<void(int32_t point, int32_t corner1, int32_t corner2)> block_operation;
    std::function<void(int32_t line, int32_t point)> label_menu;
    std::function<void(int32_t item)> edit_text_item;
    std::function<void(int32_t point)> right_button;
    std::function<void(int32_t point)> fluid_menu;
    std::function<void()> hardware_options;    // the "Hardware Options" dialog of a component tab
    std::function<bool()> closing_branch_view;
    // The solvability walk (mode 0) from a branch into its neighbour.
    std::function<int(int32_t from, int32_t element)> solvability_walk;
};
EditorSeams& editor_seams();
void reset_editor_seams();

// The handlers of the network window (client pixels, key flags as the window gives them).
void net_left_button_down(unsigned flags, int x, int y);
void net_mouse_move(unsigned flags, int x, int y);
// A left click at the point with the current tool (NetMode), as the block operations place the
// elements they re-create or copy.
void net_click_tool(int32_t p);
// The second corner of a block at the point, as the left button closes it.
void net_block_second_corner(int32_t p);
// Both double-click handlers.
void net_button_double_click();
// The mouse move that waited for a paint to end, and the data dialog refresh that did.
void net_paint_ended();

// The data dialogs' questions about the selected element and its node checks, answered here.
void install_editor_dialog_services();
