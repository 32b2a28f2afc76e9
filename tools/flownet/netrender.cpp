// netrender [--pid] [--result N] [--zoom Z] [--origin X,Y] [--size WxH] [--select N] FILE.NET OUT.PNG:
// opens a network file and draws it as the network window shows it, without a display,
// into a PNG (for bug reports and for looking at a network without starting the program).
// --pid draws component pictures instead of the block diagram, --result the result quantity of
// the labels (0 numbers, 1 pressure, 4 mass flow ...; 13 a plain drawing), --zoom the scale
// (50 to 20000, 500 being 100 %; without it the file's own), --select a branch
// whose component strip is shown. Exit code 0 when written, 2 on a bad argument or an unreadable
// file, 1 when the picture could not be written.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fluids/units.h"
#include "model/file_state.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/network_file.h"
#include "netwin/network_paint.h"
#include "netwin/view.h"
#include "netwin/window_state.h"
#include "platform/app.h"
#include "platform/msgbox.h"
#include "shell/services.h"
#include "tools/command_line.h"

namespace {
const tool_cli::Spec kSpec{"netrender",
                           "[--pid] [--result N] [--zoom Z] [--origin X,Y] [--size WxH] [--select N] FILE.NET OUT.PNG",
                           {"--pid"},
                           {"--result", "--zoom", "--origin", "--size", "--select"},
                           2,
                           2,
                           "  --zoom Z: the scale, 50 to 20000 (500 = 100 %); without it the network file's own\n"};
bool number(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || end == text || *end) return false;
    out = static_cast<int>(v);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    tool_cli::Args args;
    if (const auto done = tool_cli::read(kSpec, argc, argv, args)) return *done;
    const bool pid = args.has("--pid");
    int result = -1, zoom = 0, width = 1000, height = 700, select = 0, ox = 0, oy = 0;
    if (const std::string* v = args.value("--result"); v && !number(v->c_str(), result))
        return tool_cli::misuse(kSpec, "bad --result " + *v);
    if (const std::string* v = args.value("--zoom"); v && (!number(v->c_str(), zoom) || zoom < 50 || zoom > 20000))
        return tool_cli::misuse(kSpec, "bad --zoom " + *v + ": the scale is 50 to 20000 (500 = 100 %)");
    if (const std::string* v = args.value("--select"); v && !number(v->c_str(), select))
        return tool_cli::misuse(kSpec, "bad --select " + *v);
    const std::string* origin = args.value("--origin");
    if (origin) {
        const size_t c = origin->find(',');
        if (c == std::string::npos || !number(origin->substr(0, c).c_str(), ox) ||
            !number(origin->substr(c + 1).c_str(), oy))
            return tool_cli::misuse(kSpec, "bad --origin " + *origin);
    }
    if (const std::string* v = args.value("--size")) {
        const size_t x = v->find('x');
        if (x == std::string::npos || !number(v->substr(0, x).c_str(), width) ||
            !number(v->substr(x + 1).c_str(), height) || width < 16 || height < 16 || width > 8000 || height > 8000)
            return tool_cli::misuse(kSpec, "bad --size " + *v);
    }
    const std::string file = args.plain[0], out = args.plain[1];
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Built beside the installation folder (build/pvn): its pictures and unit files are there.
    if (!std::getenv("PVN_INSTALL_DIR")) {
        std::error_code here_ec;
        const std::filesystem::path beside =
            std::filesystem::absolute(argv[0], here_ec).parent_path() / "pvn" / "BITMAPS";
        if (!here_ec && std::filesystem::is_directory(beside, here_ec))
            setenv("PVN_INSTALL_DIR", (beside.parent_path().string() + "/").c_str(), 1);
    }
    plat::init_application(argc, argv, "netrender");
    plat::set_console_message_boxes(true);
    install_program_services();
    install_network_painting();
    load_unit_files();
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(file, ec);
    reset_network();
    reset_branch_cache();
    int32_t zero = 0;
    if (ec || !std::filesystem::is_regular_file(p, ec) ||
        !open_network_file(0, 0, p.string(), 0, &zero, &zero, &zero, &zero, 0, 0)) {
        std::fprintf(stderr, "netrender: The network file could not be read. %s\n", file.c_str());
        return 2;
    }
    if (pid) NetView.display_mode = 1;
    if (result >= 0) ViewState.result_code = result;
    if (zoom) ViewState.zoom_x = ViewState.zoom_y = zoom;
    if (origin) {
        ViewState.origin_x = static_cast<int16_t>(ox);
        ViewState.origin_y = static_cast<int16_t>(oy);
    }
    update_view_sizes();
    if (select > 0 && find_element(select, 0)) NetWindow.SelectedElement = select;
    if (!render_network_png(out, width, height)) {
        std::fprintf(stderr, "netrender: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
