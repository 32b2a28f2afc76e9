// PVN4's main frame around the network window TR537: menu and accelerators 100, control bar,
// tool box, status bar, the File, Units and Help menus built at run time, the recent-file list,
// the ten-second tick and the minute timer of the automatic backup.
#pragma once
#include "platform/gdi.h"
#include "platform/winui_window.h"

#include <string>

// The network window: the frame's client with its timers and its command table; its painting is
// the network editor's (flownet/netwin).
class TR537 : public plat::DrawWindow {
public:
    explicit TR537(plat::Window* frame);
    ~TR537() override;
    // Starts timer 3 (10 s ticks) and timer 4 (backup minutes).
    void SetupWindow();
    void EvTimer(int timer_id);
    // Draws the network (flownet/netwin); false when the paint was refused and the area stays
    // invalid.
    bool Paint(plat::DC& dc, bool erase, const plat::Rect& rect);
};

plat::FrameWindow* main_frame();
TR537* network_window();

// Builds the frame and its bars, shows it, and opens the splash (TR537App::InitMainWindow).
void init_main_window();
// Closes and frees the frame (after the message loop, and in tests).
void destroy_main_window();

// Invalidates the drawing area (which 2: the Getting Started pane; both the whole client for now).
void invalidate_network_area(bool erase, int which);

// Menus built at run time (commands 1116, 1128, 1364).
void build_file_menu();
void build_units_menu();
void build_help_menu();
// "&%d  %s%s": the entry's number, the file's name and extension in upper case; long names cut.
std::string recent_menu_text(int index, const std::string& path);
// Puts a file at the top of the recent list, rebuilds the File menu and stores the list.
void add_recent_file(const std::string& name);

// Closes the branch window, offering to save a changed branch first (command 24339).
void CloseBranchWindow();
// The insert menu at the tool box (commands 1108, 1158).
void CmInsertMenu();
// Units menu: 1161 a new unit category through the data utility, 1163 + i category i's dialog.
void CmUnitsMenu(int command);

// The global popup menus the network editor, the dialogs and the shell show.
const plat::Menu& fluid_popup_menu();
const plat::Menu& component_popup_menu();
const plat::Menu& show_results_popup_menu();
const plat::Menu& insert_popup_menu();

// Asks for new diagnostic log letters (command 1088).
void CmLogMode();

// "%s\TEMP\PVNBAK.NET" under the Windows folder.
std::string backup_network_path();
// Writes the backup network when the program is idle and the network not empty; true when written.
bool auto_backup();
// Offers the backup of an interrupted run (command 1126).
void check_backup();

// The frame rectangle to open with from the saved registry rectangle; false: open maximised.
bool saved_frame_rect(plat::Rect& out);
