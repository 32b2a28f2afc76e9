// Programs started with posix_spawn, reaped by waitpid; exit codes are kept once collected.
#include "platform/process.h"
#include "platform/msgbox.h"
#include "platform/winpath.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace plat {
namespace {

// Exit codes of programs that ended and were reaped.
std::map<int, int> g_finished;
std::vector<int> g_started;
std::function<bool(const std::string&)> g_opener;

int exit_code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

bool started_here(int pid) {
    for (int p : g_started)
        if (p == pid) return true;
    return false;
}

// Collects the program if it has ended; true when its exit code is known.
bool collect(int pid, bool block) {
    if (g_finished.count(pid)) return true;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == pid) {
        g_finished[pid] = exit_code_of(status);
        return true;
    }
    // Already reaped elsewhere (SIGCHLD ignored): it has ended, with no code to tell.
    if (r < 0 && errno == ECHILD) {
        g_finished[pid] = -1;
        return true;
    }
    return false;
}

bool ends_with_exe(std::string_view s) {
    return s.size() >= 4 && strncasecmp(s.data() + s.size() - 4, ".exe", 4) == 0;
}

// A program's argument vector as exec takes it: the program's name, its arguments, a null.
class ArgumentVector {
public:
    ArgumentVector(const std::string& program, const std::vector<std::string>& args) : text_{program} {
        text_.insert(text_.end(), args.begin(), args.end());
        for (auto& a : text_) pointers_.push_back(a.data());
        pointers_.push_back(nullptr);
    }
    char** data() { return pointers_.data(); }

private:
    std::vector<std::string> text_;
    std::vector<char*> pointers_;
};

// A program named by a path that is not a file cannot be started (*error says so).
bool missing_program(const std::string& program, std::string* error) {
    if (program.find('/') == std::string::npos) return false;
    std::error_code ec;
    if (fs::is_regular_file(program, ec)) return false;
    if (error) *error = "Cannot start " + program + ": no such program";
    return true;
}

std::optional<int> spawn(const std::string& program, const std::vector<std::string>& args, std::string* error) {
    ArgumentVector argv(program, args);

    // The child starts with no blocked signals and default actions, whatever this program set.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    bool search = program.find('/') == std::string::npos;
    int rc = search ? posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), environ)
                    : posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        if (error) *error = "Cannot start " + program + ": " + std::strerror(rc);
        return std::nullopt;
    }
    return pid;
}

}  // namespace

std::string program_host_path(std::string_view program_win_path) {
    if (program_win_path.find_first_of("\\/:") == std::string_view::npos) {
        if (!ends_with_exe(program_win_path)) return std::string(program_win_path);
        program_win_path.remove_suffix(4);   // "XDG-OPEN.EXE" is searched as "XDG-OPEN"
        return std::string(program_win_path);
    }
    std::string host = to_host_path(program_win_path);
    std::error_code ec;
    if (ends_with_exe(program_win_path) && !fs::exists(host, ec)) {
        std::string bare = to_host_path(program_win_path.substr(0, program_win_path.size() - 4));
        if (fs::exists(bare, ec)) return bare;
    }
    return host;
}

bool program_exists(std::string_view program_win_path) {
    std::string program = program_host_path(program_win_path);
    auto runnable = [](const std::string& host) {
        std::error_code ec;
        return fs::is_regular_file(host, ec) && ::access(host.c_str(), X_OK) == 0;
    };
    if (program.find('/') != std::string::npos) return runnable(program);
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "";
    while (!dirs.empty()) {
        size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        if (!dir.empty() && runnable(std::string(dir) + "/" + program)) return true;
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return false;
}

std::optional<ProcessId> start_program(std::string_view program_win_path, const std::vector<std::string>& args,
                                       std::string* error) {
    std::string program = program_host_path(program_win_path);
    if (missing_program(program, error)) return std::nullopt;
    auto pid = spawn(program, args, error);
    if (!pid) return std::nullopt;
    g_started.push_back(*pid);
    return ProcessId{*pid};
}

bool start_detached_program(std::string_view program_win_path, const std::vector<std::string>& args,
                            std::string* error) {
    const std::string program = program_host_path(program_win_path);
    if (missing_program(program, error)) return false;
    ArgumentVector argv(program, args);
    const bool search = program.find('/') == std::string::npos;
    // A middle process forks the program and ends at once: the program's parent is then gone and
    // the system adopts it. Between fork and exec only async-signal-safe calls are made (this
    // program has other threads). Whether the program started comes back through a pipe that
    // closes on exec: nothing read means it runs, an errno read means it could not start.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        if (error) *error = "Cannot start " + program + ": " + std::strerror(errno);
        return false;
    }
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::close(report[0]);
        const pid_t child = ::fork();
        if (child == 0) {
            // The program starts with no blocked signals and default actions.
            struct sigaction dfl {};
            dfl.sa_handler = SIG_DFL;
            for (int sig = 1; sig < NSIG; ++sig)
                if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &dfl, nullptr);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            if (search) ::execvp(argv.data()[0], argv.data());
            else ::execve(argv.data()[0], argv.data(), environ);
        }
        const int err = errno;
        if (child > 0) ::_exit(0);
        (void)!::write(report[1], &err, sizeof err);
        ::_exit(127);
    }
    const int fork_error = errno;
    ::close(report[1]);
    if (middle < 0) {
        ::close(report[0]);
        if (error) *error = "Cannot start " + program + ": " + std::strerror(fork_error);
        return false;
    }
    int err = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    if (n > 0) {
        if (error) *error = "Cannot start " + program + ": " + std::strerror(err);
        return false;
    }
    return true;
}

bool process_running(ProcessId p) {
    if (!p.valid() || !started_here(p.pid)) return false;
    return !collect(p.pid, false);
}

std::optional<int> wait_for_process(ProcessId p, int timeout_ms) {
    if (!p.valid() || !started_here(p.pid)) return std::nullopt;
    if (timeout_ms < 0) {
        if (!collect(p.pid, true)) return std::nullopt;
        return g_finished[p.pid];
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!collect(p.pid, false)) {
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return g_finished[p.pid];
}

void set_document_opener_for_tests(std::function<bool(const std::string& host_path)> opener) {
    g_opener = std::move(opener);
}

namespace {

struct Failed {
    DocumentFailure call;
    std::string reason;
};
std::mutex g_failed_mutex;
std::vector<Failed> g_failed;
std::atomic<void (*)()> g_waker{nullptr};
std::atomic<int> g_openers_running{0};

// xdg-open's own exit statuses.
std::string opener_failure(int status) {
    std::string what;
    switch (status) {
    case 1: what = "The opener was given arguments it does not take"; break;
    case 2: what = "The opener did not find the file"; break;
    case 3: what = "No program to show such documents was found"; break;
    case 4: what = "The program for such documents could not show it"; break;
    default: what = "The opener did not succeed"; break;
    }
    return what + " (xdg-open ended with status " + std::to_string(status) + ").";
}

}  // namespace

void set_document_failure_waker(void (*wake)()) { g_waker = wake; }

bool document_opener_running() { return g_openers_running > 0; }

void deliver_document_failures() {
    std::vector<Failed> due;
    {
        std::lock_guard<std::mutex> lock(g_failed_mutex);
        due.swap(g_failed);
    }
    for (const Failed& f : due) f.call(f.reason);
}

bool open_document(std::string_view win_path, std::string* error, DocumentFailure failed) {
    std::error_code ec;
    // An absolute path: a document name that begins with "-" cannot pass for an option of the viewer.
    fs::path host = fs::absolute(to_host_path(win_path), ec);
    if (ec || !fs::is_regular_file(host, ec)) {
        if (error) *error = "The file " + host.string() + " does not exist.";
        return false;
    }
    if (g_opener) return g_opener(host.string());
    if (!failed) {
        const std::string name = host.string();
        failed = [name](const std::string& reason) {
            message_box(nullptr, "The document " + name + " could not be shown.  " + reason, "Note",
                        MB_OK | MB_ICONINFORMATION);
        };
    }
    // Where the opener would search for many seconds only to find nothing, the user is told now,
    // while the window that asked is still the one in front.
    if (!document_viewer_available(host.string())) {
        failed("No program to show such documents was found.");
        return true;
    }
    auto pid = spawn("xdg-open", {host.string()}, error);
    if (!pid) return false;
    // The opener lives as long as the viewer it runs; its exit status says whether the document
    // was shown. It is collected when it ends, so that it does not linger as a zombie.
    ++g_openers_running;
    std::thread([p = *pid, failed = std::move(failed)] {
        int status = 0;
        while (::waitpid(p, &status, 0) < 0 && errno == EINTR) {
        }
        --g_openers_running;
        // An opener ended by a signal was stopped from outside (the program's own end, a user's
        // kill): that says nothing of the document.
        if (!WIFEXITED(status) || WEXITSTATUS(status) == 0) return;
        {
            std::lock_guard<std::mutex> lock(g_failed_mutex);
            g_failed.push_back({failed, opener_failure(WEXITSTATUS(status))});
        }
        if (auto wake = g_waker.load()) wake();
    }).detach();
    return true;
}

}  // namespace plat
