// netdump FILE.NET: the header, the element records and a summary of each embedded branch file
// of a network file, as text, for tests and bug reports. A damaged file is reported, not read;
// what is not a file (a pipe, a device, a folder) is refused without being opened for reading.
// The file is read piece by piece as its layout names the pieces, so a file far larger than its
// counts and lengths say is never taken in whole.
#include "model/branch.h"
#include "model/branch_file.h"
#include "model/elements.h"
#include "model/network_file.h"

#include "platform/msgbox.h"
#include "platform/textcodec.h"
#include "platform/winfile.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include "tools/command_line.h"

namespace {

// A text of the file as it shows: its single bytes (code page 1252, as the program stores them)
// in UTF-8, control characters written as escapes, so that one record stays one line. The byte
// 0xDE that stands for the blank in a tee leg's name shows as the letter the code page gives it.
std::string shown(const char* text, size_t width) {
    std::string printable;
    for (const char c : std::string_view(text, strnlen(text, width))) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b != 0x7F) {
            printable += c;
            continue;
        }
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", b);
        printable += escape;
    }
    return plat::cp1252_to_utf8(printable);
}
template <size_t N>
std::string shown(const char (&text)[N]) {
    return shown(text, N);
}

void dump_branch_summary(plat::FileByteReader& file, const NetworkFileEmbedded& ef) {
    std::printf("Branch file %d: %d bytes", ef.number, ef.length);
    std::vector<uint8_t> bytes;
    if (!file.read_at(ef.offset, static_cast<size_t>(ef.length), bytes)) {
        std::printf(", unreadable\n");
        return;
    }
    plat::ByteReader in(bytes.data(), bytes.size());
    uint32_t version = 0;
    if (!in.u32(version)) {
        std::printf(", empty\n");
        return;
    }
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    reset_branch_description();
    const bool complete = read_branch_file(in, static_cast<int16_t>(version & 0xFFFF), &current_branch_head, 1);
    std::printf(", version %d%s\n", static_cast<int16_t>(version & 0xFFFF), complete ? "" : ", ends early");
    const BRANCH* head = &current_branch_head;
    std::printf("  Head: kind %d, count %g, fluid \"%s\", name \"%s\"\n", head->kind, head->branch_k_factor,
                shown(head->fluid_file).c_str(), shown(BranchDescription.branch_name).c_str());
    int i = 0;
    for (const BRANCH* r = head->next; r && r != head && r->kind != 10 && i < 100000; r = r->next)
        std::printf("  Component %d: kind %d, sub-kind %d, count %d, \"%s\", inside diameter %g\n", ++i, r->kind,
                    r->sub_kind, r->count, shown(r->component_name).c_str(), r->inside_diameter);
}

}  // namespace

int main(int argc, char** argv) {
    const tool_cli::Spec spec{"netdump", "FILE.NET", {}, {}, 1, 1};
    tool_cli::Args args;
    if (const auto done = tool_cli::read(spec, argc, argv, args)) return *done;
    const char* file = args.plain[0].c_str();
    plat::set_console_message_boxes(true);
    // The name is a host path, taken as it is (the file layer's Windows paths would read its
    // backslashes as folders).
    plat::FileByteReader in;
    if (!in.open_regular_host(file)) {
        struct stat st{};
        if (::stat(file, &st) == 0 && !S_ISREG(st.st_mode))
            std::fprintf(stderr, "netdump: %s is not a file and is not read\n", file);
        else
            std::fprintf(stderr, "netdump: cannot open %s\n", file);
        return 1;
    }
    NetworkFileLayout layout;
    if (!parse_network_file(in, layout)) {
        std::fprintf(stderr, "netdump: %s is damaged (%s)\n", file,
                     layout.damage.empty() ? "a count or length runs past the end of the file" : layout.damage.c_str());
        return 1;
    }
    const NetworkHeader& h = layout.header;
    std::printf("Network file %s: version %d, %d elements (%d tees, %d other), %d embedded branch files\n", file,
                h.version, h.element_count, h.tee_count, h.other_count, h.embedded_files);
    std::printf("View: origin %d,%d, zoom %d,%d, item %d X %d, symbol offset %d,%d\n", h.origin_x, h.origin_y,
                h.zoom_x, h.zoom_y, h.item_width, h.item_height, h.symbol_x, h.symbol_y);
    std::printf("Description block: %s\n", layout.has_description ? "present" : "absent");
    int i = 0;
    for (const NetworkFileElement& pe : layout.elements) {
        NetworkElement e{};
        element_from_file_record(pe.record, e, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
        std::printf("Element %d: kind %d, number %d, key %d, at %d,%d, links %d,%d,%d,%d, reversed %d", ++i, e.kind,
                    e.number, e.key, e.x, e.y, e.links[0], e.links[1], e.links[2], e.links[3], e.reversed);
        if (e.kind == 15) std::printf(", text \"%s\"", pe.has_text ? shown(pe.text.c_str(), pe.text.size()).c_str() : "");
        std::printf("\n");
    }
    for (const NetworkFileEmbedded& ef : layout.embedded) dump_branch_summary(in, ef);
    std::printf("Text trailer: %zu bytes\n", in.size() - layout.trailer_offset);
    release_branch_records(&current_branch_head);
    return 0;
}
