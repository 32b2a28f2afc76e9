// Drives the real programs through a real window: an X server of its own (Xvfb), the built program
// started as a user starts it, real mouse clicks and keys sent with xdotool at screen positions,
// screenshots into the build folder and their pixels for probes. Journey tests use it; a journey is
// skipped (with the reason) only when no X server can be started here.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace journey {

using WindowId = unsigned long;

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A picture of the whole screen, saved as a PNG in the build folder.
class Screenshot {
public:
    Screenshot() = default;
    bool valid() const { return width_ > 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::filesystem::path& file() const { return file_; }
    // Black outside the picture.
    Rgb pixel(int x, int y) const;
    // How many pixels of the screen rectangle r are not `background`.
    int count_other_than(const Geometry& r, Rgb background) const;
    // How many pixels of the screen rectangle r are `colour` (each channel within `tolerance`).
    int count_of(const Geometry& r, Rgb colour, int tolerance = 0) const;

private:
    friend class Desktop;
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> rgb_;
    std::filesystem::path file_;
};

// One X server with at most one program under test on it. The server is started in the
// constructor on a display no one uses; the destructor ends the program and the server.
class Desktop {
public:
    Desktop();
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // False when no X server could be started; why_not() then says why.
    bool available() const { return xvfb_pid_ > 0; }
    const std::string& why_not() const { return why_not_; }
    std::string display() const { return ":" + std::to_string(display_); }
    int screen_width() const { return 1280; }
    int screen_height() const { return 1024; }

    // A fresh folder for this test's files under build/journeys/ (drive root, registry, PDFs,
    // screenshots): named after the running test.
    const std::filesystem::path& folder() const { return folder_; }
    // The drive root, registry and PDF file the program is given (inside folder()).
    std::filesystem::path drive_root() const { return folder_ / "drive"; }
    std::filesystem::path registry() const { return folder_ / "registry.ini"; }
    std::filesystem::path pdf_file() const { return folder_ / "printout.pdf"; }

    // A copy of the installation folder, folder()/pvn, for journeys that change its files (the
    // programs are hard links, the data copies); the path of the copy.
    std::filesystem::path copy_installation();

    // Starts `program` (a path) with its arguments, on this display, with the drive root,
    // registry and PDF file above and the environment's other values; `env` adds or replaces
    // values (an empty value removes one). False when it could not be started.
    bool start(const std::filesystem::path& program, const std::vector<std::string>& args = {},
               const std::map<std::string, std::string>& env = {});
    int pid() const { return program_pid_; }
    // True while the program runs (reaps it when it has ended).
    bool running();
    // Waits up to `timeout` for the program to end; true when it did.
    bool wait_exit(std::chrono::milliseconds timeout);
    // The program's exit status once it has ended (-1 while running or when killed by a signal).
    int exit_status() const { return exit_status_; }
    // Ends the program (SIGTERM, then SIGKILL).
    void stop();

    // Visible windows whose title matches `title_regex` (extended regex, xdotool's search), of the
    // program when `program_only`; waits up to `timeout` for one to appear. The time limits only
    // bound a failure: a window that comes is taken at once, however late.
    std::optional<WindowId> wait_window(const std::string& title_regex,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(30),
                                        bool program_only = true);
    // Waits until no visible window of the program matches `title_regex`; true when none does.
    bool wait_window_gone(const std::string& title_regex,
                          std::chrono::milliseconds timeout = std::chrono::seconds(30));
    std::vector<WindowId> windows(const std::string& title_regex, bool program_only = true);
    std::string title(WindowId w);
    // The window's place on the screen (its inner area, without a frame: there is no window manager).
    std::optional<Geometry> geometry(WindowId w);

    // Real input through the X server's test extension. Positions are screen pixels.
    void move_mouse(int x, int y);
    void click(int x, int y, int button = 1);
    void double_click(int x, int y);
    // A position inside a window (its top-left corner is 0,0).
    void click_in(WindowId w, int x, int y, int button = 1);
    // Keys by xdotool names, each argument one chord: "Tab", "Return", "alt+f", "ctrl+s".
    void key(const std::string& chord);
    void type(const std::string& text);
    void focus(WindowId w);
    // Lets the program handle what was sent: waits until the X server and the program (every
    // thread of it, and every process it started) are asleep with no CPU time spent for a while,
    // so that whatever the input caused (a menu, a dialog, a repaint) has been done, however
    // slowly a loaded machine runs it. Gives up after `timeout` (a program that keeps computing);
    // true when all were idle.
    bool settle(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Polls `condition` until it holds or `timeout` passes; true when it held.
    static bool wait_for(const std::function<bool()>& condition,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // A screenshot of the whole screen into folder()/name.png.
    Screenshot screenshot(const std::string& name);

    // Runs a shell command line and returns its standard output (status in *status when given).
    static std::string run(const std::string& command, int* status = nullptr);

private:
    std::string xdotool(const std::string& args, int* status = nullptr);
    int display_ = -1;
    int xvfb_pid_ = -1;
    int program_pid_ = -1;
    int exit_status_ = -1;
    // When the last single click was taken by the program: a click at the same place within the
    // double-click time would be read as a double click.
    std::chrono::steady_clock::time_point last_click_{};
    int last_click_x_ = -1, last_click_y_ = -1, last_click_button_ = 0;
    std::string why_not_;
    std::filesystem::path folder_;
};

// The built programs as the README starts them.
std::filesystem::path pvn4_program();
std::filesystem::path w_pvutils_program();

}  // namespace journey

// Starts a desktop named `d` for the running test, or skips the test with the reason.
#define JOURNEY_DESKTOP(d)                                              \
    ::journey::Desktop d;                                               \
    if (!d.available()) GTEST_SKIP() << "no X server: " << d.why_not()
