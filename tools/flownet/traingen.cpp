// traingen FOLDER: builds the training networks (TOC.NET and the lessons its links open) and
// writes them through the program's network writer into FOLDER. Exit code 0 when every file was
// written. The installation folder comes from PVN_INSTALL_DIR, or is the folder above FOLDER.
#include "netbuild/training_networks.h"

#include "fluids/units.h"
#include "netbuild/network_builder.h"
#include "model/network_file.h"
#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "shell/services.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "generator_setup.h"

int main(int argc, char** argv) {
    int code = 0;
    const auto start = start_generator("traingen", argc, argv, code);
    if (!start) return code;
    const std::filesystem::path& folder = *start;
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
