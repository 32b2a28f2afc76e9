// netdump FILE.NET: the header, the element records and a summary of each embedded branch file
// of a network file, as text, for tests and bug reports. A damaged file is reported, not read.
#include "model/branch.h"
#include "model/branch_file.h"
#include "model/elements.h"
#include "model/network_file.h"

#include "platform/msgbox.h"
#include "platform/winfile.h"
#include "platform/winpath.h"

#include <cstdio>
#include <cstring>
#include <string>
#include "tools/command_line.h"

namespace {

void dump_branch_summary(const std::vector<uint8_t>& bytes, const NetworkFileEmbedded& ef) {
    std::printf("Branch file %d: %d bytes", ef.number, ef.length);
    plat::ByteReader in(bytes.data() + ef.offset, static_cast<size_t>(ef.length));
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
                head->fluid_file, BranchDescription.branch_name);
    int i = 0;
    for (const BRANCH* r = head->next; r && r != head && r->kind != 10 && i < 100000; r = r->next)
        std::printf("  Component %d: kind %d, sub-kind %d, count %d, \"%s\", inside diameter %g\n", ++i, r->kind,
                    r->sub_kind, r->count, r->component_name, r->inside_diameter);
}

}  // namespace

int main(int argc, char** argv) {
    const tool_cli::Spec spec{"netdump", "FILE.NET", {}, {}, 1, 1};
    tool_cli::Args args;
    if (const auto done = tool_cli::read(spec, argc, argv, args)) return *done;
    const char* file = args.plain[0].c_str();
    plat::set_console_message_boxes(true);
    // The name is a host path; the file layer takes Windows paths, so read it directly.
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(file, "rb")) {
        uint8_t buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    } else {
        std::fprintf(stderr, "netdump: cannot open %s\n", file);
        return 1;
    }
    NetworkFileLayout layout;
    if (!parse_network_file(bytes, layout)) {
        std::fprintf(stderr, "netdump: %s is damaged (a count or length runs past the end of the file)\n", file);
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
        if (e.kind == 15) std::printf(", text \"%s\"", pe.has_text ? pe.text.c_str() : "");
        std::printf("\n");
    }
    for (const NetworkFileEmbedded& ef : layout.embedded) dump_branch_summary(bytes, ef);
    std::printf("Text trailer: %zu bytes\n", bytes.size() - layout.trailer_offset);
    release_branch_records(&current_branch_head);
    return 0;
}
