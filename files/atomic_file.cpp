#include "files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>

#include "text/system_reason.h"

namespace stdcheck {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// The temporary name adds a dot and a suffix to the target's name; a long
// name is cut so that the result stays within the file system's name limit.
constexpr std::size_t kMaxTempStem = 200;
constexpr char kTempSuffix[] = ".tmp-XXXXXX";
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kFallbackUmask = 022;

// umask() can only be read by setting it, which races with other threads
// creating files; the kernel reports it in /proc instead.
mode_t current_umask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return kFallbackUmask;
}

// Cuts `name` to at most `limit` bytes without splitting a UTF-8 character.
std::string cut_name(const std::string& name, std::size_t limit) {
    if (name.size() <= limit) return name;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

// The temporary files open now, for an end that skips every destructor.
struct Unfinished {
    std::mutex mutex;
    std::set<std::string> paths;
};

Unfinished& unfinished() {
    static auto* u = new Unfinished;  // used up to the process's very end
    return *u;
}

void track(const std::string& temp_path, bool open) {
    if (temp_path.empty()) return;
    Unfinished& u = unfinished();
    std::lock_guard lock(u.mutex);
    if (open) {
        u.paths.insert(temp_path);
    } else {
        u.paths.erase(temp_path);
    }
}

}  // namespace

void remove_unfinished_files() {
    Unfinished& u = unfinished();
    std::lock_guard lock(u.mutex);
    for (const std::string& path : u.paths)
        ::unlink(path.c_str());
    u.paths.clear();
}

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile() {
    if (!committed_) discard();
}

std::string AtomicFile::failure(std::string_view why) const {
    std::string shown = path_;
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    std::string line = "无法写入 " + shown + "：";
    for (const char c : why)
        line.push_back(c == '\n' || c == '\r' ? ' ' : c);
    return line;
}

std::string AtomicFile::fail(int error) {
    discard();
    return failure(text::system_reason(error));
}

void AtomicFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.attach(-1);
    if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
    track(temp_path_, false);
    temp_path_.clear();
}

std::string AtomicFile::open() {
    if (path_.empty()) return failure("没有给出文件名");
    target_ = path_;
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // A dangling link has no file to follow; the link itself is replaced.
        if (char* real = ::realpath(path_.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
    }
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return fail(EISDIR);
        // Renaming over a device or a pipe would replace it rather than write to it.
        if (!S_ISREG(st.st_mode)) return failure("它不是普通文件");
        // The directory may let us replace a file the user marked read-only;
        // the mark says not to.
        if (::access(target_.c_str(), W_OK) != 0) return fail(errno);
        mode_ = st.st_mode & kPermissionBits;
    } else if (errno != ENOENT) {
        return fail(errno);
    } else {
        mode_ = kNewFileMode & ~current_umask();
    }

    const std::size_t slash = target_.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return fail(EISDIR);

    std::string pattern = dir + "." + cut_name(name, kMaxTempStem) + kTempSuffix;
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) return fail(errno);
    temp_path_ = pattern;
    track(temp_path_, true);
    // mkstemp makes the file private; the result should have the permissions
    // the replaced file had, or a new file's.
    if (::fchmod(fd_, mode_) != 0) return fail(errno);
    buffer_.attach(fd_);
    stream_.clear();
    return {};
}

std::string AtomicFile::commit() {
    if (fd_ < 0) return fail(EBADF);
    stream_.flush();
    if (buffer_.error() != 0) return fail(buffer_.error());
    if (!stream_) return fail(EIO);
    if (::fsync(fd_) != 0) return fail(errno);
    const int fd = fd_;
    fd_ = -1;
    buffer_.attach(-1);
    if (::close(fd) != 0) return fail(errno);
    if (::rename(temp_path_.c_str(), target_.c_str()) != 0) return fail(errno);
    track(temp_path_, false);
    temp_path_.clear();
    committed_ = true;
    // The rename is only durable once the directory reaches the disk too.
    // The file is in place either way, and some file systems refuse to sync
    // a directory, so a failure here is not the export's.
    const std::size_t slash = target_.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target_.substr(0, slash + 1);
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
    return {};
}

std::string write_file_whole(const std::string& path, std::string_view bytes) {
    AtomicFile file(path);
    if (std::string error = file.open(); !error.empty()) return error;
    file.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.commit();
}

void AtomicFile::FileBuffer::attach(int fd) {
    fd_ = fd;
    if (fd >= 0) {
        error_ = 0;
        buffer_.resize(kBufferSize);
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    } else {
        setp(nullptr, nullptr);
    }
}

bool AtomicFile::FileBuffer::write_all(const char* data, std::size_t size) {
    if (error_ != 0) return false;
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFile::FileBuffer::drain() {
    const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    if (pending == 0) return error_ == 0;
    const bool ok = write_all(pbase(), pending);
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return ok;
}

AtomicFile::FileBuffer::int_type AtomicFile::FileBuffer::overflow(int_type ch) {
    if (!drain() || pbase() == nullptr) return traits_type::eof();
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
}

std::streamsize AtomicFile::FileBuffer::xsputn(const char* data, std::streamsize size) {
    if (size <= epptr() - pptr()) {
        std::memcpy(pptr(), data, static_cast<std::size_t>(size));
        pbump(static_cast<int>(size));
        return size;
    }
    if (!drain() || !write_all(data, static_cast<std::size_t>(size))) return 0;
    return size;
}

int AtomicFile::FileBuffer::sync() {
    return drain() ? 0 : -1;
}

}  // namespace stdcheck
