// The start the network generators share: the output folder from the one argument, made when
// missing, the installation folder (PVN_INSTALL_DIR, or the folder above the output folder), and
// the program's services with the catalogues its start-up loads, message boxes going to the console.
#pragma once

#include "model/file_state.h"
#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "shell/services.h"
#include "tools/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

// The program folder the shipped networks' trailers name, beside their working folder C:\PVN4TEMP.
inline constexpr const char* kShippedProgramFolder = "C:\\PVN4\\";

// The output folder, or none after the usage or a message (exit code in `code`).
inline std::optional<std::filesystem::path> start_generator(const char* tool, int argc, char** argv, int& code) {
    const tool_cli::Spec spec{tool, "FOLDER", {}, {}, 1, 1};
    tool_cli::Args args;
    if (const auto done = tool_cli::read(spec, argc, argv, args)) {
        code = *done;
        return std::nullopt;
    }
    const std::filesystem::path folder = std::filesystem::absolute(args.plain[0]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot create %s\n", tool, folder.string().c_str());
        code = 1;
        return std::nullopt;
    }
    if (const char* env = std::getenv("PVN_INSTALL_DIR"); !env || !*env)
        plat::set_install_folder_for_tests(folder.parent_path().string() + "/");
    plat::set_console_message_boxes(true);
    install_program_services();
    load_calculation_catalogues();
    // The networks are shipped: their trailers name the program folder of an installation, not
    // the build folder of this machine.
    BranchFiles.trailer_program_folder = kShippedProgramFolder;
    return folder;
}
