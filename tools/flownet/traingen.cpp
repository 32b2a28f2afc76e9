// traingen FOLDER: builds the training networks (TOC.NET and the lessons its links open) and
// writes them through the program's network writer into FOLDER. Exit code 0 when every file was
// written. The installation folder comes from PVN_INSTALL_DIR, or is the folder above FOLDER.
#include "model/training_networks.h"

#include "fluids/units.h"
#include "model/network_builder.h"
#include "model/network_file.h"
#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "shell/services.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: traingen FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "traingen: cannot create %s\n", folder.string().c_str());
        return 1;
    }
    if (const char* env = std::getenv("PVN_INSTALL_DIR"); !env || !*env)
        plat::set_install_folder_for_tests(folder.parent_path().string() + "/");
    plat::set_console_message_boxes(true);
    install_program_services();
    load_unit_files();
    bool ok = true;
    for (const TrainingNetwork& t : training_networks()) {
        t.build();
        for (const std::string& fault : built_network_faults()) std::printf("%s: %s\n", t.file, fault.c_str());
        const std::string path = (folder / t.file).string();
        if (!save_network_file(0, 0, path)) {
            std::fprintf(stderr, "traingen: could not write %s\n", path.c_str());
            ok = false;
        }
    }
    begin_built_network();
    return ok ? 0 : 1;
}
