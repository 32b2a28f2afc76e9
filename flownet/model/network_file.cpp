// The network file layout and its writer.
#include "model/network_file.h"

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/branch_file.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/integrity.h"
#include "model/network_services.h"
#include "model/seams.h"
#include "model/settings.h"
#include "model/snapshots.h"

#include "platform/msgbox.h"
#include "platform/winpath.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

// Builds a network file in memory, checks it, then puts it in place of the old one. Elements pass
// through fixed-size records, which the reader turns back with the inverse function kept here. The
// save first stores the branch being edited, because embedding loads other branches into the same
// current-branch list, and it loads that branch again at the end. Header, records, embedded branch
// files and text trailer go into one buffer, and counts known late are patched in. The names of
// branches whose modified flag was cleared are kept, so that a failed save can undo this.
const char* const kNetworkSaveFailedText =
    "Unable to write to file when saving network or project file.  Please ensure that you have proper access "
    "rights.";

namespace {

// Keeps the low 16 bits and reports no overflow. With get16, -1 comes back as -1, but 40000 comes
// back as -25536, so a value must fit a signed 16-bit word to survive.
void put16(uint8_t* p, int32_t v) { plat::put_le16(p, static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFFu)); }
int32_t get16(const uint8_t* p) { return static_cast<int16_t>(plat::get_le16(p)); }

std::string printf_text(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string printf_text(const char* fmt, ...) {
    // Longer text is cut at 511 characters, so the trailer is put together from many short calls
    // and not from one long format.
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// The view travels in words of the first element that it does not otherwise use.
void put_view_into_first(NetworkElement& e) {
    // These words are set in the element itself, so this must run before its record is made. The
    // save clears words 10 and 14 again once the record is written. The reader takes words 4, 5,
    // 12 to 16 and 18 back into the view and options when it opens into an empty network.
    const ViewStateRecord& v = ViewState;
    element_word(e, 2) = v.zoom_x;
    element_word(e, 3) = v.zoom_y;
    element_word(e, 4) = v.home_origin_x;
    element_word(e, 5) = v.home_origin_y;
    element_word(e, 10) = v.client_height;
    element_word(e, 11) = v.client_width;
    element_word(e, 12) = v.home_zoom_x;
    element_word(e, 13) = v.home_zoom_y;
    element_word(e, 14) = v.home_text_scale_x;
    element_word(e, 15) = v.reference_elevation_element;
    element_word(e, 16) = v.home_text_scale_y;
    element_word(e, 18) = option_summary();
}

}  // namespace

std::string backup_network_name() { return plat::windows_folder() + "\\TEMP\\PVNBAK.NET"; }

// The order of the calls is the file layout: eight 16-bit words, two 32-bit zooms and three 16-bit
// counts, 16 + 8 + 6 = 30 bytes. The save relies on embedded_files being at offset 2 when it
// patches the count.
void write_network_header(plat::ByteWriter& w, const NetworkHeader& h) {
    w.i16(h.version);
    w.i16(h.embedded_files);
    w.i16(h.origin_x);
    w.i16(h.origin_y);
    w.i16(h.item_width);
    w.i16(h.item_height);
    w.i16(h.symbol_x);
    w.i16(h.symbol_y);
    w.i32(h.zoom_x);
    w.i32(h.zoom_y);
    w.i16(h.element_count);
    w.i16(h.tee_count);
    w.i16(h.other_count);
}

bool read_network_header(plat::ByteReader& in, NetworkHeader& h) {
    // One test of the whole size stands for all the reads below, and on false h is left as it was.
    if (in.remaining() < kNetworkHeaderSize) return false;
    in.i16(h.version);
    in.i16(h.embedded_files);
    in.i16(h.origin_x);
    in.i16(h.origin_y);
    in.i16(h.item_width);
    in.i16(h.item_height);
    in.i16(h.symbol_x);
    in.i16(h.symbol_y);
    in.i32(h.zoom_x);
    in.i32(h.zoom_y);
    in.i16(h.element_count);
    in.i16(h.tee_count);
    in.i16(h.other_count);
    // A damaged zoom would divide by zero wherever the view is scaled.
    if (h.zoom_x < 1) h.zoom_x = 500;
    if (h.zoom_y < 1) h.zoom_y = 500;
    return true;
}

void element_to_file_record(const NetworkElement& e_in, uint8_t r[kElementRecordSize]) {
    // element_word is used here on a non-const element, hence the cast; the element is only read.
    NetworkElement& e = const_cast<NetworkElement&>(e_in);
    // The last field ends at 146 + 7 * 4 = 174, so the final eight bytes of the 182 are written as
    // zeros and not as leftover memory.
    std::memset(r, 0, kElementRecordSize);
    put16(r + 0, e.x);
    put16(r + 2, e.y);
    put16(r + 4, e.key);
    put16(r + 6, e.kind);
    put16(r + 8, e.reversed);
    put16(r + 10, e.has_hardware);
    put16(r + 12, e.fluid_state_defined);
    put16(r + 14, e.inlet_status);
    put16(r + 16, e.outlet_status);
    for (int i = 0; i < 4; ++i) put16(r + 18 + 2 * i, e.links[i]);
    put16(r + 26, e.number);
    put16(r + 28, e.number_words[0]);
    put16(r + 30, e.number_words[1]);
    for (int i = 0; i < 4; ++i) plat::put_le32(r + 32 + 4 * i, static_cast<uint32_t>(e.end_points[i]));
    for (int i = 0; i < 3; ++i) plat::put_le32(r + 48 + 4 * i, static_cast<uint32_t>(e.extra_points[i]));
    for (int i = 0; i < 4; ++i) put16(r + 60 + 2 * i, e.leg_values[i]);
    for (int i = 0; i < 4; ++i) put16(r + 68 + 2 * i, e.leg_first[i]);
    for (int i = 0; i < 4; ++i) put16(r + 76 + 2 * i, e.leg_second[i]);
    for (int i = 0; i < 19; ++i) put16(r + 84 + 2 * i, element_word(e, i));
    // A pointer means nothing in a file, so only whether a text is present is written. The reader
    // ignores these flags and gets the texts from the data that follow the record.
    for (size_t i = 0; i < std::size(e.texts); ++i) plat::put_le32(r + 122 + 4 * i, e.texts[i] ? 1u : 0u);
    for (int i = 0; i < 7; ++i) plat::put_f32(r + 146 + 4 * i, static_cast<float>(e.values[i]));
}

// The inverse of element_to_file_record, with renumbering and a shift for a merged block. A null
// offset pointer counts as 0, so the layout check can read a record exactly as stored. The result
// belongs to no ring and owns no text.
void element_from_file_record(const uint8_t r[kElementRecordSize], NetworkElement& e, int keep, int16_t element_count,
                              const int32_t* bo_p, const int32_t* to_p, const int32_t* lo_p, const int32_t* xo_p,
                              int16_t dx, int16_t dy) {
    (void)keep;
    const int32_t bo = bo_p ? *bo_p : 0, to = to_p ? *to_p : 0, lo = lo_p ? *lo_p : 0, xo = xo_p ? *xo_p : 0;
    e.x = static_cast<int16_t>(get16(r + 0) + dx);
    e.y = static_cast<int16_t>(get16(r + 2) + dy);
    e.key = get16(r + 4);
    e.kind = get16(r + 6);
    e.reversed = get16(r + 8);
    e.has_hardware = get16(r + 10);
    e.fluid_state_defined = get16(r + 12);
    e.inlet_status = get16(r + 14);
    e.outlet_status = get16(r + 16);
    // The links and the element's own number go through the same function with the same offsets,
    // so items joined inside a block are still joined to each other after renumbering.
    for (int i = 0; i < 4; ++i) e.links[i] = element_number_offset(get16(r + 18 + 2 * i), bo, to, lo, xo);
    e.number = element_number_offset(get16(r + 26), bo, to, lo, xo);
    e.number_words[0] = get16(r + 28);
    e.number_words[1] = get16(r + 30);
    for (int i = 0; i < 4; ++i) {
        const int32_t p = static_cast<int32_t>(plat::get_le32(r + 32 + 4 * i));
        // Packed points are taken apart and shifted by coordinate; adding to the packed word could
        // carry from one coordinate into the other.
        e.end_points[i] = pack_point(static_cast<int16_t>(point_x(p) + dx), static_cast<int16_t>(point_y(p) + dy));
    }
    for (int i = 0; i < 3; ++i) {
        const int32_t p = static_cast<int32_t>(plat::get_le32(r + 48 + 4 * i));
        e.extra_points[i] = pack_point(static_cast<int16_t>(point_x(p) + dx), static_cast<int16_t>(point_y(p) + dy));
    }
    for (int i = 0; i < 4; ++i) {
        const int32_t v = get16(r + 60 + 2 * i);
        // 0 means no entry and must stay 0. Other values move up by the count passed in: with 40
        // elements already in the network, 3 becomes 43.
        e.leg_values[i] = v != 0 ? v + element_count : 0;
    }
    for (int i = 0; i < 4; ++i) {
        const int32_t v = get16(r + 68 + 2 * i);
        // This offset is subtracted, as tee numbers run down from 9999: with to = 3, 9998 becomes
        // 9995. 0 again stays 0.
        e.leg_first[i] = v != 0 ? v - to : 0;
    }
    for (int i = 0; i < 4; ++i) e.leg_second[i] = get16(r + 76 + 2 * i);
    for (int i = 0; i < 19; ++i) element_word(e, i) = get16(r + 84 + 2 * i);
    // Callers later free or fill these pointers, so they must start as null whatever the record
    // holds at offset 122.
    for (char*& t : e.texts) t = nullptr;
    for (int i = 0; i < 7; ++i) e.values[i] = static_cast<double>(plat::get_f32(r + 146 + 4 * i));
    e.next = e.prev = nullptr;
}

std::string network_definition_text(int32_t kind, const int32_t links[4]) {
    int joined = 0;
    for (int i = 0; i < 4; ++i)
        if (links[i] > 0) ++joined;
    // Kinds below 3 and kind 11 need two links, kinds 3 to 6 three, and kind 7 four. A kind 4 item
    // with links 5, 8, 0, 0 has two joined and is reported as not fully defined. Other kinds, such
    // as text items (15), get no text.
    bool partial = (kind < 3 && joined < 2) || (kind >= 3 && kind <= 6 && joined < 3) || (kind == 7 && joined < 4) ||
                   (kind == 11 && joined < 2);
    if (partial) return "\nNOT FULLY DEFINED";
    if (kind < 8 || kind == 11) return "\nFULLY DEFINED";
    return "";
}

std::string group_thousands(const std::string& number) {
    const size_t start = (!number.empty() && (number[0] == '-' || number[0] == '+')) ? 1 : 0;
    size_t end = number.find('.');
    // Without a point the end must become the length: append below would throw if it were given
    // npos as its start.
    if (end == std::string::npos) end = number.size();
    std::string out = number.substr(0, start);
    for (size_t i = start; i < end; ++i) {
        // Digits are counted back from the point, and i > start prevents a leading comma. For
        // "-1234567.25" start is 1 and end is 8, so commas go in before positions 2 and 5, giving
        // "-1,234,567.25".
        if (i > start && (end - i) % 3 == 0) out.push_back(',');
        out.push_back(number[i]);
    }
    out.append(number, end, std::string::npos);
    return out;
}

std::string network_text_trailer() {
    std::string t;
    const BranchFilesRecord& f = BranchFiles;
    t += "\n\n\n\nSystem Information:\n\r";
    t += printf_text("  Program Type:  %s\n\r", f.edition_name.c_str());
    // The trailer is not just for people: read_version_trailer looks for its "Version:" lines when
    // the file is opened, so rewording them affects reading.
    t += printf_text("%s\n\r", f.created_version_line.c_str());
    t += printf_text("  Saved Version: %0.2f\n\r", f.program_version);
    const std::string program_folder =
        f.trailer_program_folder.empty() ? plat::install_folder() : f.trailer_program_folder;
    t += printf_text("  Program Directory:  %s\n\r", program_folder.c_str());
    t += printf_text("  Temp Directory:  %s\n\r", f.working_folder.c_str());
    // Free space is a 64-bit figure: today's disks overflow 32 bits.
    long long free_bytes = plat::free_space(f.working_folder);
    if (free_bytes < 0) free_bytes = 0;
    t += printf_text("  Free Disk Space:  %s\n\r", group_thousands(printf_text("%lld", free_bytes)).c_str());
    t += printf_text("  Free Memory:  %s\n\r", group_thousands(printf_text("%lu", 1048576UL)).c_str());
    t += "\n\rNetwork Information:\n\r";
    t += printf_text("  Total Items:  %d\n\r", Network.ElementCount);
    t += printf_text("  Total Branches:  %d\n\r", Network.ElementCount - Network.TeeCount - Network.OtherCount);
    t += printf_text("  Total Tees:  %d\n\r", Network.TeeCount);
    t += printf_text("  Total Other:  %d\n\r\n\r", Network.OtherCount);
    const ViewStateRecord& v = ViewState;
    t += printf_text("  Client Screen Resolution:  %d X %d\n\r", v.client_width, v.client_height);
    t += printf_text("  Screen Scale:  %d\n\r", v.zoom_x);
    t += printf_text("  Text Scale:  %d\n\r", v.text_scale_x);
    t += printf_text("  Item Size:  %d X %d\n\r", v.item_width, v.item_height);
    const NetworkElement* e = &Network.first;
    // The elements form a ring whose last one points back to the first, so it is the count that
    // ends the walk.
    for (int i = 1; i <= Network.ElementCount && e; ++i, e = e->next) {
        t += printf_text("\n\r  Item %d: type %d, window %d", i, e->kind, e->number);
        t += printf_text("\n\r    Position:  %d,%d", e->x, e->y);
        if (e->kind < 3) t += printf_text("\n\r    Direction:  %d", e->reversed);
        if (e->kind < 8) {
            t += printf_text("\n\r    Error flag:  %d", e->error_flag);
            t += printf_text("\n\r    Nodes:  %d,%d,%d,%d", e->links[0], e->links[1], e->links[2], e->links[3]);
        }
        if (e->kind == 11)
            t += printf_text("\n\r    Nodes:  %d,%d,%d,%d", e->links[0], e->links[1], e->links[2], e->links[3]);
        t += network_definition_text(e->kind, e->links);
        if (e->fluid_state_defined) t += "\n\r    Fluid state is defined in item";
        if (e->kind >= 3 && e->kind <= 7) {
            t += printf_text("\n\r    Flows:  %d,%d,%d,%d", e->leg_values[0], e->leg_values[1], e->leg_values[2],
                             e->leg_values[3]);
            t += printf_text("\n\r            %d-%d,%d-%d,%d-%d,%d-%d\n\r", e->leg_first[0], e->leg_second[0],
                             e->leg_first[1], e->leg_second[1], e->leg_first[2], e->leg_second[2], e->leg_first[3],
                             e->leg_second[3]);
        } else {
            t += "\n\r";
        }
    }
    return t;
}

namespace {
// Branches whose modified flag the save cleared; a failed save sets them again.
std::vector<std::string> g_cleared_modified;
}  // namespace

void embed_branch_file(std::vector<uint8_t>& stream, const std::string& name) {
    if (BranchFiles.BranchCacheOn) {
        // This replaces the current-branch list, so the caller must have stored the branch being
        // edited and must load it again afterwards.
        cache_load_branch(0, name, 0);
        if (file_seams().solve_branch) file_seams().solve_branch(&current_branch_head);
        // The name is noted before the flag is cleared; afterwards nothing would tell which
        // branches a failed save has to mark again.
        if (current_branch_head.modified) g_cleared_modified.push_back(name);
        current_branch_head.modified = 0;
        cache_branch_file(name, 0, 0);
        // The cache is off just for the write into the stream. It must be on again before
        // returning, because the save loop reads this flag for each number to decide where to look
        // for the working file.
        BranchFiles.BranchCacheOn = 0;
        write_branch_file(working_file_name(-1), &stream);
        BranchFiles.BranchCacheOn = 1;
        return;
    }
    // A working file that cannot be read adds nothing; its length field stays 0.
    if (auto bytes = plat::read_whole_file(name)) stream.insert(stream.end(), bytes->begin(), bytes->end());
}

namespace {
// A pressure given at a branch end through the node dialog lives in the table of specified node
// values, not in the branch: the element's record carries it (the marker 129 inlet or 130 outlet,
// the pressure and the flow to start from), where the reader hands it back to the table.
void put_specified_value(const NetworkElement& e, uint8_t record[kElementRecordSize]) {
    // The result is a position counted from 1, with 0 for no entry, hence the - 1 below.
    const int at = find_specified_value(e.number, -1);
    if (at == 0) return;
    const SpecifiedNodeValue& v = SpecifiedNodeValues[static_cast<size_t>(at - 1)];
    // Offset 100 is element word 8 (84 + 2 * 8), and 150 and 158 are values[1] and values[3] (146
    // + 4 and 146 + 12). The reader takes 129 from the marker to get the side back. This must
    // follow element_to_file_record, which fills the same bytes.
    put16(record + 100, v.side ? 130 : 129);
    plat::put_f32(record + 150, v.values[1]);
    plat::put_f32(record + 158, v.values[2]);
}
}  // namespace

bool save_network_file(int slot, int user_save, const std::string& name) {
    ModelSeams& ms = model_seams();
    const int previous_busy = ms.begin_busy ? ms.begin_busy(10) : 0;
    const int32_t remembered = Network.CurrentElement;
    // Edits still held in the current-branch list go to their working file first; otherwise the
    // save would embed the older state.
    store_branch(remembered);
    if (slot == 0) check_branch_file_count();
    check_overlapping_items();
    // A snapshot ends here and reports true; the file checks, the clearing of modified flags and
    // the reload below belong to slot 0.
    if (slot != 0) {
        store_network_snapshot(slot, name);
        if (ms.end_busy) ms.end_busy(previous_busy);
        return true;
    }

    const ViewStateRecord& v = ViewState;
    NetworkHeader h;
    // A placeholder: the number of files embedded is known only after the walk below, which
    // patches it.
    h.embedded_files = 4;
    h.origin_x = v.origin_x;
    h.origin_y = v.origin_y;
    // Sizes scale from zoom 500 and round down: at zoom 250 an item is 25 by 22 and the symbol 4
    // by 4.
    h.item_width = static_cast<int16_t>(50 * v.zoom_x / 500);
    h.item_height = static_cast<int16_t>(45 * v.zoom_y / 500);
    h.symbol_x = static_cast<int16_t>(9 * v.zoom_x / 500);
    h.symbol_y = static_cast<int16_t>(8 * v.zoom_y / 500);
    h.zoom_x = v.zoom_x;
    h.zoom_y = v.zoom_y;
    h.element_count = Network.ElementCount;
    h.tee_count = Network.TeeCount;
    h.other_count = Network.OtherCount;
    plat::ByteWriter w;
    write_network_header(w, h);

    if (Network.ElementCount > 0) put_view_into_first(Network.first);
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) {
        // A marker left in the element would be read back as a given pressure, so the record gets
        // one only from put_specified_value.
        if (e->kind < 8) e->specified_value_marker = 0;
        uint8_t record[kElementRecordSize];
        element_to_file_record(*e, record);
        if (e->kind < 3) put_specified_value(*e, record);
        w.bytes(record, sizeof record);
        if (i == 0) {
            // The block has a fixed size and the reader expects it whole, so a network without a
            // description gets a zeroed one, which stays with the element.
            if (!e->texts[1]) e->texts[1] = static_cast<char*>(std::calloc(kDescriptionBlockSize, 1));
            w.bytes(e->texts[1], kDescriptionBlockSize);
            element_word(*e, 10) = 0;
            element_word(*e, 14) = 0;
        }
        if (e->kind == 15) {
            if (!e->texts[0]) {
                w.i16(0);
            } else {
                size_t len = std::strlen(e->texts[0]);
                if (len > kMaxOwnedTextLength) len = kMaxOwnedTextLength;
                // The stored length includes the closing zero: "abc" is written as 4, three
                // characters and a zero. The reader takes n - 1 characters and skips one byte.
                w.i16(static_cast<int16_t>(len + 1));
                w.bytes(e->texts[0], len);
                w.u8(0);
            }
        }
    }

    // Branches in ascending number, then the tees from 9999 down. Only files actually written
    // are counted: an orphan working file (no element of its number) is dropped from the cache
    // and neither stops the walk early nor shows up in the header's count.
    g_cleared_modified.clear();
    int remaining = Network.ElementCount - Network.TeeCount - Network.OtherCount;
    int16_t n = remaining > 0 ? 1 : 9999;
    int written = 0;
    const int to_embed = Network.ElementCount - Network.OtherCount;
    // The n > 0 test ends the walk when the downward count runs out before every expected file was
    // found.
    while (written < to_embed && n > 0) {
        const std::string file = working_file_name(n);
        const bool exists = BranchFiles.BranchCacheOn ? branch_file_exists(file, 0) != 0 : plat::file_exists(file);
        if (exists) {
            if (!element_number_exists(n)) {
                remove_branch_file(file, 0);
            } else {
                w.i16(n);
                // Kept as an offset and not a pointer, since embedding grows the vector and may
                // move its bytes.
                const size_t length_at = w.size();
                w.i32(0);
                embed_branch_file(w.data(), file);
                // The length leaves out its own four bytes: with the field at 1000 and the buffer
                // ending at 1500 it is 496. A length of 0, from a working file that could not be
                // read, makes the layout check below refuse the save.
                plat::put_le32(w.data().data() + length_at, static_cast<uint32_t>(w.size() - length_at - 4));
                ++written;
                // After the last branch the walk jumps to the tees: remaining is now 0, so the
                // step below takes n from 10000 to 9999 and counts down from there.
                if (n < 9000 && --remaining == 0) n = 10000;
            }
        }
        if (remaining > 0) ++n;
        else --n;
    }
    plat::put_le16(w.data().data() + 2, static_cast<uint16_t>(written));
    const std::string trailer = network_text_trailer();
    w.bytes(trailer.data(), trailer.size());

    // The trailer goes into the same temporary file, and only a complete file replaces the old.
    // A save of the same file that died (the program killed, the machine down) left its
    // temporary file: it goes now.
    if (user_save) {
        // This must come before save.begin, while a temporary file found beside the target can
        // only be from an earlier save. A name without a folder is looked for in the current one.
        const std::string folder = plat::path_folder_part(name);
        plat::remove_dead_temporaries(folder.empty() ? "." : folder, name.substr(folder.size()));
    }
    // A file the program would refuse to open replaces nothing: the user's last good file stays,
    // and the message names what the network holds that no file may.
    NetworkFileLayout layout;
    std::string refused;
    // The reader's own checks run on the finished buffer. The layout comes first, because the
    // check of the embedded files uses the offsets it finds.
    if (!parse_network_file(w.data(), layout))
        refused = layout.damage.empty() ? std::string("its items do not hold together") : layout.damage;
    else
        refused = embedded_file_damage(w.data(), layout);
    plat::AtomicSave save;
    // The chain stops at the first failure, so a refused buffer never gets as far as opening a
    // file, and commit runs only after a complete write.
    bool ok = refused.empty() && save.begin(name) && save.write(w.data()) && save.commit();
    if (!ok && refused.empty()) refused = save_failure_reason(name, save.error_code());
    if (!ok) {
        // A failed automatic save shows no message; the caller learns of it from the result alone.
        if (user_save) {
            const std::string text = refused.empty() ? std::string(kNetworkSaveFailedText)
                                                     : "The network cannot be saved as '" + name + "': " + refused +
                                                           ". Nothing was written.";
            plat::message_box(nullptr, text, "Error", plat::MB_OK | plat::MB_ICONERROR);
        }
        // Nothing was saved: every branch stays modified.
        for (const std::string& file : g_cleared_modified) {
            // The flag is part of the stored branch, so each one is loaded, marked and cached
            // again. This too overwrites the current-branch list, which is reloaded below.
            cache_load_branch(0, file, 0);
            current_branch_head.modified = 1;
            cache_branch_file(file, 0, 0);
        }
    } else {
        const std::string backup = backup_network_name();
        // Both names are converted before comparing, so two spellings of one path still match. The
        // flag is what later allows a user's save to delete the backup.
        if (!user_save && plat::to_host_path(name) == plat::to_host_path(backup)) BranchFiles.backup_written_here = true;
        if (user_save) {
            if (file_seams().add_recent_file) file_seams().add_recent_file(name);
            current_branch_head.modified = 0;
            // Only a user's save clears this; after an automatic one the network still counts as
            // modified.
            BranchFiles.NetworkModified = 0;
            // The backup name is shared by every instance: only this instance's own backup goes.
            if (BranchFiles.backup_written_here && plat::file_exists(backup)) {
                plat::delete_file(backup);
                BranchFiles.backup_written_here = false;
            }
        }
    }
    // The current-branch list no longer holds the remembered branch, so no element is named as
    // current before it is loaded again.
    Network.CurrentElement = 0;
    load_branch(remembered);
    if (ms.end_busy) ms.end_busy(previous_busy);
    if (file_seams().repaint_network) file_seams().repaint_network();
    return ok;
}
