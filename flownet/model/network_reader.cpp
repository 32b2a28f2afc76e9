// The network file reader: opening into an empty network, merging into the open one, the
// measuring pass before a block is placed, and the benchmark run over a set of hardware files.
// The whole file is checked before anything changes: a damaged file is refused with a message
// and the network stays as it was.
#include "model/network_file.h"

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/branch_file.h"
#include "model/diag_log.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/integrity.h"
#include "model/network_services.h"
#include "model/seams.h"
#include "model/settings.h"
#include "model/snapshots.h"

#include "platform/msgbox.h"
#include "platform/winpath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

void error_box(const std::string& text) {
    plat::message_box(nullptr, text, "Error", plat::MB_OK | plat::MB_ICONERROR);
}

std::string format_number(const char* fmt, int n) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

// Every length and count is checked against the bytes left before it is used.

// A branch file's version word (1 to 4) and room for the first record of its form, read where
// the embedded file of length bytes starts; the reading position stays.
template <class Reader>
bool embedded_branch_file_plausible(Reader& in, size_t length) {
    if (length < 4) return false;
    const size_t start = in.pos();
    uint32_t word = 0;
    in.u32(word);
    in.seek(start);
    const uint32_t version = word & 0xFFFF;
    size_t record = 0;
    if (version == 1) record = kForm1Size;
    else if (version == 2) record = kForm2Size;
    else if (version == 3 || version == 4) record = kBranch7Size;
    else return false;
    return length >= 4 + record;
}

// A number from a file as a message shows it ("nan", "inf" as C prints them).
std::string given_value_text(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The element kinds the program draws: branches, tees and crosses, connecting lines, text items.
bool known_element_kind(int32_t kind) { return (kind >= 1 && kind <= 7) || kind == 11 || kind == 15; }

// The network file's layout, read through a reader of bytes in memory or of the file on disk.
template <class Reader>
bool parse_layout(Reader& in, NetworkFileLayout& pf) {
    pf.damage.clear();
    {
        uint8_t head[kNetworkHeaderSize];
        if (in.remaining() < kNetworkHeaderSize || !in.bytes(head, sizeof head)) return false;
        plat::ByteReader header(head, sizeof head);
        if (!read_network_header(header, pf.header)) return false;
    }
    const int count = pf.header.element_count;
    if (count < 0 || count > kMaxFileElements) return false;
    // A zoom no view of the program reaches: every scaling of the drawing would overflow.
    for (const int32_t zoom : {pf.header.zoom_x, pf.header.zoom_y})
        if (zoom > kMaxFileZoom) {
            pf.damage = "its view's zoom (" + std::to_string(zoom) + ") is out of range";
            return false;
        }
    if (static_cast<size_t>(count) * kElementRecordSize > in.remaining()) return false;
    if (pf.header.embedded_files < 0 || pf.header.embedded_files > count) return false;
    pf.elements.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        NetworkFileElement& pe = pf.elements[static_cast<size_t>(i)];
        if (!in.bytes(pe.record, kElementRecordSize)) return false;
        if (i == 0) {
            bool zeroed = ProgramSettings.ProgramOptions & 0x2000;
            if (!zeroed) {
                // The records that follow, looked at without being taken.
                uint8_t next[2 * kElementRecordSize];
                const size_t start = in.pos(), n = std::min(in.remaining(), sizeof next);
                if (!in.bytes(next, n) || !in.seek(start)) return false;
                plat::ByteReader ahead(next, n);
                zeroed = element_records_follow(count, ahead);
            }
            if (!zeroed) {
                if (!in.bytes(pf.description.data(), kDescriptionBlockSize)) return false;
                pf.has_description = true;
            }
        }
        if (static_cast<int16_t>(plat::get_le16(pe.record + 6)) == 15) {
            int16_t n = 0;
            if (!in.i16(n) || n < 0 || static_cast<size_t>(n) > in.remaining()) return false;
            if (n > 1) {
                pe.text.resize(static_cast<size_t>(n - 1));
                if (!in.bytes(pe.text.data(), pe.text.size())) return false;
                pe.text.resize(strnlen(pe.text.c_str(), pe.text.size()));
                pe.has_text = true;
                in.skip(1);
            } else {
                in.skip(static_cast<size_t>(n));
            }
        }
    }
    // The numbers of the branches and tees the file holds, as stored; every element of a kind the
    // program draws, and the header's counts those of the elements.
    std::set<int32_t> owners;
    int tees = 0, others = 0;
    for (size_t i = 0; i < pf.elements.size(); ++i) {
        NetworkElement e{};
        element_from_file_record(pf.elements[i].record, e, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
        if (!known_element_kind(e.kind)) {
            pf.damage = "element " + std::to_string(i + 1) + " is of an unknown kind (" + std::to_string(e.kind) + ")";
            return false;
        }
        if (e.kind < 8) owners.insert(e.number);
        // An older file's given value at a branch end rides in the element record: a pressure
        // (psia) and the flow to start from, both numbers a network can hold.
        if (e.kind < 3 && (e.specified_value_marker == 129 || e.specified_value_marker == 130)) {
            const double pressure = e.values[1], flow = e.values[3];
            const std::string place = " given at element " + std::to_string(i + 1) + " (";
            if (!(std::isfinite(pressure) && pressure > 0.0 && pressure <= 1e19)) {
                pf.damage = "the pressure" + place + given_value_text(pressure) + " psia) is out of range";
                return false;
            }
            if (!(std::isfinite(flow) && std::fabs(flow) <= 1e19)) {
                pf.damage = "the flow" + place + given_value_text(flow) + " lb/hr) is out of range";
                return false;
            }
        }
        if (e.kind >= 3 && e.kind <= 7) ++tees;
        if (e.kind >= 8) ++others;
    }
    if (tees != pf.header.tee_count || others != pf.header.other_count) {
        pf.damage = "its counts of tees and other items (" + std::to_string(pf.header.tee_count) + ", " +
                    std::to_string(pf.header.other_count) + ") are not those of its elements (" +
                    std::to_string(tees) + ", " + std::to_string(others) + ")";
        return false;
    }
    std::set<int32_t> embedded_numbers;
    for (int k = 0; k < pf.header.embedded_files; ++k) {
        NetworkFileEmbedded ef{};
        if (!in.i16(ef.number) || !in.i32(ef.length)) return false;
        if (ef.length < 0 || static_cast<size_t>(ef.length) > in.remaining()) return false;
        ef.offset = in.pos();
        // Lengths that merely fit prove little once bytes went missing or were added: every
        // embedded file must belong to a branch or tee of this file, once, and be a branch file
        // with at least its first record.
        if (!owners.count(ef.number) || !embedded_numbers.insert(ef.number).second) return false;
        if (!embedded_branch_file_plausible(in, static_cast<size_t>(ef.length))) return false;
        in.skip(static_cast<size_t>(ef.length));
        pf.embedded.push_back(ef);
    }
    // A file on disk made shorter since it was opened.
    if (in.failed()) return false;
    pf.trailer_offset = in.pos();
    // The text trailer follows the last embedded file: one more embedded file there means the
    // header counts fewer than the file holds, and the rest would be taken for text.
    {
        int16_t number = 0;
        int32_t length = 0;
        if (in.i16(number) && in.i32(length) && length >= 0 && static_cast<size_t>(length) <= in.remaining() &&
            owners.count(number) && !embedded_numbers.count(number) &&
            embedded_branch_file_plausible(in, static_cast<size_t>(length))) {
            pf.damage = "it holds more embedded branch files than its header counts (" +
                        std::to_string(pf.header.embedded_files) + ")";
            return false;
        }
    }
    return true;
}

}  // namespace

bool parse_network_file(const std::vector<uint8_t>& bytes, NetworkFileLayout& layout) {
    plat::ByteReader in(bytes);
    return parse_layout(in, layout);
}

bool parse_network_file(plat::FileByteReader& file, NetworkFileLayout& layout) {
    file.seek(0);
    return parse_layout(file, layout);
}

namespace {

void unlink_added(std::vector<NetworkElement*>& added, bool was_empty) {
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
        NetworkElement* e = *it;
        for (char*& t : e->texts) {
            std::free(t);
            t = nullptr;
        }
        if (e == &Network.first) {
            Network.first = NetworkElement{};
            Network.first.next = Network.first.prev = &Network.first;
            continue;
        }
        e->prev->next = e->next;
        e->next->prev = e->prev;
        delete e;
    }
    added.clear();
    element_ring_changed();
    (void)was_empty;
}

int32_t has_control_valve(const BRANCH* head) {
    for (const BRANCH* r = head->next; r && r != head && r->kind != 10; r = r->next)
        if (r->kind == 1300) return 1;
    return 0;
}

void clear_current_branch() {
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
}

bool list_is_empty(const BRANCH* head) { return !head->next || head->next == head || head->next->kind == 10; }

void start_benchmark_file(const std::string& name) {
    const std::string folder = plat::install_folder();
    if (!BenchmarkRun.baseline.is_open()) open_benchmark_baseline(folder + "BENCH\\BASELINE.LOG");
    plat::File status;
    if (status.open(BenchmarkRun.status_log_name, "at")) {
        if (BranchFiles.benchmark_hardware > 0)
            status.printf("Processing File %s with hardware HARD%d.BCH\n\n", name.c_str(), BranchFiles.benchmark_hardware);
        else
            status.printf("Processing File %s\n\n", name.c_str());
    }
}

}  // namespace

bool read_embedded_branch(plat::ByteReader& in, int32_t, const std::string&, int keep_orientation) {
    uint32_t version = 0;
    if (!in.u32(version)) return false;
    return read_branch_file(in, static_cast<int16_t>(version & 0xFFFF), &current_branch_head, keep_orientation);
}

namespace {

// Reads an embedded branch file once into a list of its own and throws it away: whether the
// reader takes it whole. What a read applies to the program (the branch texts and solution
// settings) is put back, and the per-record calculations of the oldest forms are left out.
bool embedded_branch_readable(const uint8_t* data, size_t length) {
    const BranchDescriptionTexts texts = BranchDescription;
    const SolutionSettingsRecord settings = SolutionSettings;
    const int gas_method = ProgramSettings.gas_method, simple_method = ProgramSettings.simple_method;
    FileSeams& seams = file_seams();
    const FileSeams kept = seams;
    seams.component_subtype_name = nullptr;
    seams.describe_component = nullptr;
    seams.calculate_along_branch = nullptr;
    BRANCH head;
    clear_branch_record(&head);
    plat::ByteReader in(data, length);
    uint32_t version = 0;
    const bool ok = in.u32(version) && read_branch_file(in, static_cast<int16_t>(version & 0xFFFF), &head, 1);
    release_branch_records(&head);
    clear_branch_record(&head);
    seams = kept;
    BranchDescription = texts;
    SolutionSettings = settings;
    ProgramSettings.gas_method = gas_method;
    ProgramSettings.simple_method = simple_method;
    return ok;
}

}  // namespace

namespace {

// "the hardware of branch 5 is damaged (why)" for an embedded file the branch reader refused.
std::string embedded_damage_text(const NetworkFileEmbedded& ef) {
    std::string item;
    if (ef.number >= 9000) {
        char label[32] = {};
        tee_label(ef.number, label);
        item = std::string("tee ") + label;
    } else {
        item = "branch " + std::to_string(ef.number);
    }
    const std::string& why = branch_file_damage();
    return "the hardware of " + item + " is damaged" + (why.empty() ? "" : " (" + why + ")");
}

const char* const kFileChangedText = "it changed while it was read";

// The number and length in front of an embedded file.
constexpr size_t kEmbeddedLead = 6;

// An embedded file's bytes as the layout found them, after its number and length, which are
// checked again: false when the file no longer holds it there.
bool read_embedded_piece(plat::FileByteReader& file, const NetworkFileEmbedded& ef, std::vector<uint8_t>& piece) {
    if (ef.offset < kEmbeddedLead ||
        !file.read_at(ef.offset - kEmbeddedLead, kEmbeddedLead + static_cast<size_t>(ef.length), piece))
        return false;
    return static_cast<int16_t>(plat::get_le16(piece.data())) == ef.number &&
           static_cast<int32_t>(plat::get_le32(piece.data() + 2)) == ef.length;
}

}  // namespace

std::string embedded_file_damage(const std::vector<uint8_t>& bytes, const NetworkFileLayout& layout) {
    for (const NetworkFileEmbedded& ef : layout.embedded)
        if (!embedded_branch_readable(bytes.data() + ef.offset, static_cast<size_t>(ef.length)))
            return embedded_damage_text(ef);
    return {};
}

std::string embedded_file_damage(plat::FileByteReader& file, const NetworkFileLayout& layout) {
    std::vector<uint8_t> piece;
    for (const NetworkFileEmbedded& ef : layout.embedded) {
        if (!file.read_at(ef.offset, static_cast<size_t>(ef.length), piece)) return kFileChangedText;
        if (!embedded_branch_readable(piece.data(), piece.size())) return embedded_damage_text(ef);
    }
    return {};
}

namespace {

// Opens the file and reads its layout; a file that cannot be opened or is damaged is refused with
// a message (false). Before a block is measured its branch files are not checked.
bool read_network_layout(plat::FileByteReader& file, const std::string& name, int measure, NetworkFileLayout& pf) {
    if (!file.open(name)) {
        error_box("Unable to open file '" + name + "'.");
        return false;
    }
    if (!parse_network_file(file, pf)) {
        error_box("The file '" + name + "' is damaged and cannot be read" + (pf.damage.empty() ? "." : ": " + pf.damage + "."));
        return false;
    }
    // A branch or tee the branch reader refuses would be opened short of its components.
    if (!measure) {
        const std::string damage = embedded_file_damage(file, pf);
        if (!damage.empty()) {
            error_box("The file '" + name + "' is damaged and cannot be read: " + damage + ".");
            return false;
        }
    }
    return true;
}

// Where the elements of a file go: the number offsets and the shift of a merged block.
struct Placement {
    int32_t *bo, *to, *lo, *xo;
    int16_t dx, dy;
};

// The measuring pass before a block is placed: the bounds of the file's elements, in window
// units, and the world point its top-left corner is placed by.
void measure_block(const NetworkFileLayout& pf, const Placement& at) {
    NetworkElement scratch{};
    for (const NetworkFileElement& pe : pf.elements) {
        element_from_file_record(pe.record, scratch, 0, Network.ElementCount, at.bo, at.to, at.lo, at.xo, at.dx, at.dy);
        extend_merge_bounds(&scratch);
    }
    MergeRect& r = Network.MergeRectangle;
    ViewStateRecord& v = ViewState;
    // The block is placed by its top-left corner: the click that places it gives the world
    // point this corner goes to.
    v.block_ref_x = r.min_x;
    v.block_ref_y = r.min_y;
    const int32_t width = r.max_x - r.min_x, height = r.max_y - r.min_y;
    r.min_x = static_cast<int16_t>((r.min_x - v.origin_x) * v.zoom_x / 500);
    r.min_y = static_cast<int16_t>((r.min_y - v.origin_y) * v.zoom_y / 500);
    r.max_x = static_cast<int16_t>(width * v.zoom_x / 500 + r.min_x);
    r.max_y = static_cast<int16_t>(height * v.zoom_y / 500 + r.min_y);
}

// What the reading of a file's elements leaves for the steps after it.
struct ElementsRead {
    bool was_empty = false;
    int16_t existing = 0;
    std::vector<NetworkElement*> added;
    // The numbers of the elements added, each a look-up: a file's numbers are checked against
    // those read before them, and its branch files against the elements read.
    std::unordered_set<int32_t> added_numbers;
    int16_t skipped_tees = 0, skipped_other = 0;
};

// The element `tmp` joined to the ring: the ring's own first element when the network is empty.
NetworkElement* link_element(const NetworkElement& tmp, bool first_of_empty) {
    NetworkElement* e;
    if (first_of_empty) {
        e = &Network.first;
        *e = tmp;
        e->next = e->prev = e;
    } else {
        e = new NetworkElement(tmp);
        NetworkElement* last = Network.first.prev;
        last->next = e;
        e->prev = last;
        e->next = &Network.first;
        Network.first.prev = e;
    }
    element_ring_changed();
    return e;
}

// The file's first element carries the network's description, and in an empty network the
// default zoom words and the branch the fluid is referred to.
void take_network_texts(NetworkElement* e, const NetworkFileLayout& pf, bool was_empty) {
    e->texts[1] = static_cast<char*>(std::calloc(kDescriptionBlockSize, 1));
    if (pf.has_description) std::memcpy(e->texts[1], pf.description.data(), kDescriptionBlockSize);
    if (was_empty) {
        if (element_word(*e, 2) == 0) element_word(*e, 2) = 500;
        if (element_word(*e, 3) == 0) element_word(*e, 3) = 500;
    }
    if (e->kind < 3 && element_word(*e, 9) > 0) {
        BranchFiles.fluid_reference_branch = e->number;
        BranchFiles.fluid_reference_value = element_word(*e, 9);
    }
}

// Repairs of every element: an old given node value becomes a specified value of its own, and a
// text element takes its text.
void repair_element(NetworkElement* e, const NetworkFileElement& pe, bool first) {
    if (e->kind < 3 && (e->specified_value_marker == 129 || e->specified_value_marker == 130)) {
        add_specified_value(e->number, e->specified_value_marker - 129, -127.0f, static_cast<float>(e->values[1]),
                            static_cast<float>(e->values[3]));
        e->specified_value_marker = 0;
        e->values[3] = 0.0;
        e->values[1] = -127.0;
    }
    if (e->kind == 15) {
        if (pe.has_text) e->texts[0] = duplicate_text(pe.text.c_str());
        if (first && (ProgramSettings.ProgramOptions & 0x1)) {
            std::free(e->texts[0]);
            e->texts[0] = duplicate_text("Destroyed");
        }
        e->attachment_code = 0;
    }
}

// An empty network takes its home view and its solution method from the file's first element
// (the header's view where the element holds none).
void take_home_view_and_method(NetworkElement* e, const NetworkHeader& h) {
    uint32_t& options = ProgramSettings.ProgramOptions;
    ViewStateRecord& v = ViewState;
    v.home_origin_x = static_cast<int16_t>(element_word(*e, 4));
    v.home_origin_y = static_cast<int16_t>(element_word(*e, 5));
    v.home_zoom_x = element_word(*e, 12);
    v.home_zoom_y = element_word(*e, 13);
    v.home_text_scale_x = element_word(*e, 14);
    v.home_text_scale_y = element_word(*e, 16);
    if (v.home_zoom_x <= 1) {
        v.home_origin_x = h.origin_x;
        v.home_origin_y = h.origin_y;
        v.home_zoom_x = h.zoom_x;
        v.home_zoom_y = h.zoom_y;
    }
    v.home_zoom_x = bounded_zoom(v.home_zoom_x);
    v.home_zoom_y = bounded_zoom(v.home_zoom_y);
    v.reference_elevation_element = element_word(*e, 15);
    for (int w : {4, 12, 13, 14, 15, 16}) element_word(*e, w) = 0;
    options &= ~(0x4u | 0x2u | 0x10u);
    int32_t summary = element_word(*e, 18);
    if (summary == 218) {
        if (options & 0x800) options |= 0x2;
        summary = 217;
    }
    if (summary == 217) options |= 0x4;
    // The Matrix method chosen alone is written as 1; read as nothing, a network saved
    // with it would come back with the Sequential method.
    if (summary == 1 && (options & 0x800)) options |= 0x2;
    element_word(*e, 18) = 0;
}

// The words an element keeps only in the file (the network's settings, the solution's marks) are
// cleared once read.
void clear_file_only_words(NetworkElement* e, bool first) {
    if (first) {
        element_word(*e, 5) = 0;
        if (e->kind < 8) e->specified_value_marker = 0;
        e->values[0] = -127.0;
        e->generation() = 0.0;
        element_word(*e, 14) = 0;
    } else {
        std::free(e->texts[1]);
        e->texts[1] = nullptr;
        for (int w : {5, 10, 14, 18, 2}) element_word(*e, w) = 0;
        e->values[0] = -127.0;
        e->generation() = 0.0;
    }
    if (e->kind < 3) e->attachment_code = 0;
    drop_text_links(e);
}

// The file's elements added to the ring (a number read before is passed over); false when a merged
// block would overlap the network, which is then as it was.
bool add_file_elements(const NetworkFileLayout& pf, const Placement& at, ElementsRead& r) {
    for (size_t i = 0; i < pf.elements.size(); ++i) {
        const NetworkFileElement& pe = pf.elements[i];
        NetworkElement tmp{};
        element_from_file_record(pe.record, tmp, 0, Network.ElementCount, at.bo, at.to, at.lo, at.xo, at.dx, at.dy);
        if (i > 0 && r.added_numbers.count(tmp.number)) {
            if (tmp.kind >= 3 && tmp.kind <= 7) ++r.skipped_tees;
            else if (tmp.kind > 8) ++r.skipped_other;
            continue;
        }
        if (!r.was_empty && ViewState.BlockMode == 9 && position_taken(tmp.x, tmp.y, r.existing)) {
            unlink_added(r.added, r.was_empty);
            error_box("Unable to merge the files since they would overlap or be too close together.");
            return false;
        }
        NetworkElement* e = link_element(tmp, r.was_empty && r.added.empty());
        r.added.push_back(e);
        r.added_numbers.insert(e->number);
        const bool first = r.added.size() == 1;
        if (first) take_network_texts(e, pf, r.was_empty);
        repair_element(e, pe, first);
        if (first && r.was_empty) take_home_view_and_method(e, pf.header);
        clear_file_only_words(e, first);
    }
    return true;
}

// The embedded branch files of the elements added, and the file's version trailer; the first
// branch read (0 none). Each names an element of the file (checked before); one whose element
// was not added is passed over; every other file is read, whatever the duplicates did to the
// element count.
int32_t read_embedded_branches(plat::FileByteReader& file, const std::string& name, const NetworkFileLayout& pf,
                               const Placement& at, const ElementsRead& r, int user_flag) {
    NetworkElement* first_added = r.added.empty() ? nullptr : r.added.front();
    int files_read = 0;
    int32_t first_embedded = 0;
    std::vector<uint8_t> piece;
    // Embedded files the file no longer holds as checked (made shorter or written over since):
    // their branches are left without hardware and the user is told.
    int unreadable = 0;
    for (const NetworkFileEmbedded& ef : pf.embedded) {
        const int32_t n =
            element_number_offset(ef.number, at.bo ? *at.bo : 0, at.to ? *at.to : 0, at.lo ? *at.lo : 0, at.xo ? *at.xo : 0);
        if (n <= 0) continue;
        if (!first_added || !r.added_numbers.count(n)) continue;
        if (first_embedded == 0) first_embedded = n;
        const std::string working = working_file_name(n);
        remove_branch_file(working, 0);
        clear_current_branch();
        if (!read_embedded_piece(file, ef, piece)) {
            ++unreadable;
            continue;
        }
        Network.LastBranch = n;
        plat::ByteReader sub(piece.data() + kEmbeddedLead, static_cast<size_t>(ef.length));
        read_embedded_branch(sub, ef.length, working, 1);
        write_branch_file(working);
        ++files_read;
        if (!BranchFiles.BranchCacheOn) continue;
        load_branch_working_file(user_flag, 0, 1, working, 0, 1);
        if (n < 9000 && first_component_is_tee_leg(&current_branch_head)) {
            error_box(format_number("Attempting to save bad hardware for window %d.", n));
        } else {
            current_branch_head.control_block[0] = n;
            write_branch_file(working);
        }
    }
    {
        if (!file.read_at(pf.trailer_offset, file.size() - pf.trailer_offset, piece)) ++unreadable;
        plat::ByteReader trailer(piece);
        read_version_trailer(trailer, first_added, static_cast<int16_t>(r.added.size()));
    }
    if (unreadable > 0)
        error_box("The file '" + name + "' changed while it was read: " + std::to_string(unreadable) +
                  (unreadable == 1 ? " part of it is" : " parts of it are") + " missing from the network.");
    BranchFiles.BranchFileCount = files_read;
    return first_embedded;
}

// A tee read: one without a working file, or whose file holds no legs, gets an empty leg list;
// a leg's given end value hidden by the file is brought back.
void check_read_tee(int32_t n) {
    if (!working_file_exists(n)) {
        clear_current_branch();
        Network.CurrentElement = n;
        new_item_list(0);
        store_branch(n);
        return;
    }
    Network.CurrentElement = 0;
    load_branch(n);
    if (list_is_empty(&current_branch_head) || !first_component_is_tee_leg(&current_branch_head)) {
        new_item_list(0);
        store_branch(n);
        return;
    }
    for (int leg = 1; leg <= 4; ++leg) {
        BRANCH* item = branch_item(leg);
        if (!item || !has_specified_end_value(item, 0)) continue;
        check_hidden_specified_values(n);
        if (model_seams().clear_derived_values) model_seams().clear_derived_values(item, 3);
        store_branch(n);
    }
}

// A branch read: one whose components begin with a tee leg is damaged and loses them; a given
// end value hidden by a joined element is brought back.
void check_read_branch(NetworkElement* e) {
    const int32_t n = e->number;
    clear_current_branch();
    Network.CurrentElement = 0;
    load_branch(n);
    if (file_seams().load_benchmark_hardware) file_seams().load_benchmark_hardware();
    dump_branch(working_file_name(n).c_str(), n);
    if (!list_is_empty(&current_branch_head) && first_component_is_tee_leg(&current_branch_head)) {
        error_box(format_number("Branch %d has been damaged.  The hardware will be deleted and must be respecified.", n));
        clear_current_branch();
        store_branch(n);
        return;
    }
    e->attachment_code = file_seams().count_non_fitting_components ? file_seams().count_non_fitting_components() : 0;
    for (int leg = 1; leg <= 4; ++leg) {
        const int side = leg <= 2 ? (e->reversed ? 1 : 0) : (e->reversed ? 0 : 1);
        if (!has_specified_end_value(&current_branch_head, side)) continue;
        if (!specified_value_hidden(e->kind, n, e->links[leg - 1])) continue;
        check_hidden_specified_values(n);
        if (file_seams().reset_branch_results) file_seams().reset_branch_results(&current_branch_head, 3);
        store_branch(n);
    }
    if (DiagnosticLog.log_mask != 0 && has_control_valve(&current_branch_head))
        plat::message_box(nullptr, format_number("Branch %d has control valves", n), "Warning",
                          plat::MB_OK | plat::MB_ICONINFORMATION);
}

// Checks of every element read; the ring's numbers are counted once for all of them.
void check_read_elements(const std::vector<NetworkElement*>& added) {
    std::unordered_map<int32_t, int> carrying;
    {
        const NetworkElement* e = &Network.first;
        for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) ++carrying[e->number];
    }
    for (NetworkElement* e : added) {
        e->generation() = BranchFiles.load_counter;
        if (e->kind < 8) report_duplicate_numbers(e->number, carrying[e->number]);
        if (e->kind >= 3 && e->kind <= 7) check_read_tee(e->number);
        else if (e->kind < 3 && working_file_exists(e->number)) check_read_branch(e);
    }
}

// A benchmark run solves every branch with its fluid state and dumps each for the comparison.
void solve_and_dump_benchmark_branches(const std::vector<NetworkElement*>& added) {
    for (NetworkElement* e : added)
        if (e->kind < 3 && e->fluid_state_defined) {
            Network.CurrentElement = 0;
            load_branch(e->number);
            if (file_seams().solve_branch) file_seams().solve_branch(&current_branch_head);
            store_branch(e->number);
        }
    if (file_seams().repaint_network) file_seams().repaint_network();
    for (NetworkElement* e : added)
        if (e->kind < 3) {
            Network.CurrentElement = 0;
            load_branch(e->number);
            dump_branch(working_file_name(e->number).c_str(), e->number);
        }
}

// An empty network takes the view the file was saved with. An older file may hold a zoom beyond
// what the drawing can show: the view stops there.
void take_saved_view(const NetworkHeader& h) {
    ViewStateRecord& v = ViewState;
    v.origin_x = h.origin_x;
    v.origin_y = h.origin_y;
    v.item_width = h.item_width;
    v.item_height = h.item_height;
    v.snap_x = h.symbol_x;
    v.snap_y = h.symbol_y;
    v.zoom_x = bounded_zoom(h.zoom_x);
    v.zoom_y = bounded_zoom(h.zoom_y);
    if (v.zoom_x != h.zoom_x || v.zoom_y != h.zoom_y) {
        v.item_width = static_cast<int16_t>(v.zoom_x * 50 / 500);
        v.item_height = static_cast<int16_t>(v.zoom_y * 45 / 500);
        v.snap_x = static_cast<int16_t>(v.zoom_x * 9 / 500);
        v.snap_y = static_cast<int16_t>(v.zoom_y * 8 / 500);
    }
}

// Each hardware set of a benchmark run starts from an empty workspace, and the run ends with one:
// true when another set follows; otherwise the run is closed and its figures shown.
bool next_benchmark_hardware() {
    if (file_seams().reset_view) file_seams().reset_view(1);
    else reset_network();
    clear_current_branch();
    ++BranchFiles.benchmark_hardware;
    char hard[64];
    std::snprintf(hard, sizeof hard, "BENCH\\HARD%d.BCH", BranchFiles.benchmark_hardware);
    if (plat::file_exists(plat::install_folder() + hard)) return true;
    BenchmarkRun.baseline.close();
    BenchmarkRun.active = false;
    char text[256];
    std::snprintf(text, sizeof text,
                  "Benchmarking is done for %d branches.  There are %d changes.  See log files for more information",
                  BenchmarkRun.branches_dumped, BenchmarkRun.total_changes);
    plat::message_box(nullptr, text, "Benchmark results", plat::MB_OK | plat::MB_ICONINFORMATION);
    return false;
}

}  // namespace

int open_network_file(int slot, int user_flag, const std::string& name, int measure, int32_t* bo, int32_t* to,
                      int32_t* lo, int32_t* xo, int16_t dx, int16_t dy) {
    if (slot != 0) {
        restore_network_snapshot(slot, dx, dy, bo, to, lo, xo);
        return 1;
    }
    const BusyScope busy(10);

    // The file is read in pieces where each is needed, never held whole: a large network's file
    // is several times the records made from it.
    plat::FileByteReader file;
    NetworkFileLayout pf;
    if (!read_network_layout(file, name, measure, pf)) return 0;
    const NetworkHeader& h = pf.header;
    ElementsRead r;
    r.was_empty = Network.ElementCount <= 0;
    if (measure) {
        measure_block(pf, Placement{bo, to, lo, xo, dx, dy});
        return 0;
    }

    if (BenchmarkRun.active) start_benchmark_file(name);
    BranchFiles.load_counter = r.was_empty ? 1 : BranchFiles.load_counter + 1;
    Network.LastBranch = 0;
    if (!r.was_empty && ViewState.BlockMode == 9) {
        dx = static_cast<int16_t>(dx - ViewState.block_ref_x);
        dy = static_cast<int16_t>(dy - ViewState.block_ref_y);
        dx = static_cast<int16_t>(((dx + 12) / 50) * 50);
        dy = static_cast<int16_t>(((dy + 11) / 45) * 45);
    }
    const Placement at{bo, to, lo, xo, dx, dy};

    r.existing = r.was_empty ? 0 : Network.ElementCount;
    if (r.was_empty) {
        reset_network();
        // The given node values of the network that was there go with it; the file brings its own.
        SpecifiedNodeValues.clear();
    }
    if (!add_file_elements(pf, at, r)) return 0;
    // The ring is closed by the linking above. The counts grow now, so that lookups during the
    // checks below find the new elements.
    Network.ElementCount = static_cast<int16_t>(r.existing + static_cast<int16_t>(r.added.size()));
    element_ring_changed();
    Network.TeeCount = static_cast<int16_t>(Network.TeeCount + h.tee_count - r.skipped_tees);
    Network.OtherCount = static_cast<int16_t>(Network.OtherCount + h.other_count - r.skipped_other);
    Network.CurrentElement = -1;

    const int32_t first_embedded = read_embedded_branches(file, name, pf, at, r, user_flag);
    check_read_elements(r.added);
    if (BenchmarkRun.active) solve_and_dump_benchmark_branches(r.added);

    Network.CurrentElement = first_embedded != 0 ? first_embedded : -1;
    Network.LastBranch = 0;
    if (first_embedded > 0) load_branch_working_file(user_flag, 0, 1, working_file_name(first_embedded), 0, 1);
    BranchFiles.CurrentElementKind = 8;
    if (r.was_empty) take_saved_view(h);
    clear_dangling_links();
    check_overlapping_items();
    if (user_flag && r.was_empty && file_seams().add_recent_file) file_seams().add_recent_file(name);

    if (BenchmarkRun.active && next_benchmark_hardware())
        return open_network_file(0, user_flag, plat::install_folder() + "BENCH\\BASIC2.NET", 0, bo, to, lo, xo, 0, 0);
    return 1;
}
