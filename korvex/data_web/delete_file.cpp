#include "korvex/data_web/delete_file.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace korvex {

namespace {

constexpr std::int32_t kBlockSize = 128;
/// Fresh names tried before the erase gives up; with 36^11 names a real collision is rare.
constexpr int kNameAttempts = 64;

[[noreturn]] void throw_errno(int error, const std::string& operation, const std::filesystem::path& path) {
    throw std::system_error(error, std::generic_category(), operation + " \"" + path.string() + "\"");
}

/// Closes the descriptor when an error leaves the erase early.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    /// Closes now and reports the outcome.
    int close() {
        const int r = ::close(fd_);
        fd_ = -1;
        return r;
    }

private:
    int fd_;
};

void write_all(int fd, const unsigned char* data, std::size_t size, const std::filesystem::path& path) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw_errno(errno, "write to", path);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

/// The file as a buffered stream: block writes collect in memory and reach the operating system
/// in large writes, as a stream's buffer would hand them over, instead of one system call per
/// 128-byte block.
class BufferedFile {
public:
    BufferedFile(int fd, const std::filesystem::path& path) : fd_(fd), path_(path), buffer_(kStreamBuffer) {}
    void write(const unsigned char* data, std::size_t size) {
        if (used_ + size > buffer_.size()) flush();
        if (size >= buffer_.size()) {
            write_all(fd_, data, size, path_);
            return;
        }
        std::copy(data, data + size, buffer_.begin() + static_cast<std::ptrdiff_t>(used_));
        used_ += size;
    }
    /// Hands everything written so far to the operating system.
    void flush() {
        write_all(fd_, buffer_.data(), used_, path_);
        used_ = 0;
    }

private:
    static constexpr std::size_t kStreamBuffer = 64 * 1024;
    int fd_;
    const std::filesystem::path& path_;
    std::vector<unsigned char> buffer_;
    std::size_t used_ = 0;
};

std::uint64_t file_size(int fd, const std::filesystem::path& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw_errno(errno, "stat", path);
    return static_cast<std::uint64_t>(st.st_size);
}

/// Makes the pass durable: the data (and the size, when it grew) reach the medium.
void sync_pass(int fd, const std::filesystem::path& path) {
    while (::fdatasync(fd) != 0) {
        if (errno != EINTR) throw_errno(errno, "sync", path);
    }
}

/// Moves `from` to `to` unless something exists at `to`; false when it does. Filesystems without
/// an atomic no-replace rename fall back to link and unlink, then to a checked rename.
bool move_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) throw_errno(errno, "rename", from);
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) != 0) {
            const int error = errno;
            ::unlink(to.c_str());
            throw_errno(error, "delete", from);
        }
        return true;
    }
    if (errno == EEXIST) return false;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) throw_errno(errno, "link", from);
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ec))) return false;
    if (::rename(from.c_str(), to.c_str()) != 0) throw_errno(errno, "rename", from);
    return true;
}

}  // namespace

void DeleteFile::describe(Fields& f) {
    f.add("pathToFile", pathToFile, {.required = true, .help = "path of the file to delete"});
    f.add("secureDelete", secureDelete, {.help = "overwrite with random bytes and zeros, rename, then delete"});
    f.add("loop", loop, {.help = "overwrite passes of a secure delete; 0: rename and delete only"});
    f.add("done", done, {.help = "sent when the file was deleted"});
    f.add("failed", failed, {.help = "sent when no file exists at the path"});
}

void DeleteFile::on_reset() {
    pathToFile.set_none();
    secureDelete = BoolParam(false);
    loop = IntParam(2);
    done.set_none();
    failed.set_none();
}

void DeleteFile::on_enter() {
    const std::filesystem::path path(pathToFile.value().to_utf8());
    std::error_code ec;
    // Only a regular file (through links) counts: a directory is not a file, and opening a FIFO
    // or a device for an erase could block or write to hardware.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        send_event(failed);
        finish();
        return;
    }
    if (secureDelete.value()) TwoPassFileErase(path, kBlockSize, pooled_random(), loop.value());
    else std::filesystem::remove(path);  // throws filesystem_error naming the path
    send_event(done);
    finish();
}

void DeleteFile::TwoPassFileErase(const std::filesystem::path& path, std::int32_t blockSize, const RandomFill& random,
                                  std::int32_t loop, const PassObserver& observer) {
    if (blockSize <= 0) throw std::invalid_argument("secure erase of \"" + path.string() + "\": block size must be positive");
    // O_NONBLOCK keeps a FIFO swapped in after the check from holding the frame; it changes nothing
    // for a regular file.
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) throw_errno(errno, "open for writing", path);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw_errno(errno, "stat", path);
    if (!S_ISREG(st.st_mode)) throw_errno(EINVAL, "secure erase of a file that is not a regular file", path);

    std::vector<unsigned char> buffer(static_cast<std::size_t>(blockSize));
    const std::uint64_t length = static_cast<std::uint64_t>(st.st_size);  // bounds every pass, even if the file grows
    BufferedFile stream(fd.get(), path);
    auto run_pass = [&](ErasePass pass) {
        for (std::uint64_t written = 0; written < length; written += buffer.size()) {
            if (pass == ErasePass::Random) random(buffer);
            stream.write(buffer.data(), buffer.size());
        }
        stream.flush();
        sync_pass(fd.get(), path);
        if (observer) observer(pass, file_size(fd.get(), path));
    };
    for (std::int32_t i = 0; i < loop; ++i) {
        // Starts where the previous zero pass ended, so later random passes extend the file.
        run_pass(ErasePass::Random);
        if (::lseek(fd.get(), 0, SEEK_SET) < 0) throw_errno(errno, "seek in", path);
        std::fill(buffer.begin(), buffer.end(), static_cast<unsigned char>(0));
        run_pass(ErasePass::Zero);
    }
    if (fd.close() != 0) throw_errno(errno, "close", path);

    const std::filesystem::path directory = path.parent_path();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::filesystem::path target = directory / random_file_name(random);
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) continue;
        if (!move_no_replace(path, target)) continue;  // taken between the check and the move
        if (::unlink(target.c_str()) != 0) throw_errno(errno, "delete", target);
        return;
    }
    throw_errno(EEXIST, "secure erase found no free name beside", path);
}

void DeleteFile::fill_random(std::span<unsigned char> bytes) {
    if (bytes.empty()) return;
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("secure erase: the random generator failed");
}

DeleteFile::RandomFill DeleteFile::pooled_random() {
    // One request per 128-byte block costs about ten times the bytes' own generation; a pool makes
    // the generator's call overhead vanish while every byte is still fresh and used once.
    struct Pool {
        std::vector<unsigned char> bytes = std::vector<unsigned char>(64 * 1024);
        std::size_t next = bytes.size();
    };
    auto pool = std::make_shared<Pool>();
    return [pool](std::span<unsigned char> out) {
        while (!out.empty()) {
            if (pool->next == pool->bytes.size()) {
                fill_random(pool->bytes);
                pool->next = 0;
            }
            const std::size_t n = std::min(out.size(), pool->bytes.size() - pool->next);
            std::copy_n(pool->bytes.begin() + static_cast<std::ptrdiff_t>(pool->next), n, out.begin());
            pool->next += n;
            out = out.subspan(n);
        }
    };
}

std::string DeleteFile::random_file_name(const RandomFill& random) {
    static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    // 252 = 7 * 36: bytes at or above it are redrawn, so every character is equally likely.
    constexpr unsigned kLimit = 252;
    std::string name;
    std::array<unsigned char, 32> bytes{};
    while (name.size() < 12) {
        random(bytes);
        for (const unsigned char b : bytes) {
            if (name.size() == 12) break;
            if (name.size() == 8) name += '.';
            if (b < kLimit) name += kAlphabet[b % kAlphabet.size()];
        }
    }
    return name;
}

}  // namespace korvex
