// The user manual.
#include "CORE/hlp.h"

#include "filesel.h"

#include "platform/msgbox.h"
#include "platform/process.h"

#include <string>

void show_pdf_hlp(plat::Window*) {
    const std::string folder = filesel::program_folder();
    const std::string tail = "KDUTILS\\";
    if (folder.size() < tail.size() || folder.compare(folder.size() - tail.size(), tail.size(), tail) != 0) return;
    const std::string installation = folder.substr(0, folder.size() - tail.size());
    // Without the manual or a viewer for it the user is told, rather than nothing happening.
    std::string why;
    if (!plat::open_document(installation + "PVUSERMAN.pdf", &why))
        plat::message_box(nullptr, "The user manual " + installation + "PVUSERMAN.pdf cannot be shown.  " + why, "Help",
                          plat::MB_OK | plat::MB_ICONINFORMATION | plat::MB_TASKMODAL);
}
