// Files by Windows path text on the host: streams, fields, directory search and atomic saves.
#include "platform/winfile.h"
#include "platform/winpath.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <strings.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace plat {

// ---------------------------------------------------------------- streams
File::~File() { close(); }

File::File(File&& other) noexcept
    : fp_(other.fp_), host_path_(std::move(other.host_path_)), text_mode_(other.text_mode_),
      error_code_(other.error_code_) {
    other.fp_ = nullptr;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        fp_ = other.fp_;
        host_path_ = std::move(other.host_path_);
        text_mode_ = other.text_mode_;
        error_code_ = other.error_code_;
        other.fp_ = nullptr;
    }
    return *this;
}

bool File::failed() {
    if (error_code_ == 0) error_code_ = errno != 0 ? errno : EIO;
    return false;
}

bool File::open(std::string_view win_path, const char* mode) {
    close();
    error_code_ = 0;
    // Text and binary modes are the same on this host; drop 't' which stdio does not know.
    std::string m;
    for (const char* p = mode; *p; ++p)
        if (*p != 't') m += *p;
    if (m.empty()) return false;
    text_mode_ = m.find('b') == std::string::npos;
    host_path_ = to_host_path(win_path);
    if (m[0] != 'r') {
        std::error_code ec;
        fs::path parent = fs::path(host_path_).parent_path();
        if (!parent.empty() && !fs::is_directory(parent, ec)) return false;
    }
    errno = 0;
    fp_ = std::fopen(host_path_.c_str(), m.c_str());
    if (!fp_) failed();
    if (fp_) {
        struct stat st{};
        if (fstat(fileno(fp_), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::fclose(fp_);
            fp_ = nullptr;
        }
    }
    return fp_ != nullptr;
}

bool File::open_regular_host(const std::string& host_path) {
    close();
    const int fd = ::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fp_ = ::fdopen(fd, "rb");
    if (!fp_) {
        ::close(fd);
        return false;
    }
    host_path_ = host_path;
    text_mode_ = false;
    return true;
}

bool File::close() {
    if (!fp_) return true;
    bool ok = std::ferror(fp_) == 0;
    errno = 0;
    if (std::fclose(fp_) != 0) ok = failed();
    fp_ = nullptr;
    return ok;
}

size_t File::read(void* buf, size_t n) { return fp_ ? std::fread(buf, 1, n, fp_) : 0; }

bool File::read_exact(void* buf, size_t n) { return read(buf, n) == n; }

bool File::write(const void* buf, size_t n) {
    if (!fp_) return false;
    if (n == 0) return true;
    errno = 0;
    return std::fwrite(buf, 1, n, fp_) == n || failed();
}

bool File::printf(const char* fmt, ...) {
    if (!fp_) return false;
    va_list ap;
    va_start(ap, fmt);
    errno = 0;
    int r = std::vfprintf(fp_, fmt, ap);
    va_end(ap);
    return r >= 0 || failed();
}

std::optional<std::string> File::gets(size_t max_len) {
    if (!fp_ || max_len < 2) return std::nullopt;
    std::string out;
    while (out.size() + 1 < max_len) {
        int c = std::fgetc(fp_);
        if (c == EOF) break;
        if (c == '\r' && text_mode_) {
            int next = std::fgetc(fp_);
            if (next == '\n') c = '\n';
            else if (next != EOF) std::ungetc(next, fp_);
        }
        out += static_cast<char>(c);
        if (c == '\n') break;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

bool File::seek(int64_t offset, int whence) { return fp_ && fseeko(fp_, offset, whence) == 0; }
int64_t File::tell() const { return fp_ ? static_cast<int64_t>(ftello(fp_)) : -1; }
int64_t File::size() const {
    if (!fp_) return -1;
    std::fflush(fp_);
    struct stat st{};
    if (fstat(fileno(fp_), &st) != 0) return -1;
    return st.st_size;
}
bool File::eof() const { return !fp_ || std::feof(fp_); }
bool File::error() const { return !fp_ || std::ferror(fp_); }
bool File::flush() {
    if (!fp_) return false;
    errno = 0;
    return std::fflush(fp_) == 0 || failed();
}

std::optional<std::vector<uint8_t>> read_whole_file(std::string_view win_path) {
    File f;
    if (!f.open(win_path, "rb")) return std::nullopt;
    int64_t n = f.size();
    if (n < 0) return std::nullopt;
    std::vector<uint8_t> data(static_cast<size_t>(n));
    if (n > 0 && !f.read_exact(data.data(), data.size())) return std::nullopt;
    return data;
}

bool file_exists(std::string_view win_path) {
    std::error_code ec;
    return fs::is_regular_file(to_host_path(win_path), ec);
}
bool folder_exists(std::string_view win_path) {
    std::error_code ec;
    return fs::is_directory(to_host_path(win_path), ec);
}
bool delete_file(std::string_view win_path) {
    std::error_code ec;
    std::string host = to_host_path(win_path);
    if (!fs::is_regular_file(host, ec)) return false;
    return fs::remove(host, ec);
}
bool rename_file(std::string_view from_win_path, std::string_view to_win_path) {
    return std::rename(to_host_path(from_win_path).c_str(), to_host_path(to_win_path).c_str()) == 0;
}
bool make_folder(std::string_view win_path) {
    std::error_code ec;
    std::string host = to_host_path(win_path);
    if (fs::is_directory(host, ec)) return true;
    return fs::create_directories(host, ec);
}
int64_t file_size(std::string_view win_path) {
    std::error_code ec;
    auto n = fs::file_size(to_host_path(win_path), ec);
    return ec ? -1 : static_cast<int64_t>(n);
}

// ---------------------------------------------------------------- date and time
namespace {
bool before_dos_range(const FileTime& t) { return t.year < 1980; }
bool after_dos_range(const FileTime& t) { return t.year > 2107; }
}  // namespace

uint16_t FileTime::dos_date() const {
    if (before_dos_range(*this)) return (1 << 5) | 1;                       // 1980-01-01
    if (after_dos_range(*this)) return (127 << 9) | (12 << 5) | 31;         // 2107-12-31
    return static_cast<uint16_t>(((year - 1980) << 9) | ((month & 0xF) << 5) | (day & 0x1F));
}
uint16_t FileTime::dos_time() const {
    if (before_dos_range(*this)) return 0;
    if (after_dos_range(*this)) return (23 << 11) | (59 << 5) | 29;
    return static_cast<uint16_t>(((hour & 0x1F) << 11) | ((minute & 0x3F) << 5) | ((second / 2) & 0x1F));
}
FileTime FileTime::from_dos(uint16_t dos_date, uint16_t dos_time) {
    FileTime t;
    t.year = 1980 + (dos_date >> 9);
    t.month = (dos_date >> 5) & 0xF;
    t.day = dos_date & 0x1F;
    t.hour = dos_time >> 11;
    t.minute = (dos_time >> 5) & 0x3F;
    t.second = (dos_time & 0x1F) * 2;
    return t;
}

namespace {
FileTime to_file_time(time_t t) {
    struct tm tmv{};
    localtime_r(&t, &tmv);
    FileTime ft;
    ft.year = tmv.tm_year + 1900;
    ft.month = tmv.tm_mon + 1;
    ft.day = tmv.tm_mday;
    ft.hour = tmv.tm_hour;
    ft.minute = tmv.tm_min;
    ft.second = tmv.tm_sec;
    return ft;
}
}  // namespace

std::optional<FileTime> file_time(std::string_view win_path) {
    struct stat st{};
    if (stat(to_host_path(win_path).c_str(), &st) != 0) return std::nullopt;
    return to_file_time(st.st_mtime);
}

std::optional<int64_t> file_change_stamp(std::string_view win_path) {
    struct stat st{};
    if (stat(to_host_path(win_path).c_str(), &st) != 0) return std::nullopt;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::optional<HostFileStamp> host_file_stamp(const std::string& host_path) {
    struct stat st{};
    if (::stat(host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return HostFileStamp{static_cast<int64_t>(st.st_size),
                         static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// ---------------------------------------------------------------- directory search
bool wildcard_match(std::string_view pattern, std::string_view name) {
    // "*.*" matches every name, with or without a point, as on Windows.
    if (pattern == "*.*" || pattern == "*") return true;
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    auto eq = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || eq(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && (pattern[p] == '*' || (pattern[p] == '.' && p + 1 == pattern.size())))
        ++p;
    return p == pattern.size();
}

std::vector<FoundFile> find_files(std::string_view win_pattern) {
    std::string folder = path_folder_part(win_pattern);
    std::string pattern = path_file_part(win_pattern);
    std::string host_folder = folder.empty() ? std::string(".") : to_host_path(folder);
    std::vector<FoundFile> out;
    std::error_code ec;
    fs::directory_iterator it(host_folder, ec), end;
    if (ec) return out;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().string();
        if (!wildcard_match(pattern, name)) continue;
        FoundFile f;
        f.name = name;
        f.is_folder = it->is_directory(ec);
        struct stat st{};
        if (stat(it->path().c_str(), &st) == 0) {
            f.size = f.is_folder ? 0 : st.st_size;
            f.time = to_file_time(st.st_mtime);
        }
        out.push_back(std::move(f));
    }
    // Case-insensitive order, as a Windows folder lists its names; byte order breaks ties.
    std::sort(out.begin(), out.end(), [](const FoundFile& a, const FoundFile& b) {
        int c = strcasecmp(a.name.c_str(), b.name.c_str());
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return out;
}

// ---------------------------------------------------------------- folders and drives
std::string current_folder() {
    std::error_code ec;
    return fs::current_path(ec).string();
}
bool set_current_folder(std::string_view win_path) {
    std::error_code ec;
    fs::current_path(to_host_path(win_path), ec);
    return !ec;
}
namespace {

std::optional<std::string> g_mount_table;

// "\040" and the other octal escapes of the mount table.
std::string unescape_mount_field(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && std::isdigit(static_cast<unsigned char>(field[i + 1]))) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool network_fs_type(const std::string& type) {
    return type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" || type == "smbfs" ||
           type == "fuse.sshfs";
}

// The source of the network file system mounted nearest above the host folder, if any.
std::optional<std::string> network_source(const std::string& host_folder) {
    std::string table;
    if (g_mount_table) {
        table = *g_mount_table;
    } else {
        std::ifstream in("/proc/self/mounts");
        std::stringstream ss;
        ss << in.rdbuf();
        table = ss.str();
    }
    std::error_code ec;
    const std::string folder = fs::weakly_canonical(fs::path(host_folder), ec).string();
    std::optional<std::string> source;
    size_t best = 0;
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string src, point, type;
        if (!(fields >> src >> point >> type)) continue;
        point = unescape_mount_field(point);
        const bool under = folder == point || (folder.size() > point.size() && folder.compare(0, point.size(), point) == 0 &&
                                                (point == "/" || folder[point.size()] == '/'));
        if (!under || point.size() < best) continue;
        best = point.size();
        source = network_fs_type(type) ? std::optional<std::string>(unescape_mount_field(src)) : std::nullopt;
    }
    return source;
}

}  // namespace

void set_mount_table_for_tests(std::optional<std::string> text) { g_mount_table = std::move(text); }

std::optional<std::string> drive_remote_name(std::string_view root_win_path) {
    if (drive_type(root_win_path) != DriveType::Remote) return std::nullopt;
    return network_source(to_host_path(std::string(root_win_path.substr(0, 2)) + "\\"));
}

DriveType drive_type(std::string_view root_win_path) {
    if (root_win_path.size() < 2 || !std::isalpha(static_cast<unsigned char>(root_win_path[0])) ||
        root_win_path[1] != ':')
        return DriveType::NoRootDir;
    std::string root = std::string(root_win_path.substr(0, 2)) + "\\";
    std::string host = to_host_path(root);    // makes drive C: when it is missing, and only that one
    std::error_code ec;
    if (!fs::is_directory(host, ec)) return DriveType::NoRootDir;
    struct statfs sf{};
    if (statfs(host.c_str(), &sf) == 0) {
        switch (static_cast<unsigned long>(sf.f_type)) {
        case 0x6969UL:       // NFS
        case 0x517BUL:       // SMB
        case 0xFF534D42UL:   // CIFS
        case 0xFE534D42UL:   // SMB2
            return DriveType::Remote;
        default: break;
        }
    }
    if (network_source(host)) return DriveType::Remote;
    return DriveType::Fixed;
}
int64_t free_space(std::string_view win_path) {
    // A file that does not exist yet is asked about through the folder that would hold it.
    fs::path p = to_host_path(win_path);
    std::error_code ec;
    while (!p.empty() && !fs::exists(p, ec)) {
        fs::path parent = p.parent_path();
        if (parent == p) break;
        p = parent;
    }
    if (p.empty()) p = ".";
    struct statvfs sv{};
    if (statvfs(p.c_str(), &sv) != 0) return -1;
    return static_cast<int64_t>(sv.f_bavail) * static_cast<int64_t>(sv.f_frsize);
}

// ---------------------------------------------------------------- little-endian fields
void put_le16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t get_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get_le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void put_f32(uint8_t* p, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    put_le32(p, u);
}
void put_f64(uint8_t* p, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    put_le32(p, static_cast<uint32_t>(u));
    put_le32(p + 4, static_cast<uint32_t>(u >> 32));
}
float get_f32(const uint8_t* p) {
    uint32_t u = get_le32(p);
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}
double get_f64(const uint8_t* p) {
    uint64_t u = static_cast<uint64_t>(get_le32(p)) | (static_cast<uint64_t>(get_le32(p + 4)) << 32);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

void ByteWriter::i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
void ByteWriter::u16(uint16_t v) {
    uint8_t b[2];
    put_le16(b, v);
    bytes(b, 2);
}
void ByteWriter::i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
void ByteWriter::u32(uint32_t v) {
    uint8_t b[4];
    put_le32(b, v);
    bytes(b, 4);
}
void ByteWriter::f32(float v) {
    uint8_t b[4];
    put_f32(b, v);
    bytes(b, 4);
}
void ByteWriter::f64(double v) {
    uint8_t b[8];
    put_f64(b, v);
    bytes(b, 8);
}
void ByteWriter::bytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    buf_.insert(buf_.end(), b, b + n);
}
void ByteWriter::fixed_text(std::string_view text, size_t width) {
    for (size_t i = 0; i < width; ++i) buf_.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : ' ');
    buf_.push_back(0);
}

namespace {
// Large enough that a file is read in few calls, small beside the files it is used for.
constexpr size_t kFilePiece = size_t{64} << 10;

// Reads up to n bytes at offset; how many the file gave.
size_t read_file_at(const File& file, uint8_t* out, size_t n, size_t offset) {
    const int fd = file.handle() ? fileno(file.handle()) : -1;
    size_t got = 0;
    while (fd >= 0 && got < n) {
        const ssize_t r = pread(fd, out + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    return got;
}
}  // namespace

bool FileByteReader::open(std::string_view win_path) {
    *this = FileByteReader();
    return file_.open(win_path, "rb") && take_size();
}

bool FileByteReader::open_regular_host(const std::string& host_path) {
    *this = FileByteReader();
    return file_.open_regular_host(host_path) && take_size();
}

bool FileByteReader::take_size() {
    const int64_t n = file_.size();
    if (n < 0) {
        file_.close();
        return false;
    }
    size_ = static_cast<size_t>(n);
    return true;
}

// Reads the file's bytes from offset on into the piece, at least n of them; false when the file
// has fewer now.
bool FileByteReader::load(size_t offset, size_t n) {
    const size_t want = std::min(std::max(n, kFilePiece), size_ - offset);
    piece_.resize(want);
    piece_start_ = offset;
    const size_t got = read_file_at(file_, piece_.data(), want, offset);
    piece_.resize(got);
    return got >= n;
}

bool FileByteReader::take(size_t n) {
    if (failed_ || n > size_ - pos_) {
        failed_ = true;
        return false;
    }
    if (pos_ >= piece_start_ && pos_ - piece_start_ + n <= piece_.size()) return true;
    if (!load(pos_, n)) {
        failed_ = true;
        return false;
    }
    return true;
}

bool FileByteReader::i16(int16_t& v) {
    if (!take(2)) return false;
    v = static_cast<int16_t>(get_le16(piece_.data() + (pos_ - piece_start_)));
    pos_ += 2;
    return true;
}
bool FileByteReader::i32(int32_t& v) {
    uint32_t u;
    if (!u32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
}
bool FileByteReader::u32(uint32_t& v) {
    if (!take(4)) return false;
    v = get_le32(piece_.data() + (pos_ - piece_start_));
    pos_ += 4;
    return true;
}
bool FileByteReader::bytes(void* p, size_t n) {
    if (!take(n)) return false;
    if (n) std::memcpy(p, piece_.data() + (pos_ - piece_start_), n);
    pos_ += n;
    return true;
}
bool FileByteReader::skip(size_t n) {
    if (failed_ || n > size_ - pos_) {
        failed_ = true;
        return false;
    }
    pos_ += n;
    return true;
}
bool FileByteReader::seek(size_t pos) {
    if (pos > size_) {
        failed_ = true;
        return false;
    }
    pos_ = pos;
    return true;
}
bool FileByteReader::read_at(size_t offset, size_t n, std::vector<uint8_t>& out) {
    if (offset > size_ || n > size_ - offset) {
        out.clear();
        return false;
    }
    // Sized without clearing first: a buffer used again is filled with zeros only where it grows.
    out.resize(n);
    if (read_file_at(file_, out.data(), n, offset) < n) {
        out.clear();
        return false;
    }
    return true;
}

bool ByteReader::take(size_t n) {
    if (failed_ || n > size_ - pos_) {
        failed_ = true;
        return false;
    }
    return true;
}
bool ByteReader::i16(int16_t& v) {
    uint16_t u;
    if (!u16(u)) return false;
    v = static_cast<int16_t>(u);
    return true;
}
bool ByteReader::u16(uint16_t& v) {
    if (!take(2)) return false;
    v = get_le16(data_ + pos_);
    pos_ += 2;
    return true;
}
bool ByteReader::i32(int32_t& v) {
    uint32_t u;
    if (!u32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
}
bool ByteReader::u32(uint32_t& v) {
    if (!take(4)) return false;
    v = get_le32(data_ + pos_);
    pos_ += 4;
    return true;
}
bool ByteReader::f32(float& v) {
    if (!take(4)) return false;
    v = get_f32(data_ + pos_);
    pos_ += 4;
    return true;
}
bool ByteReader::f64(double& v) {
    if (!take(8)) return false;
    v = get_f64(data_ + pos_);
    pos_ += 8;
    return true;
}
bool ByteReader::u8(uint8_t& v) {
    if (!take(1)) return false;
    v = data_[pos_++];
    return true;
}
bool ByteReader::bytes(void* p, size_t n) {
    if (!take(n)) return false;
    if (n) std::memcpy(p, data_ + pos_, n);
    pos_ += n;
    return true;
}
bool ByteReader::fixed_text(std::string& text, size_t width) {
    if (!take(width + 1)) return false;
    const char* p = reinterpret_cast<const char*>(data_ + pos_);
    size_t len = 0;
    while (len < width && p[len] != '\0') ++len;
    text = trim_right_blanks(std::string_view(p, len));
    pos_ += width + 1;
    return true;
}
bool ByteReader::skip(size_t n) {
    if (!take(n)) return false;
    pos_ += n;
    return true;
}
bool ByteReader::seek(size_t pos) {
    if (pos > size_) {
        failed_ = true;
        return false;
    }
    pos_ = pos;
    return true;
}

std::string trim_right_blanks(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return std::string(s.substr(0, n));
}

bool write_fixed_text(File& f, std::string_view text, size_t width) {
    ByteWriter w;
    w.fixed_text(text, width);
    return f.write(w.data().data(), w.size());
}
bool read_fixed_text(File& f, std::string& text, size_t width) {
    std::vector<uint8_t> buf(width + 1);
    if (!f.read_exact(buf.data(), buf.size())) return false;
    ByteReader r(buf);
    return r.fixed_text(text, width);
}

// ---------------------------------------------------------------- atomic save
namespace {
int g_fail_write_countdown = 0;
int g_fail_write_error = EIO;
int g_fail_close_countdown = 0;
int g_fail_rename_countdown = 0;

// Counts a seam down; true when this call is the one to fail.
bool seam_fires(int& countdown) { return countdown > 0 && --countdown == 0; }

// The hidden temporary file beside a target of that file name, without its six random letters.
std::string temporary_prefix(std::string name) {
    if (name.size() > 200) name.resize(200);
    return "." + name + ".tmp";
}

bool is_read_only_host(const std::string& host) {
    struct stat st{};
    if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // The write bits are the file's read-only mark for every user, the superuser included.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(host.c_str(), W_OK) != 0;
}

// Takes the hold of a temporary file just made; false when a sweep took it away meanwhile.
bool hold_fresh_temporary(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;   // no holds on this file system
    struct stat st{};
    return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// Makes a finished rename survive a crash of the machine as well.
void sync_folder(const std::string& host_file) {
    std::string folder = fs::path(host_file).parent_path().string();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
}  // namespace

void AtomicSave::fail_write_for_tests(int nth, int error_code) {
    g_fail_write_countdown = nth;
    g_fail_write_error = error_code;
}
void AtomicSave::fail_close_for_tests(int nth) { g_fail_close_countdown = nth; }
void AtomicSave::fail_rename_for_tests(int nth) { g_fail_rename_countdown = nth; }

AtomicSave::~AtomicSave() { abandon(); }

bool AtomicSave::fail(const std::string& what, int err) {
    if (error_.empty()) {
        error_ = what + " " + target_host_ + ": " + std::strerror(err);
        error_code_ = err;
    }
    ok_ = false;
    return false;
}

bool AtomicSave::begin(std::string_view target_win_path) {
    abandon();
    error_.clear();
    error_code_ = 0;
    target_host_ = to_host_path(target_win_path);
    // The temporary file is hidden beside the target, so that the rename stays on one file system.
    fs::path target(target_host_);
    std::string name = target.filename().string();
    if (name.empty()) return fail("Cannot write", EISDIR);
    // A read-only file is left as it is: the rename would replace it without asking.
    if (is_read_only_host(target_host_)) {
        error_ = "Cannot write " + target_host_ + ": the file is read-only";
        error_code_ = EACCES;
        ok_ = false;
        return false;
    }
    std::string pattern = (target.parent_path() / temporary_prefix(name)).string() + "XXXXXX";
    std::vector<char> buf;
    int fd = -1;
    // The save holds its temporary file while it lives, so that one left by a save that died can
    // be told from it; one a sweep removed before the hold was taken is made again.
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        buf.assign(pattern.begin(), pattern.end());
        buf.push_back('\0');
        fd = mkostemp(buf.data(), O_CLOEXEC);
        if (fd < 0) return fail("Cannot write", errno);
        if (!hold_fresh_temporary(fd)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return fail("Cannot write", EAGAIN);
    std::FILE* fp = fdopen(fd, "wb");
    if (!fp) {
        int err = errno;
        ::close(fd);
        ::unlink(buf.data());
        return fail("Cannot write", err);
    }
    temp_host_ = buf.data();
    file_.fp_ = fp;
    file_.host_path_ = temp_host_;
    file_.text_mode_ = false;
    active_ = true;
    ok_ = true;
    return true;
}

bool AtomicSave::write(const void* p, size_t n) {
    if (!active_ || !ok_) return false;
    if (seam_fires(g_fail_write_countdown)) return fail("Cannot write", g_fail_write_error);
    if (!file_.write(p, n)) return fail("Cannot write", errno ? errno : EIO);
    return true;
}

bool AtomicSave::commit() {
    if (!active_) {
        if (error_.empty()) error_ = "Nothing to save";
        return false;
    }
    bool good = ok_;
    if (good && file_.error()) good = fail("Cannot write", file_.error_code() != 0 ? file_.error_code() : EIO);
    if (good && !file_.flush()) good = fail("Cannot write", errno);
    if (good && ::fsync(fileno(file_.handle())) != 0) good = fail("Cannot write", errno);
    errno = 0;
    bool closed = file_.close();
    if (good && seam_fires(g_fail_close_countdown)) closed = false;
    if (good && !closed) good = fail("Cannot close", errno ? errno : EIO);
    if (good) {
        // Keep the permission bits of the file being replaced; a new file gets the usual ones.
        struct stat st{};
        if (stat(target_host_.c_str(), &st) == 0) {
            ::chmod(temp_host_.c_str(), st.st_mode & 07777);
        } else {
            mode_t mask = ::umask(0);
            ::umask(mask);
            ::chmod(temp_host_.c_str(), 0666 & ~mask);
        }
        if (seam_fires(g_fail_rename_countdown)) good = fail("Cannot replace", EIO);
        else if (std::rename(temp_host_.c_str(), target_host_.c_str()) != 0) good = fail("Cannot replace", errno);
        else sync_folder(target_host_);
    }
    if (!good) ::unlink(temp_host_.c_str());
    active_ = false;
    ok_ = good;
    temp_host_.clear();
    return good;
}

void AtomicSave::abandon() {
    if (!active_) return;
    file_.close();
    ::unlink(temp_host_.c_str());
    temp_host_.clear();
    active_ = false;
    ok_ = false;
}

bool save_file_atomically(std::string_view win_path, const std::vector<uint8_t>& bytes, std::string* error,
                          int* error_code) {
    AtomicSave s;
    bool good = s.begin(win_path) && s.write(bytes) && s.commit();
    if (!good && error) *error = s.error();
    if (error_code) *error_code = good ? 0 : s.error_code();
    return good;
}

bool disk_full(int error_code) { return error_code == ENOSPC || error_code == EDQUOT; }

bool file_read_only(std::string_view win_path) { return is_read_only_host(to_host_path(win_path)); }

namespace {
// Whether a host name is a temporary file of an atomic save (of `name` when it is not empty).
bool temporary_name(const std::string& entry, const std::string& name) {
    // "." + the target's name + ".tmp" + six letters.
    if (name.empty()) return entry.size() > 11 && entry[0] == '.' && entry.compare(entry.size() - 10, 4, ".tmp") == 0;
    const std::string prefix = temporary_prefix(name);
    return entry.size() == prefix.size() + 6 && strncasecmp(entry.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// The id of the process a held file names, or 0.
long named_process(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return pid > 0 && end != text && (*end == '\0' || *end == '\n') ? pid : 0;
}

bool process_gone(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// The open file still is the one the path names (no other process removed or replaced it).
bool still_named(int fd, const std::string& host) {
    struct stat a{}, b{};
    return ::fstat(fd, &a) == 0 && ::lstat(host.c_str(), &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev &&
           a.st_nlink > 0;
}
}  // namespace

int remove_dead_temporaries(std::string_view folder_win_path, std::string_view name) {
    const std::string folder = to_host_path(folder_win_path);
    std::error_code ec;
    int removed = 0;
    std::vector<std::string> candidates;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (temporary_name(entry, std::string(name))) candidates.push_back(it->path().string());
    }
    for (const std::string& path : candidates) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st{};
        // Only a temporary that no live save holds goes; where the system keeps no holds, none.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            still_named(fd, path) && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

// ---------------------------------------------------------------- held files
HeldFile::~HeldFile() { release(); }
HeldFile::HeldFile(HeldFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), host_path_(std::move(other.host_path_)) {}
HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
        host_path_ = std::move(other.host_path_);
    }
    return *this;
}

HoldResult HeldFile::hold(std::string_view win_path, bool create, bool* existed) {
    release();
    const std::string host = to_host_path(win_path);
    // Another process may remove or replace the file between the open and the hold: then again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        bool was_there = true;
        int fd = ::open(host.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && create) {
            was_there = false;
            fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST) continue;
        }
        if (fd < 0) {
            error_ = errno;
            return HoldResult::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            // No holds on this file system: a file made here is this run's; one found is another
            // run's unless the process it names is gone.
            const bool ours = err != EWOULDBLOCK && (!was_there || process_gone(named_process(fd)));
            if (!ours) {
                ::close(fd);
                error_ = err;
                return HoldResult::HeldElsewhere;
            }
        } else if (!still_named(fd, host)) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        host_path_ = host;
        error_ = 0;
        if (existed) *existed = was_there;
        return HoldResult::Held;
    }
    error_ = EAGAIN;
    return HoldResult::HeldElsewhere;
}

bool HeldFile::write_text(std::string_view text) {
    if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) return false;
    return ::pwrite(fd_, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

bool HeldFile::name_this_process() { return write_text(std::to_string(::getpid()) + "\n"); }

void HeldFile::remove() {
    if (fd_ >= 0 && still_named(fd_, host_path_)) ::unlink(host_path_.c_str());
    release();
}

void HeldFile::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace plat
