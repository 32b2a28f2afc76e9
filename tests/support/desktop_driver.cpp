#include "support/desktop_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace journey {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

std::string test_name() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "journey";
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

// Waits for `pid` up to `timeout`; its status in *status. True when it ended.
bool reap(int pid, std::chrono::milliseconds timeout, int* status) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int st = 0;
        int r = waitpid(pid, &st, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD)) {
            if (status) *status = r == pid ? st : 0;
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(10ms);
    }
}

// What the scheduler says of a process and of every process it started (a viewer, a helper
// script): whether every thread of them sleeps (waits for input or a timer) and the CPU time their
// threads have used, in clock ticks. `exists` is false once the process is gone.
struct ProcessActivity {
    bool exists = false, asleep = true;
    unsigned long long ticks = 0;
    bool operator==(const ProcessActivity&) const = default;
};

void add_activity(int pid, ProcessActivity& a, int depth) {
    std::error_code ec;
    const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
    for (const auto& t : fs::directory_iterator(tasks, ec)) {
        if (depth < 8) {
            std::ifstream children(t.path() / "children");
            for (int child; children >> child;) add_activity(child, a, depth + 1);
        }
        std::ifstream in(t.path() / "stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        // After the command name in parentheses: state, then 10 fields to utime and stime.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(line.substr(close + 1));
        std::string state, skip;
        fields >> state;
        for (int i = 0; i < 10; ++i) fields >> skip;
        unsigned long long utime = 0, stime = 0;
        fields >> utime >> stime;
        a.exists = true;
        // A zombie thread has ended; every other state but sleeping is work under way (running,
        // waiting for a CPU, waiting for the disk).
        if (state != "S" && state != "Z") a.asleep = false;
        a.ticks += utime + stime;
    }
}

ProcessActivity activity_of(int pid) {
    ProcessActivity a;
    if (pid > 0) add_activity(pid, a, 0);
    return a;
}

}  // namespace

// ---------------------------------------------------------------- Screenshot

Rgb Screenshot::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const size_t i = (static_cast<size_t>(y) * width_ + x) * 3;
    return Rgb{rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

int Screenshot::count_other_than(const Geometry& r, Rgb background) const {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (!(pixel(x, y) == background)) ++n;
    return n;
}

int Screenshot::count_of(const Geometry& r, Rgb colour, int tolerance) const {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            Rgb p = pixel(x, y);
            if (std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
                std::abs(p.b - colour.b) <= tolerance)
                ++n;
        }
    return n;
}

// ---------------------------------------------------------------- Desktop

Desktop::Desktop() {
    folder_ = fs::path(PVN_BINARY_DIR) / "journeys" / test_name();
    std::error_code ec;
    fs::remove_all(folder_, ec);
    fs::create_directories(drive_root() / "c", ec);

    // The server picks a free display itself and writes its number to the pipe.
    int fds[2];
    if (pipe(fds) != 0) {
        why_not_ = "no pipe";
        return;
    }
    const int pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setpgid(0, 0);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        why_not_ = "fork failed";
        return;
    }
    std::string number;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
        if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    if (number.empty() || number.find('\n') == std::string::npos) {
        int st = 0;
        if (reap(pid, 0ms, &st))
            why_not_ = WIFEXITED(st) && WEXITSTATUS(st) == 127 ? "Xvfb is not installed (scripts/setup installs it)"
                                                               : "Xvfb ended at its start";
        else {
            kill(pid, SIGKILL);
            reap(pid, 2s, nullptr);
            why_not_ = "Xvfb named no display within 10 s";
        }
        return;
    }
    display_ = std::atoi(number.c_str());
    xvfb_pid_ = pid;
    int status = -1;
    xdotool("getmouselocation", &status);
    if (status != 0) {
        why_not_ = "xdotool does not answer on the display (scripts/setup installs it)";
        kill(xvfb_pid_, SIGTERM);
        reap(xvfb_pid_, 2s, nullptr);
        xvfb_pid_ = -1;
    }
}

Desktop::~Desktop() {
    stop();
    if (xvfb_pid_ > 0) {
        kill(xvfb_pid_, SIGTERM);
        if (!reap(xvfb_pid_, 3s, nullptr)) {
            kill(xvfb_pid_, SIGKILL);
            reap(xvfb_pid_, 2s, nullptr);
        }
    }
}

std::string Desktop::run(const std::string& command, int* status) {
    std::string out;
    int st = -1;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        const int raw = pclose(p);
        st = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    if (status) *status = st;
    return out;
}

std::string Desktop::xdotool(const std::string& args, int* status) {
    return run("DISPLAY=" + display() + " xdotool " + args + " 2>/dev/null", status);
}

fs::path Desktop::copy_installation() {
    const fs::path from = fs::path(PVN_TEST_INSTALL_DIR);
    const fs::path to = folder_ / "pvn";
    std::error_code ec;
    fs::remove_all(to, ec);
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path target = to / fs::relative(it->path(), from);
        if (it->is_directory()) {
            fs::create_directories(target, ec);
        } else if ((it->status().permissions() & fs::perms::owner_exec) != fs::perms::none) {
            if (fs::create_hard_link(it->path(), target, ec); ec) fs::copy_file(it->path(), target, ec);
        } else {
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
        }
        ec.clear();
    }
    return to;
}

bool Desktop::start(const fs::path& program, const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& env) {
    if (!available() || program_pid_ > 0) return false;
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        auto eq = kv.find('=');
        if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    // The program finds its installation folder from its own place, as when a user starts it.
    vars.erase("PVN_INSTALL_DIR");
    vars["QT_QPA_PLATFORM"] = "xcb";
    vars["DISPLAY"] = display();
    vars["PVN_DRIVE_ROOT"] = drive_root().string();
    vars["PVN_REGISTRY"] = registry().string();
    vars["PVN_PDF_FILE"] = pdf_file().string();
    if (!vars.count("LC_ALL")) vars["LC_ALL"] = "C.UTF-8";
    for (const auto& [k, v] : env) {
        if (v.empty()) vars.erase(k);
        else vars[k] = v;
    }
    std::vector<std::string> env_strings;
    for (const auto& [k, v] : vars) env_strings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_strings{program.string()};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    const std::string log = (folder_ / "program.log").string();

    const int pid = fork();
    if (pid == 0) {
        setpgid(0, 0);   // its own group, so that what it starts ends with it
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        if (chdir(folder_.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pid < 0) return false;
    setpgid(pid, pid);
    program_pid_ = pid;
    exit_status_ = -1;
    return true;
}

bool Desktop::running() {
    if (program_pid_ <= 0) return false;
    int st = 0;
    if (reap(program_pid_, 0ms, &st)) {
        exit_status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        program_pid_ = -program_pid_;   // remembered as ended
        return false;
    }
    return true;
}

bool Desktop::wait_exit(std::chrono::milliseconds timeout) {
    return wait_for([&] { return !running(); }, timeout);
}

void Desktop::stop() {
    if (program_pid_ > 0 && running()) {
        kill(-program_pid_, SIGTERM);
        if (!wait_exit(2s)) {
            kill(-program_pid_, SIGKILL);
            wait_exit(2s);
        }
    }
    // What the program left running in its group ends with it.
    if (program_pid_ != -1 && program_pid_ != 0) kill(-std::abs(program_pid_), SIGKILL);
}

bool Desktop::wait_for(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(25ms);
    }
}

std::vector<WindowId> Desktop::windows(const std::string& title_regex, bool program_only) {
    // --all: a window must match every condition (xdotool matches any of them by default).
    std::string args = "search --all --onlyvisible";
    if (program_only) {
        if (program_pid_ <= 0) return {};
        args += " --pid " + std::to_string(program_pid_);
    }
    args += " --name " + quote(title_regex);
    std::istringstream in(xdotool(args));
    std::vector<WindowId> out;
    WindowId w;
    while (in >> w) out.push_back(w);
    return out;
}

std::optional<WindowId> Desktop::wait_window(const std::string& title_regex, std::chrono::milliseconds timeout,
                                             bool program_only) {
    std::optional<WindowId> found;
    wait_for(
        [&] {
            auto ws = windows(title_regex, program_only);
            for (WindowId w : ws) {
                auto g = geometry(w);
                if (g && g->width > 1 && g->height > 1) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

bool Desktop::wait_window_gone(const std::string& title_regex, std::chrono::milliseconds timeout) {
    return wait_for([&] { return !running() || windows(title_regex).empty(); }, timeout);
}

std::string Desktop::title(WindowId w) {
    std::string t = xdotool("getwindowname " + std::to_string(w));
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
}

std::optional<Geometry> Desktop::geometry(WindowId w) {
    int status = -1;
    std::istringstream in(xdotool("getwindowgeometry --shell " + std::to_string(w), &status));
    if (status != 0) return std::nullopt;
    Geometry g;
    std::string line;
    int seen = 0;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string k = line.substr(0, eq);
        const int v = std::atoi(line.c_str() + eq + 1);
        if (k == "X") g.x = v, ++seen;
        else if (k == "Y") g.y = v, ++seen;
        else if (k == "WIDTH") g.width = v, ++seen;
        else if (k == "HEIGHT") g.height = v, ++seen;
    }
    if (seen < 4) return std::nullopt;
    return g;
}

void Desktop::move_mouse(int x, int y) {
    // --sync waits until the pointer has moved, which it never does when it is already there (a
    // second click of a double-click): the wait ran out after some twenty seconds each time.
    std::istringstream at(xdotool("getmouselocation --shell"));
    int at_x = -1, at_y = -1;
    for (std::string line; std::getline(at, line);) {
        if (line.rfind("X=", 0) == 0) at_x = std::atoi(line.c_str() + 2);
        if (line.rfind("Y=", 0) == 0) at_y = std::atoi(line.c_str() + 2);
    }
    if (at_x == x && at_y == y) return;
    xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
}

void Desktop::click(int x, int y, int button) {
    move_mouse(x, y);
    // Two single clicks at one place are two clicks only when the second comes later than the
    // double-click time (400 ms) after the program took the first, as a user's hand makes them.
    if (x == last_click_x_ && y == last_click_y_ && button == last_click_button_) {
        const auto due = last_click_ + std::chrono::milliseconds(500);
        if (std::chrono::steady_clock::now() < due) std::this_thread::sleep_until(due);
    }
    xdotool("click " + std::to_string(button));
    settle();
    last_click_ = std::chrono::steady_clock::now();
    last_click_x_ = x;
    last_click_y_ = y;
    last_click_button_ = button;
}

void Desktop::double_click(int x, int y) {
    move_mouse(x, y);
    xdotool("click --repeat 2 --delay 60 1");
    settle();
    last_click_button_ = 0;
}

void Desktop::click_in(WindowId w, int x, int y, int button) {
    auto g = geometry(w);
    if (!g) return;
    click(g->x + x, g->y + y, button);
}

void Desktop::key(const std::string& chord) {
    xdotool("key --clearmodifiers " + quote(chord));
    settle();
}

void Desktop::type(const std::string& text) {
    // "--" ends xdotool's options: a text such as "-10" is typed, not read as one.
    xdotool("type --delay 8 -- " + quote(text));
    settle();
}

void Desktop::focus(WindowId w) {
    xdotool("windowfocus --sync " + std::to_string(w));
}

bool Desktop::settle(std::chrono::milliseconds timeout) {
    // Input the X server has taken goes to the program's socket at once, which wakes the program:
    // from the moment xdotool has returned, one of the two is at work until all is done. Both
    // must be seen asleep, with no CPU time spent, on several samples in a row: a thread that
    // only wakes for a moment (a timer) does not end the wait, and work that waits for a CPU on
    // a loaded machine counts as work.
    constexpr int kQuietSamples = 5;
    const auto end = std::chrono::steady_clock::now() + timeout;
    ProcessActivity last_program, last_server;
    int quiet = 0;
    for (;;) {
        const ProcessActivity program = program_pid_ > 0 ? activity_of(program_pid_) : ProcessActivity{};
        const ProcessActivity server = activity_of(xvfb_pid_);
        const bool asleep = program.asleep && server.asleep;
        quiet = asleep && program == last_program && server == last_server ? quiet + 1 : 0;
        if (quiet >= kQuietSamples) return true;
        last_program = program;
        last_server = server;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(10ms);
    }
}

Screenshot Desktop::screenshot(const std::string& name) {
    Screenshot s;
    if (!available()) return s;
    const fs::path file = folder_ / (name + ".png");
    const fs::path raw = folder_ / (name + ".rgb");
    // ImageMagick reads the screen straight into RGB bytes (it also reads the windows whose visual
    // differs from the screen's, which xwd shows black); the PNG for people to look at is written
    // from those bytes meanwhile, off the journey's path.
    int status = -1;
    std::string rgb = run("import -display " + display() + " -window root -depth 8 rgb:- 2>/dev/null", &status);
    if (status != 0 || rgb.size() != static_cast<size_t>(screen_width()) * screen_height() * 3) return s;
    {
        std::ofstream out(raw, std::ios::binary);
        out.write(rgb.data(), static_cast<std::streamsize>(rgb.size()));
    }
    const std::string size = std::to_string(screen_width()) + "x" + std::to_string(screen_height());
    run("(convert -size " + size + " -depth 8 rgb:" + quote(raw.string()) + " " + quote(file.string()) +
        " && rm -f " + quote(raw.string()) + ") </dev/null >/dev/null 2>&1 &");
    s.width_ = screen_width();
    s.height_ = screen_height();
    s.rgb_.assign(rgb.begin(), rgb.end());
    s.file_ = file;
    return s;
}

fs::path pvn4_program() { return fs::path(PVN_TEST_INSTALL_DIR) / "pvn4"; }
fs::path w_pvutils_program() { return fs::path(PVN_TEST_INSTALL_DIR) / "KDUTILS" / "w_pvutils"; }

}  // namespace journey
