#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "korvex/host/core/outside_text.h"

namespace korvex::cli {

namespace fs = std::filesystem;

namespace {

std::string folder_of(const std::string& path) {
    const fs::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

/// A name for the temporary beside `target` that nothing has yet: ".NAME.XXXXXX".
std::string temporary_name(const std::string& target, unsigned attempt) {
    const auto tick = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".%x%llx%x", static_cast<unsigned>(::getpid()), tick & 0xffffffffull, attempt);
    return (fs::path(folder_of(target)) / ("." + fs::path(target).filename().string() + suffix)).string();
}

/// /dev/stdout, /dev/stderr, /dev/fd/N and anything under /proc: names of open descriptors.
bool names_a_descriptor(const std::string& path) {
    std::error_code ec;
    const std::string where = fs::absolute(path, ec).lexically_normal().string();
    for (const char* prefix : {"/dev/fd/", "/proc/"})
        if (where.rfind(prefix, 0) == 0) return true;
    return where == "/dev/stdout" || where == "/dev/stderr";
}

}  // namespace

OutputFile::~OutputFile() {
    if (stream_ && owned_) std::fclose(stream_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

std::string OutputFile::open(const std::string& path) {
    if (path == "-") {
        stream_ = stdout;
        return {};
    }
    // A descriptor named by path (/dev/stdout, /dev/fd/3): the caller opened it, perhaps for
    // appending (`>> log`), so it is written where it stands, neither replaced nor truncated.
    if (names_a_descriptor(path)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0) return std::strerror(errno);
        stream_ = ::fdopen(fd, "ab");
        if (!stream_) {
            const int e = errno;
            ::close(fd);
            return std::strerror(e);
        }
        owned_ = true;
        return {};
    }
    target_ = path;
    // Through a link to its target, so that the link stays a link.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
    }
    exists_ = ::stat(target_.c_str(), &st) == 0;
    if (exists_ && S_ISDIR(st.st_mode)) return "it is a folder";
    if (exists_ && !S_ISREG(st.st_mode)) {
        // A device or a pipe takes the writes as they come.
        stream_ = std::fopen(path.c_str(), "wb");
        if (!stream_) return std::strerror(errno);
        owned_ = true;
        return {};
    }
    // Replacing a file is writing it: a file that may not be written is not replaced either.
    if (exists_ && ::access(target_.c_str(), W_OK) != 0) return std::strerror(errno);
    mode_ = st.st_mode & 07777;
    const std::string folder = folder_of(target_);
    // Unnamed until it is whole, so that a run killed on the way leaves nothing behind; named
    // through /proc/self/fd at commit.
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        unnamed_ = fd_ >= 0;
    }
    if (fd_ < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return "there is no folder " + quote_outside(folder);
        if (errno == EACCES || errno == EROFS) return std::strerror(errno);
        // A file system without unnamed files: a named temporary.
        temp_ = (fs::path(folder) / ("." + fs::path(target_).filename().string() + ".XXXXXX")).string();
        fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
        if (fd_ < 0) {
            temp_.clear();
            return std::strerror(errno);
        }
    }
    stream_ = ::fdopen(fd_, "wb");
    if (!stream_) {
        const int e = errno;
        ::close(fd_);
        fd_ = -1;
        if (!temp_.empty()) ::unlink(temp_.c_str());
        temp_.clear();
        return std::strerror(e);
    }
    owned_ = true;
    return {};
}

std::string OutputFile::commit() {
    if (!stream_) return {};
    std::FILE* stream = stream_;
    stream_ = nullptr;
    const bool owned = owned_;
    owned_ = false;
    bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
    int error = ok ? 0 : (errno ? errno : EIO);
    if (fd_ < 0) {
        if (owned && std::fclose(stream) != 0 && ok) {
            ok = false;
            error = errno;
        }
        return ok ? std::string() : std::strerror(error);
    }
    const int fd = fd_;
    fd_ = -1;
    if (ok) {
        // mkstemp makes the file its owner's only; an output is an ordinary file, or keeps the
        // permissions of the one it replaces.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, exists_ ? mode_ : (0666 & ~mask));
        // On disk before it replaces the old file, so that a crash leaves one of the two whole.
        if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
            ok = false;
            error = errno;
        }
    }
    if (ok && unnamed_) {
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        for (unsigned attempt = 0;; ++attempt) {
            temp_ = temporary_name(target_, attempt);
            if (::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, temp_.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            const int e = errno;
            temp_.clear();
            if (e != EEXIST || attempt > 100) {
                ok = false;
                error = e;
                break;
            }
        }
    }
    if (std::fclose(stream) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        if (!temp_.empty()) ::unlink(temp_.c_str());
        temp_.clear();
        return std::strerror(error);
    }
    temp_.clear();
    // The rename itself on disk.
    if (const int dir = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

std::string write_output_file(const std::string& path, std::string_view text) {
    OutputFile out;
    if (std::string e = out.open(path); !e.empty()) return e;
    std::fwrite(text.data(), 1, text.size(), out.get());
    return out.commit();
}

std::optional<std::string> output_clash(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs) {
    struct Seen {
        const NamedFile* file;
        bool exists;
        dev_t dev;
        ino_t ino;
        fs::path where;  // a new file's path, made absolute and normal
    };
    std::vector<Seen> seen;
    bool any_existing = false;
    for (const NamedFile& out : outputs) {
        if (out.path.empty() || out.path == "-") continue;
        struct stat st {};
        Seen s{&out, ::stat(out.path.c_str(), &st) == 0, st.st_dev, st.st_ino, {}};
        if (s.exists && !S_ISREG(st.st_mode)) continue;
        if (!s.exists) {
            std::error_code ec;
            s.where = fs::weakly_canonical(fs::absolute(out.path, ec), ec);
        }
        for (const Seen& other : seen)
            if (s.exists == other.exists && (s.exists ? s.dev == other.dev && s.ino == other.ino : s.where == other.where))
                return other.file->what + " and " + out.what + " name the same file " + quote_outside(other.file->path) +
                       "; give each its own";
        any_existing = any_existing || s.exists;
        seen.push_back(std::move(s));
    }
    if (!any_existing) return std::nullopt;
    for (const NamedFile& in : inputs) {
        if (in.path.empty()) continue;
        struct stat st {};
        if ((in.path == "-" ? ::fstat(0, &st) : ::stat(in.path.c_str(), &st)) != 0 || !S_ISREG(st.st_mode)) continue;
        for (const Seen& s : seen)
            if (s.exists && s.dev == st.st_dev && s.ino == st.st_ino)
                return s.file->what + " names " + in.what + " " +
                       quote_outside(in.path == "-" ? std::string("(standard input)") : in.path) +
                       "; give the output a file of its own";
    }
    return std::nullopt;
}

}  // namespace korvex::cli
