// The utility's current read device and current write device. A catalogue file is read from its
// bytes in memory, so that every field read is checked against the bytes left; a file is written
// into memory first (records at a position, seeks to the start or the end) and reaches the disk
// only through an atomic save once every record and table has been written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace w_file {

class OutDevice {
public:
    void seek(size_t pos) { pos_ = pos; }          // a position past the end is filled with zeros on write
    void seek_end() { pos_ = buf_.size(); }
    size_t pos() const { return pos_; }
    void write(const void* p, size_t n);
    void i16(int16_t v);
    void f64(double v);
    // A text field of width characters: left-justified, cut or blank-padded, then a NUL.
    void fixed_text(const std::string& text, size_t width);
    const std::vector<uint8_t>& bytes() const { return buf_; }
    void clear() {
        buf_.clear();
        pos_ = 0;
    }

private:
    std::vector<uint8_t> buf_;
    size_t pos_ = 0;
};

class InDevice {
public:
    bool open(const std::string& win_path);        // reads the whole file; false when it cannot
    void open_bytes(std::vector<uint8_t> bytes);   // for the header readers and tests
    void close();
    bool is_open() const { return open_; }
    bool seek(size_t pos);                         // false beyond the end
    size_t pos() const { return pos_; }
    size_t size() const { return buf_.size(); }
    size_t remaining() const { return pos_ <= buf_.size() ? buf_.size() - pos_ : 0; }
    // A whole block or nothing: a short block fails and leaves the position where it was.
    bool read(void* p, size_t n);
    bool i16(int16_t& v);
    bool u16(uint16_t& v);
    bool f64(double& v);
    // Whether n more bytes follow the position; asking for more than the file holds counts as a
    // read beyond the end.
    bool has(size_t n);
    // Whether a read or seek since the open asked for bytes beyond the end (the file is cut).
    bool ran_out() const { return ran_out_; }

private:
    std::vector<uint8_t> buf_;
    size_t pos_ = 0;
    bool open_ = false;
    bool ran_out_ = false;
};

// The devices the reader and the writer use; set_current_* returns the previous one.
OutDevice* current_output();
OutDevice* set_current_output(OutDevice* device);
InDevice* current_input();
InDevice* set_current_input(InDevice* device);

}  // namespace w_file
