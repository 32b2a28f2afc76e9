// One dialog class twice over: the splash of start-up and the About box.
#include "shell/splash.h"

#include "model/elements.h"
#include "model/file_state.h"
#include "shell/busy.h"
#include "shell/file_commands.h"
#include "shell/main_window.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include "platform/seams.h"
#include "platform/winui_app.h"
#include "platform/winui_dialog.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <memory>

namespace {

constexpr int kSplashResource = 19787, kAboutResource = 921;
constexpr int kAboutText = 14309, kSplashVersion = 14310;
constexpr int kSplashTimer = 1, kAboutTimer = 2;
constexpr plat::Color kBackground = 0xC0FCDC;

std::unique_ptr<plat::Dialog> g_splash;
bool g_splash_open = false;
std::unique_ptr<plat::Dialog> g_about;

// Centred on the desktop, halves rounded toward zero.
void centre_on_desktop(plat::Dialog& d) {
    const plat::Rect desk = plat::desktop_rect();
    plat::Rect r = d.window_rect();
    const int x = (desk.right + r.left - r.right) / 2;
    const int y = (desk.bottom + r.top - r.bottom) / 2;
    d.move(plat::Rect{x, y, x + r.width(), y + r.height()});
}

bool splash_event(plat::Window&, const plat::Event& e) {
    switch (e.kind) {
    case plat::EventKind::Timer:
        if (e.id == kSplashTimer) close_splash();
        return true;
    case plat::EventKind::MouseDown:
    case plat::EventKind::Char:
        close_splash();
        return true;
    default:
        return false;
    }
}

void open_startup_network() {
    if (Shell.StartupNetwork.empty()) return;
    Shell.DocumentFileName = Shell.StartupNetwork;
    Shell.StartupNetwork.clear();
    const bool opened = shell_seams().open_network_file(Shell.DocumentFileName, 0);
    // A network that could not be read leaves an empty, untitled workspace.
    if (!opened || Network.ElementCount == 0) Shell.DocumentFileName.clear();
    else after_network_opened();
    invalidate_network_area(true, 1);
}

void about_can_close() {
    Shell.AboutOpen = false;
    if (g_about) g_about->kill_timer(kAboutTimer);
}

bool about_event(plat::Window& w, const plat::Event& e) {
    switch (e.kind) {
    case plat::EventKind::Init:
        centre_on_desktop(static_cast<plat::Dialog&>(w));
        w.set_background(kBackground);
        w.start_timer(kAboutTimer, 50);
        return false;
    case plat::EventKind::Timer:
        if (e.id == kAboutTimer) {
            const int minutes = static_cast<int>((plat::now_seconds() - Shell.StartSeconds) / 60);
            static_cast<plat::Dialog&>(w).set_item_text(kAboutText, about_text(minutes));
            w.start_timer(kAboutTimer, 60000);
        }
        return true;
    case plat::EventKind::Command:
        if (e.id == plat::IDOK || e.id == plat::IDCANCEL) about_can_close();
        return false;
    case plat::EventKind::Close:
    case plat::EventKind::Destroy:
        about_can_close();
        return false;
    default:
        return false;
    }
}

}  // namespace

int splash_interval_ms() { return Shell.StartupNetwork.empty() ? 4000 : 100; }

void open_splash() {
    g_splash = std::make_unique<plat::Dialog>(kSplashResource, network_window(), splash_event);
    g_splash->open_modeless();
    g_splash_open = true;
    g_splash->set_item_text(kSplashVersion, "Version " + Shell.VersionText);
    centre_on_desktop(*g_splash);
    g_splash->set_background(kBackground);
    g_splash->bring_to_top();
    g_splash->start_timer(kSplashTimer, splash_interval_ms());
    g_splash->capture_mouse();
}

bool splash_open() { return g_splash_open; }
plat::Window* splash_window() { return g_splash_open ? g_splash.get() : nullptr; }

void close_splash() {
    if (!g_splash_open) return;
    g_splash_open = false;
    g_splash->kill_timer(kSplashTimer);
    g_splash->release_mouse();
    g_splash->end(plat::IDCANCEL);
    if (TR537* w = network_window()) {
        w->bring_to_top();
        for (int command : {1116, 1128, 1364, 1126}) w->post_command(command);
        if (Shell.TourStartFlag) w->post_command(1127);
    }
    invalidate_network_area(true, 1);
    open_startup_network();
    if (Network.ElementCount == 0) {
        if (plat::FrameWindow* f = main_frame()) f->set_text(Shell.EditionWord + " [No Name]");
    } else {
        refresh_title();
    }
}

void close_splash_window() {
    g_splash_open = false;
    if (g_splash && !g_splash->is_destroyed()) g_splash->destroy();
    g_splash.reset();
}

std::string running_time_text(int minutes) {
    char line[96] = "";
    if (minutes >= 60) {
        const int h = minutes / 60;
        const int m = minutes - 60 * h;
        if (h > 24) std::snprintf(line, sizeof line, "Running for %d days, %d hours, %d minutes", h / 24, h - 24 * (h / 24), m);
        else std::snprintf(line, sizeof line, "Running for %d hours, %d minutes", h, m);
    } else if (minutes >= 1) {
        std::snprintf(line, sizeof line, "Running for %d minutes", minutes);
    }
    return line;
}

std::string about_text(int minutes) {
    return "PV Gridvane\nVersion " + Shell.VersionText + "\n\nPellavin by Trevane, Incorporated\n\n" +
           running_time_text(minutes);
}

void CmAbout() {
    if (Shell.AboutOpen) return;
    Shell.AboutOpen = true;
    g_about = std::make_unique<plat::Dialog>(kAboutResource, network_window(), about_event);
    g_about->open_modeless();
    while (Shell.AboutOpen && g_about->is_open()) {
        plat::pump_waiting_messages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));   // the window stays usable, the processor idle
    }
    Shell.AboutOpen = false;
    close_about_box();
    if (TR537* w = network_window()) w->set_focus();
}

void close_about_box() {
    if (g_about && !g_about->is_destroyed()) g_about->destroy();
    g_about.reset();
}
