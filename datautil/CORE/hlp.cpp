// The user manual.
#include "CORE/hlp.h"

#include "filesel.h"

#include "platform/process.h"

#include <string>

void show_pdf_hlp(plat::Window*) {
    const std::string folder = filesel::program_folder();
    const std::string tail = "KDUTILS\\";
    if (folder.size() < tail.size() || folder.compare(folder.size() - tail.size(), tail.size(), tail) != 0) return;
    const std::string installation = folder.substr(0, folder.size() - tail.size());
    // The viewer's own reaction is all the user sees when the manual or a viewer is missing.
    plat::open_document(installation + "PVUSERMAN.pdf");
}
