// The solution progress dialog (a gauge only: no buttons, no caption, not scaled), the message
// pump every long operation goes through, and the scaling of a data dialog that would be wider
// than the network window.
#pragma once
#include <functional>
#include <string>

// The window side of the dialogs, installed by the program once its window layer runs; the
// default draws nothing, so the solver and the harness run without a window system.
struct DialogViewSeams {
    std::function<void(int percent)> show_gauge;   // repaint the gauge with this value
    std::function<void()> pump_messages;           // deliver every waiting window message
    std::function<void()> set_wait_cursor;
};
DialogViewSeams& dialog_view_seams();
void reset_dialog_view_seams();

constexpr int kStatusDialogResource = 63;

class TStatusDlg {
public:
    explicit TStatusDlg(void* parent);
    ~TStatusDlg();
    // Opens the modeless window when the window layer runs (an application object exists);
    // without one the dialog keeps only its gauge value.
    void Create();
    void Destroy();
    bool HasWindow() const;
    // The text the gauge control shows ("%d%%"), read back from the window when there is one.
    std::string ShownText() const;
    void SetupWindow();
    void SetProgress(int percent);
    int GaugeValue() const { return gauge_; }
    int RepaintCount() const { return repaints_; }
    std::string GaugeText() const;
    // Position given by SetupWindow: centred on the desktop.
    int x = 0, y = 0;
    int width = 0, height = 0;

private:
    void RefreshWindow();
    void* parent_;
    struct Window;
    Window* window_ = nullptr;
    int gauge_ = 0;
    int repaints_ = 0;
};

void pump_waiting_messages(int tag);

// The one open solution status dialog and the last progress value shown in it, -1 while none is
// open: the branch solver opens a progress display of its own only when no network solution
// shows one.
struct SolutionStatusRecord {
    TStatusDlg* dialog = nullptr;
    int progress = -1;
};
extern SolutionStatusRecord SolutionStatus;
int solution_status_progress();
// Opens the dialog over the parent window (none open yet) and shows 0; then shows a percentage;
// a negative value closes and deletes it.
void show_solution_status(void* parent, int percent);
void close_solution_status();

// Scaling of a data dialog to the network window's client area (all in pixels).
struct DialogGeometry {
    int left = 0, top = 0, width = 0, height = 0;
};
struct ControlGeometry {
    int left = 0, top = 0, right = 0, bottom = 0;   // screen rectangle
};
struct ScaleContext {
    int client_left = 0;       // screen x of the network window's client area
    int client_width = 0;
    bool tour_pane_shown = false;
    // Screen rows the dialog may take (the main window's); 0 and 0 for no limit. A dialog
    // taller than that is shrunk like a wide one and moved up into it.
    int area_top = 0, area_bottom = 0;
};
extern int DialogScale;
extern int DialogFontHeight;   // height of the "Arial" DialogFont, 0 before any shrinking
void scale_dialog_to_window(const ScaleContext& ctx, DialogGeometry& dialog, ControlGeometry* controls, int count,
                            int origin_x, int origin_y);
void scale_control(int origin_x, int origin_y, ControlGeometry& control);
