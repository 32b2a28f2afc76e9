// The message loop side of the window layer: processing waiting events during long work, the
// busy cursor, idle work, quitting, timers that tests advance by hand, and scripted input
// (key presses, mouse clicks, popup-menu answers) for headless tests.
#pragma once
#include "platform/winui_types.h"

#include <deque>
#include <functional>
#include <string>

namespace plat {

class Window;
class Cursor;

// Processes every event already waiting (posted events, repaints, timers, input) and returns
// when none is left; then shows the hourglass again while a busy section is open, since a
// processed event may have changed the cursor. Before the window layer starts (and in programs
// without it) there is nothing to process.
void pump_waiting_messages();
// The window layer's own processing, which init_application hands to pump_waiting_messages.
void pump_window_messages();

// Busy sections nest; the hourglass shows while at least one is open.
void begin_busy_cursor();
void end_busy_cursor();
int busy_cursor_level();
// The cursor the application shows over its windows now (the hourglass while busy).
Cursor current_cursor();

// Runs once each time the message loop finds its queue empty.
void set_idle_handler(std::function<void()> idle);
void run_idle_once();   // tests

// Ends the message loop with the exit code.
void quit_application(int exit_code = 0);
// The program became the active one again (the window system reports it; tests call it): the
// main frame and then its client get an ActivateApp event.
void application_activated();

// ---- timers ----
// In manual mode no timer fires by itself: advance_timers moves the timer clock on, and every
// timer fires once for each whole interval that passed, in time order.
void set_manual_timers(bool manual);
bool manual_timers();
void advance_timers(int milliseconds);

// ---- scripted input ----
// A key press (down and up) delivered to the window as the keyboard would: accelerators of its
// frame, the window's handler, then the control's own handling.
void press_key(Window& target, int vk, unsigned mods = 0);
// Characters typed into the window (edits, cells).
void type_text(Window& target, const std::string& text);
// A click (button 1 left, 2 right) at a client point of the window; double=true for a double click.
void click_mouse(Window& target, Point client_point, int button = 1, unsigned mods = 0, bool double_click = false);

// Answers of context menus: while it exists, each popup takes the next command (0 = dismissed).
class PopupMenuScript {
public:
    explicit PopupMenuScript(std::deque<int> answers = {});
    ~PopupMenuScript();
    PopupMenuScript(const PopupMenuScript&) = delete;
    PopupMenuScript& operator=(const PopupMenuScript&) = delete;
    int next();
    int shown() const { return shown_; }

private:
    std::deque<int> answers_;
    int shown_ = 0;
    PopupMenuScript* previous_ = nullptr;
};
PopupMenuScript* popup_menu_script();

// True when no window system is there to show anything (the offscreen platform of tests).
bool headless();

// The desktop's rectangle in screen pixels (the primary screen; 1024 x 768 without one).
Rect desktop_rect();

}  // namespace plat
