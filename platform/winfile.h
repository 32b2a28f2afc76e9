// Files named by Windows path texts: stdio-style streams, little-endian field readers and
// writers, fixed-width texts, directory search, and the atomic save that never leaves a
// half-written file in place of a good one.
#pragma once
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// ---- streams ----
// A file opened with one of the stdio modes the programs use: "r", "rt", "rb", "w", "wt",
// "wb", "a", "ab", "ab+", "at", "at+", "r+b", "w+b". Text and binary modes store the same bytes;
// in text mode gets() reads a line ended by CR LF as ending in LF alone, as Windows does.
class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    bool open(std::string_view win_path, const char* mode);
    // Opens a regular file at a host path for reading; false for anything else (a pipe, a device,
    // a folder), which is never waited on: a pipe with no writer would hold the open for ever.
    bool open_regular_host(const std::string& host_path);
    bool is_open() const { return fp_ != nullptr; }
    // Closes the stream; false when buffered data could not be written.
    bool close();

    size_t read(void* buf, size_t n);                // bytes actually read
    bool read_exact(void* buf, size_t n);            // false, position unspecified, when short
    bool write(const void* buf, size_t n);           // false when not every byte was written
    bool write_text(std::string_view text) { return write(text.data(), text.size()); }
    bool printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Reads up to max_len-1 characters or through the newline, as fgets does (newline kept).
    // Nothing at the end of the file or when max_len is below 2.
    std::optional<std::string> gets(size_t max_len = 4096);
    bool seek(int64_t offset, int whence = SEEK_SET);
    int64_t tell() const;
    int64_t size() const;                            // -1 when unknown
    bool eof() const;
    bool error() const;
    bool flush();
    // The system's error number of the first open, write, flush or close of this stream that
    // failed (ENOSPC for a full disk); 0 when none has.
    int error_code() const { return error_code_; }
    std::FILE* handle() const { return fp_; }
    const std::string& host_path() const { return host_path_; }

private:
    friend class AtomicSave;
    bool failed();
    std::FILE* fp_ = nullptr;
    std::string host_path_;
    bool text_mode_ = false;
    int error_code_ = 0;
};

// The size and last change (nanoseconds) of a regular file at a host path, by one look at the
// file; nothing when there is none.
struct HostFileStamp {
    int64_t size = 0;
    int64_t time = 0;
    bool operator==(const HostFileStamp&) const = default;
};
std::optional<HostFileStamp> host_file_stamp(const std::string& host_path);

// Reads a whole file; nothing when it cannot be opened or read.
std::optional<std::vector<uint8_t>> read_whole_file(std::string_view win_path);

bool file_exists(std::string_view win_path);
bool folder_exists(std::string_view win_path);
bool delete_file(std::string_view win_path);
bool rename_file(std::string_view from_win_path, std::string_view to_win_path);  // replaces the target
bool make_folder(std::string_view win_path);
int64_t file_size(std::string_view win_path);    // -1 when missing

// ---- file date and time ----
struct FileTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const FileTime&) const = default;
    // DOS words: date = (year-1980)<<9 | month<<5 | day, time = hour<<11 | minute<<5 | second/2.
    // Times outside the range DOS words can hold (1980 to 2107) give the nearest end of it.
    uint16_t dos_date() const;
    uint16_t dos_time() const;
    static FileTime from_dos(uint16_t dos_date, uint16_t dos_time);
};
std::optional<FileTime> file_time(std::string_view win_path);  // local time of last change
// The last change at the file system's full resolution (nanoseconds since 1970), so that two
// saves within the two seconds of a DOS time word still differ.
std::optional<int64_t> file_change_stamp(std::string_view win_path);

// ---- directory search (find-first / find-next) ----
struct FoundFile {
    std::string name;      // the name as it is on disk
    bool is_folder = false;
    int64_t size = 0;
    FileTime time;
};
// All entries of the folder of pattern whose names match its last component ("*.FLD",
// "B01*.*", "T??-0000.000"), matching case-insensitively as Windows does, sorted by name
// ignoring case. The vector stands for find-first (its front) and find-next (the rest).
std::vector<FoundFile> find_files(std::string_view win_pattern);
bool wildcard_match(std::string_view pattern, std::string_view name);  // case-insensitive

// ---- folders and drives ----
std::string current_folder();                    // host path
bool set_current_folder(std::string_view win_path);
enum class DriveType { Unknown = 0, NoRootDir = 1, Removable = 2, Fixed = 3, Remote = 4, CdRom = 5, RamDisk = 6 };
// Type of the drive of a path ("D:\", "d:", "D:\X\Y"): NoRootDir when its folder does not exist
// (drive C: always does), Remote when the folder lies on a network file system, else Fixed.
DriveType drive_type(std::string_view root_win_path);
// The remote name of a network drive's connection: the source of the network file system that
// holds the drive's folder ("//server/share", "server:/export"); nothing for a local or absent drive.
std::optional<std::string> drive_remote_name(std::string_view root_win_path);
// Tests: a mount table (lines as /proc/self/mounts writes them) read in place of the system's;
// nothing gives the system's back.
void set_mount_table_for_tests(std::optional<std::string> text);
// Bytes free for the user on the file system of the path (of its nearest existing folder), as a
// 64-bit figure; -1 when unknown.
int64_t free_space(std::string_view win_path);

// ---- little-endian fields ----
// Appends fields to a byte buffer in little-endian order.
class ByteWriter {
public:
    void i16(int16_t v);
    void u16(uint16_t v);
    void i32(int32_t v);
    void u32(uint32_t v);
    void f32(float v);
    void f64(double v);
    void u8(uint8_t v) { buf_.push_back(v); }
    void bytes(const void* p, size_t n);
    // width characters, blank-padded, then a NUL: width + 1 bytes. Longer texts are cut.
    void fixed_text(std::string_view text, size_t width);
    void zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }
    const std::vector<uint8_t>& data() const { return buf_; }
    std::vector<uint8_t>& data() { return buf_; }
    size_t size() const { return buf_.size(); }

private:
    std::vector<uint8_t> buf_;
};

// Reads fields from a byte range; a read past the end fails and sets the failed flag, so that a
// damaged file is refused rather than read beyond its end.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const std::vector<uint8_t>& v) : data_(v.data()), size_(v.size()) {}
    bool i16(int16_t& v);
    bool u16(uint16_t& v);
    bool i32(int32_t& v);
    bool u32(uint32_t& v);
    bool f32(float& v);
    bool f64(double& v);
    bool u8(uint8_t& v);
    bool bytes(void* p, size_t n);
    // Reads width + 1 bytes; the text ends at the first NUL inside the field (a NUL is forced at
    // the field's end) and trailing blanks are trimmed.
    bool fixed_text(std::string& text, size_t width);
    bool skip(size_t n);
    bool seek(size_t pos);
    size_t pos() const { return pos_; }
    size_t remaining() const { return size_ - pos_; }
    size_t size() const { return size_; }
    bool failed() const { return failed_; }

private:
    bool take(size_t n);
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
};

// Reads fields from a file on disk as ByteReader does from bytes in memory, holding one piece of
// the file at a time: a file of tens of megabytes is read without being held whole. The size is
// the file's when it was opened; a read past it fails and sets the failed flag, and so does a read
// the file no longer has the bytes for (made shorter meanwhile).
class FileByteReader {
public:
    // False when the file cannot be opened or its size is unknown.
    bool open(std::string_view win_path);
    // The same for a regular file at a host path (File::open_regular_host).
    bool open_regular_host(const std::string& host_path);
    bool i16(int16_t& v);
    bool i32(int32_t& v);
    bool u32(uint32_t& v);
    bool bytes(void* p, size_t n);
    bool skip(size_t n);
    bool seek(size_t pos);
    size_t pos() const { return pos_; }
    size_t remaining() const { return size_ - pos_; }
    size_t size() const { return size_; }
    bool failed() const { return failed_; }
    // The n bytes at offset into out (its size made n), apart from the reading position and the
    // failed flag: a read of fields that ran past the end does not stop pieces being read. False,
    // out emptied, when the file does not have them.
    bool read_at(size_t offset, size_t n, std::vector<uint8_t>& out);

private:
    bool take_size();
    bool take(size_t n);
    bool load(size_t offset, size_t n);
    File file_;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool failed_ = false;
    // The piece held: the file's bytes from piece_start_ on.
    std::vector<uint8_t> piece_;
    size_t piece_start_ = 0;
};

// Little-endian encoding into and out of raw bytes.
void put_le16(uint8_t* p, uint16_t v);
void put_le32(uint8_t* p, uint32_t v);
uint16_t get_le16(const uint8_t* p);
uint32_t get_le32(const uint8_t* p);
void put_f32(uint8_t* p, float v);
void put_f64(uint8_t* p, double v);
float get_f32(const uint8_t* p);
double get_f64(const uint8_t* p);

// Fixed-width text helpers on a stream: write width characters blank-padded plus NUL.
bool write_fixed_text(File& f, std::string_view text, size_t width);
bool read_fixed_text(File& f, std::string& text, size_t width);
std::string trim_right_blanks(std::string_view s);

// ---- atomic save ----
// Writes a temporary file beside the target; commit() checks every write and the close and only
// then renames it over the target. Destroyed without a successful commit, it removes the
// temporary file and leaves the target exactly as it was.
class AtomicSave {
public:
    AtomicSave() = default;
    explicit AtomicSave(std::string_view target_win_path) { begin(target_win_path); }
    ~AtomicSave();
    AtomicSave(const AtomicSave&) = delete;
    AtomicSave& operator=(const AtomicSave&) = delete;

    bool begin(std::string_view target_win_path);    // false when the temporary file cannot be made
    File& file() { return file_; }
    bool write(const void* p, size_t n);             // records a failed write
    bool write(const std::vector<uint8_t>& bytes) { return write(bytes.data(), bytes.size()); }
    bool write_text(std::string_view text) { return write(text.data(), text.size()); }
    bool commit();                                   // false: target untouched, temp removed
    void abandon();
    bool ok() const { return ok_; }
    // Why begin, a write or commit failed, naming the file: "Cannot write /x/y.NET: No space left on device".
    const std::string& error() const { return error_; }
    // The system's error number of that failure (ENOSPC for a full disk, EACCES for a read-only
    // target); 0 while nothing failed.
    int error_code() const { return error_code_; }
    const std::string& temp_host_path() const { return temp_host_; }
    const std::string& target_host_path() const { return target_host_; }

    // Test seams: make the n-th write (counted from 1 over all atomic saves) fail with the given
    // error number, the n-th close of the temporary file, or the n-th rename over the target
    // fail; 0 switches a seam off.
    static void fail_write_for_tests(int nth, int error_code = EIO);
    static void fail_close_for_tests(int nth);
    static void fail_rename_for_tests(int nth);

private:
    bool fail(const std::string& what, int err);
    File file_;
    std::string temp_host_;
    std::string target_host_;
    std::string error_;
    int error_code_ = 0;
    bool ok_ = false;
    bool active_ = false;
};

// Writes bytes to a file through an atomic save; on failure the old file stays and *error (when
// given) says why, *error_code (when given) with the system's error number.
bool save_file_atomically(std::string_view win_path, const std::vector<uint8_t>& bytes,
                          std::string* error = nullptr, int* error_code = nullptr);

// Whether a system error number says the disk (or the user's share of it) is full.
bool disk_full(int error_code);

// A file that exists and may not be written over (no write permission for anyone, or none for
// this process): saves refuse it, as Windows refuses to open a read-only file for writing.
bool file_read_only(std::string_view win_path);

// Removes the hidden temporary files that atomic saves of a process that has died left in the
// folder (a live save holds its temporary file, so the files of saves still running stay): all
// of them, or only those of the file named `name` when one is given. The number removed.
int remove_dead_temporaries(std::string_view folder_win_path, std::string_view name = {});

// ---- files held by a running process ----
// A file this process holds for as long as it keeps the object. The system lets go of the hold
// when the process ends, however it ends, so another process can tell a file whose holder still
// runs from one that a run which died left behind.
enum class HoldResult { Held, HeldElsewhere, Failed };
class HeldFile {
public:
    HeldFile() = default;
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    HeldFile(HeldFile&& other) noexcept;
    HeldFile& operator=(HeldFile&& other) noexcept;

    // Opens the file (creating it when `create` and it is missing) and holds it. *existed tells
    // whether the file was there before. Where the file system keeps no holds, a file found
    // there counts as held elsewhere unless it names a process (write_text) that no longer runs.
    HoldResult hold(std::string_view win_path, bool create, bool* existed = nullptr);
    bool held() const { return fd_ >= 0; }
    // The system's error number of the last failed hold.
    int error() const { return error_; }
    // Replaces the file's content, the hold staying.
    bool write_text(std::string_view text);
    // Writes this process's id into the file: where the file system keeps no holds, the id tells
    // whether the holder still runs.
    bool name_this_process();
    // Deletes the file while it is still held, then lets go.
    void remove();
    // Lets go; the file stays.
    void release();

private:
    int fd_ = -1;
    int error_ = 0;
    std::string host_path_;
};

}  // namespace plat
