// The user manual.
#include "CORE/hlp.h"

#include "CORE/gen_util.h"
#include "filesel.h"

#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/winui_app.h"

#include <chrono>
#include <string>
#include <thread>

void show_pdf_hlp(plat::Window*) {
    const std::string folder = filesel::program_folder();
    const std::string tail = "KDUTILS\\";
    if (folder.size() < tail.size() || folder.compare(folder.size() - tail.size(), tail.size(), tail) != 0) return;
    const std::string installation = folder.substr(0, folder.size() - tail.size());
    // Without the manual, or when the desktop's viewer did not show it (its opener's exit
    // status says so, maybe long after), the user is told rather than nothing happening.
    const std::string manual = installation + "PVUSERMAN.pdf";
    auto tell = [manual](const std::string& why) {
        plat::message_box(nullptr, "The user manual " + shown_path(manual) + " cannot be shown.  " + why, "Help",
                          plat::MB_OK | plat::MB_ICONINFORMATION | plat::MB_TASKMODAL);
    };
    // The hourglass says the request is being worked on while the viewer comes up; a viewer that
    // fails at once is told within this time, while the window that asked is still in front.
    plat::begin_busy_cursor();
    std::string why;
    if (!plat::open_document(manual, &why, tell)) tell(why);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (plat::document_opener_running() && std::chrono::steady_clock::now() < until) {
        plat::pump_waiting_messages();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    plat::pump_waiting_messages();
    plat::end_busy_cursor();
}
