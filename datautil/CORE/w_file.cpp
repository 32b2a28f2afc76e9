// The current read and write devices.
#include "CORE/w_file.h"

#include "platform/winfile.h"

#include <cstring>

namespace w_file {
namespace {
// The current devices are borrowed, not owned: whoever sets one must keep it alive until it is
// replaced. Both are null until set.
OutDevice* g_output = nullptr;
InDevice* g_input = nullptr;
}  // namespace

void OutDevice::write(const void* p, size_t n) {
    // Grows the buffer before the copy, filling any gap with zeros: after seek(10) on an empty
    // device, writing 2 bytes leaves 12, the first ten zero. A write inside the data overwrites in
    // place and keeps what follows.
    if (pos_ + n > buf_.size()) buf_.resize(pos_ + n, 0);
    std::memcpy(buf_.data() + pos_, p, n);
    pos_ += n;
}

void OutDevice::i16(int16_t v) {
    uint8_t b[2];
    plat::put_le16(b, static_cast<uint16_t>(v));
    write(b, 2);
}

void OutDevice::f64(double v) {
    uint8_t b[8];
    plat::put_f64(b, v);
    write(b, 8);
}

// Takes width + 1 bytes in the file: "AB" with width 4 is stored as "AB", two blanks and the NUL.
void OutDevice::fixed_text(const std::string& text, size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    write(field.data(), field.size());
    uint8_t nul = 0;
    write(&nul, 1);
}

bool InDevice::open(const std::string& win_path) {
    // Closing first means a failed read leaves the device closed and empty, not holding the
    // previous file.
    close();
    auto bytes = plat::read_whole_file(win_path);
    if (!bytes) return false;
    open_bytes(std::move(*bytes));
    return true;
}

void InDevice::open_bytes(std::vector<uint8_t> bytes) {
    buf_ = std::move(bytes);
    pos_ = 0;
    open_ = true;
    ran_out_ = false;
}

// ran_out_ is left alone, so it can still be asked after closing; open_bytes clears it.
void InDevice::close() {
    buf_.clear();
    pos_ = 0;
    open_ = false;
}

bool InDevice::seek(size_t pos) {
    // A position equal to the size is allowed, being the end itself; only one beyond it marks the
    // file as cut. A closed device fails without setting the mark.
    if (open_ && pos > buf_.size()) ran_out_ = true;
    if (!open_ || pos > buf_.size()) return false;
    pos_ = pos;
    return true;
}

bool InDevice::has(size_t n) {
    if (open_ && n > remaining()) ran_out_ = true;
    return open_ && n <= remaining();
}

bool InDevice::read(void* p, size_t n) {
    // Comparing n with remaining() avoids the sum pos_ + n, which could wrap for a huge n.
    if (open_ && n > remaining()) ran_out_ = true;
    if (!open_ || n > remaining()) return false;
    std::memcpy(p, buf_.data() + pos_, n);
    pos_ += n;
    return true;
}

bool InDevice::i16(int16_t& v) {
    uint8_t b[2];
    if (!read(b, 2)) return false;
    // The cast restores the sign: bytes FF FF read as -1, where u16 gives 65535.
    v = static_cast<int16_t>(plat::get_le16(b));
    return true;
}

bool InDevice::u16(uint16_t& v) {
    uint8_t b[2];
    if (!read(b, 2)) return false;
    v = plat::get_le16(b);
    return true;
}

bool InDevice::f64(double& v) {
    uint8_t b[8];
    if (!read(b, 8)) return false;
    v = plat::get_f64(b);
    return true;
}

OutDevice* current_output() { return g_output; }
// Returning the previous device lets a caller put it back when finished.
OutDevice* set_current_output(OutDevice* device) {
    OutDevice* previous = g_output;
    g_output = device;
    return previous;
}
InDevice* current_input() { return g_input; }
InDevice* set_current_input(InDevice* device) {
    InDevice* previous = g_input;
    g_input = device;
    return previous;
}

}  // namespace w_file
