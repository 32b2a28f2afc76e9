// Other programs: start one by its argument vector (never through a shell) without waiting,
// ask whether it still runs, wait for it; open a document with the desktop's viewer.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A started program.
struct ProcessId {
    int pid = 0;
    bool valid() const { return pid > 0; }
};

// The host file of a program named by a Windows path text. The path is mapped like any other;
// a name ending ".EXE" that has no such file on the host is taken without the extension, so
// "<installation folder>KDUTILS\W_PVUTILS.EXE" is build/pvn/KDUTILS/w_pvutils. A bare name
// without a folder ("xdg-open") is left for the search along PATH.
std::string program_host_path(std::string_view program_win_path);
// True when that host file exists and may be run (a bare name: when PATH holds it).
bool program_exists(std::string_view program_win_path);

// Starts the program with the given arguments (after the program's own name), each handed over
// exactly as it stands. Nothing when it cannot be started; *error (when given) then says why.
std::optional<ProcessId> start_program(std::string_view program_win_path, const std::vector<std::string>& args,
                                       std::string* error = nullptr);

// Starts the program as no child of this one, for a program that is never waited for: it is
// handed to the system, which collects it when it ends (a child that nobody waits for would stay
// in the process table as a zombie until this program ends). False, with the reason in *error,
// when it cannot be started.
bool start_detached_program(std::string_view program_win_path, const std::vector<std::string>& args,
                            std::string* error = nullptr);

// True while the program has not ended.
bool process_running(ProcessId p);

// Waits for the program to end and gives its exit code (128 + the signal number when a signal
// ended it). With timeout_ms >= 0 it gives up after that long and gives nothing; nothing also for
// a process this program did not start.
std::optional<int> wait_for_process(ProcessId p, int timeout_ms = -1);

// What a program hears when a document could not be shown: the reason, one sentence.
using DocumentFailure = std::function<void(const std::string& reason)>;

// Opens a document (a PDF manual, a help page) with the desktop's viewer, "xdg-open", without
// waiting for the viewer. False, with the reason in *error, when the file does not exist or the
// opener cannot be started. A document that is not shown reaches `failed` on the program's own
// thread: at once, before this returns, when no program for it is found
// (document_viewer_available); otherwise when the opener ends unsuccessfully, which may be long
// after (it lives as long as the viewer it runs; deliver_document_failures). Without `failed` a
// note box says that the document could not be shown, as a desktop does itself.
bool open_document(std::string_view win_path, std::string* error = nullptr, DocumentFailure failed = {});

// False only when the desktop's opener is sure to find no program for the document (a host
// path): no desktop environment with tools of its own, no program listed for the document's type
// in the desktop's lists or the mailcap files, and none of the browsers it would try. Read from
// the files and the environment, without running anything.
bool document_viewer_available(std::string_view host_path);

// Whether an opener that open_document started has not ended yet (it runs while it starts the
// viewer, and then as long as the viewer).
bool document_opener_running();

// Runs the failure calls of the openers that ended unsuccessfully since the last call. The window
// layer runs it when it is woken (below); programs without one can call it themselves.
void deliver_document_failures();
// The window layer's way to be woken, from any thread, to run deliver_document_failures.
void set_document_failure_waker(void (*wake)());

// Test seam: documents go to this function (the host path) instead of the desktop's viewer;
// an empty function restores the viewer.
void set_document_opener_for_tests(std::function<bool(const std::string& host_path)> opener);

}  // namespace plat
