#include "korvex/data_web/delete_file.h"

#include <fcntl.h>
#include <openssl/rand.h>

#include "korvex/host/core/crypto_library.h"
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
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

/// Bytes handed to the operating system per write: the passes' 128-byte blocks, back to back.
constexpr std::size_t kChunk = 64 * 1024;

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

std::string quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

/// The entry `name` of the folder `dir`, not following a link; nullopt when nothing is there.
std::optional<struct stat> stat_entry(int dir, const char* name, const std::filesystem::path& shown) {
    struct stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0) return st;
    if (errno == ENOENT) return std::nullopt;
    throw_errno(errno, "stat", shown);
}

/// Moves `from` to `to` in the folder `dir` unless something exists at `to`; false when it does.
/// Filesystems without an atomic no-replace rename fall back to link and unlink, then to a
/// checked rename.
bool move_no_replace(int dir, const char* from, const char* to, const std::filesystem::path& shown) {
    if (::renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) throw_errno(errno, "rename", shown);
    if (::linkat(dir, from, dir, to, 0) == 0) {
        if (::unlinkat(dir, from, 0) != 0) {
            const int error = errno;
            ::unlinkat(dir, to, 0);
            throw_errno(error, "delete", shown);
        }
        return true;
    }
    if (errno == EEXIST) return false;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) throw_errno(errno, "link", shown);
    struct stat st {};
    if (::fstatat(dir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return false;
    if (::renameat(dir, from, dir, to) != 0) throw_errno(errno, "rename", shown);
    return true;
}

DeleteFile::EraseOutcome refused(std::string reason) { return {false, std::move(reason)}; }

}  // namespace

void DeleteFile::describe(Fields& f) {
    f.add("pathToFile", pathToFile,
          {.help = "path of the file to delete",
           .unset_warning = "an unbound path is no file, so the action always sends failed"});
    f.add("secureDelete", secureDelete, {.help = "overwrite with random bytes and zeros, rename, then delete"});
    f.add("loop", loop, {.help = "overwrite passes of a secure delete; 0: rename and delete only"});
    f.add("done", done, {.help = "sent when the file was deleted"});
    f.add("failed", failed, {.help = "sent when no file exists at the path"});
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
    if (secureDelete.value()) {
        const EraseOutcome outcome = TwoPassFileErase(path, kBlockSize, pooled_random(), loop.value());
        if (!outcome) {
            log_error("secure delete refused: " + outcome.refusal);
            send_event(failed);
            finish();
            return;
        }
    } else {
        std::filesystem::remove(path);  // removes a link itself, not its target; throws naming the path
    }
    send_event(done);
    finish();
}

DeleteFile::EraseOutcome DeleteFile::TwoPassFileErase(const std::filesystem::path& path, std::int32_t blockSize,
                                                      const RandomFill& random, std::int32_t loop,
                                                      const StepObserver& observer) {
    if (blockSize <= 0)
        throw std::invalid_argument("secure erase of \"" + path.string() + "\": block size must be positive");
    const std::filesystem::path name = path.filename();
    if (name.empty() || name == "." || name == "..")
        return refused(quoted(path) + " names a folder, not a file; nothing was written");
    // The folder is opened once, so that the rename and the delete happen beside the file that
    // was erased even if a folder on the path is swapped meanwhile.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) throw_errno(errno, "open the folder of", path);

    // O_NOFOLLOW: a link's target lies outside the path and is not this erase's to destroy.
    // O_NONBLOCK keeps a FIFO swapped in after the caller's check from holding the frame; it
    // changes nothing for a regular file.
    FileDescriptor fd(::openat(dir.get(), name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (fd.get() < 0) {
        const int error = errno;
        if (error == ELOOP)
            return refused(quoted(path) +
                           " is a symbolic link; a secure delete erases only a file that its path "
                           "names itself, so nothing was written");
        throw_errno(error, "open for writing", path);
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) throw_errno(errno, "stat", path);
    if (!S_ISREG(opened.st_mode)) return refused(quoted(path) + " is not a regular file; nothing was written");
    // Another name of the same data would keep it, overwritten, after this name is deleted.
    if (opened.st_nlink != 1)
        return refused(quoted(path) + " has " + std::to_string(opened.st_nlink) +
                       " links (names of the same data); erasing it would destroy what the other names hold, so "
                       "nothing was written");

    const std::uint64_t length = static_cast<std::uint64_t>(opened.st_size);  // bounds every pass, even if the file grows
    // Each pass writes whole blocks until the length is covered: the length rounded up to the block
    // size. The blocks go out back to back in large writes, the random ones drawn from the
    // generator in one request per write: the same bytes, in the same order, as one write of one
    // freshly filled block at a time, without a call per block.
    const std::uint64_t block = static_cast<std::uint64_t>(blockSize);
    const std::uint64_t covered = (length + block - 1) / block * block;
    std::vector<unsigned char> chunk(
        static_cast<std::size_t>(std::min<std::uint64_t>(covered, std::max<std::uint64_t>(kChunk, block))));
    auto run_pass = [&](EraseStep pass) {
        if (pass == EraseStep::Zero) std::fill(chunk.begin(), chunk.end(), static_cast<unsigned char>(0));
        for (std::uint64_t written = 0; written < covered;) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), covered - written));
            const std::span<unsigned char> part(chunk.data(), n);
            if (pass == EraseStep::Random) random(part);
            write_all(fd.get(), part.data(), part.size(), path);
            written += n;
        }
        sync_pass(fd.get(), path);
        if (observer) observer(pass, file_size(fd.get(), path));
    };
    const auto rewind = [&] {
        if (::lseek(fd.get(), 0, SEEK_SET) < 0) throw_errno(errno, "seek in", path);
    };
    for (std::int32_t i = 0; i < loop; ++i) {
        // Every pass starts at the start of the file, so each one overwrites the contents and none
        // writes past the length rounded up to the block size.
        rewind();
        run_pass(EraseStep::Random);
        rewind();
        run_pass(EraseStep::Zero);
    }
    if (fd.close() != 0) throw_errno(errno, "close", path);

    // The name must still be the file written above; otherwise the rename would move, and the
    // delete remove, a file that was never overwritten.
    const auto now = stat_entry(dir.get(), name.c_str(), path);
    if (!now || !same_file(*now, opened))
        return refused(quoted(path) +
                       " no longer names the file being erased (it was moved or replaced during the "
                       "erase); the overwritten file was left wherever it now is, and nothing else was "
                       "renamed or deleted");

    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string fresh = random_file_name(random);
        const std::filesystem::path target = folder / fresh;
        if (stat_entry(dir.get(), fresh.c_str(), target)) continue;
        if (!move_no_replace(dir.get(), name.c_str(), fresh.c_str(), path))
            continue;  // taken between the check and the move
        if (observer) {
            const auto seen = stat_entry(dir.get(), fresh.c_str(), target);
            observer(EraseStep::Renamed, seen ? static_cast<std::uint64_t>(seen->st_size) : 0);
        }
        const auto moved = stat_entry(dir.get(), fresh.c_str(), target);
        if (!moved || !same_file(*moved, opened)) {
            // The name was swapped between the check and the move: what was moved is another file,
            // and it goes back under its name.
            const bool back = moved && ::renameat2(dir.get(), fresh.c_str(), dir.get(), name.c_str(), RENAME_NOREPLACE) == 0;
            return refused(
                quoted(path) + " was replaced while it was renamed; " +
                (back ? std::string("the other file was moved back") : "the other file was left at " + quoted(target)) +
                ", the overwritten file was left wherever it now is, and nothing was deleted");
        }
        if (::unlinkat(dir.get(), fresh.c_str(), 0) != 0) throw_errno(errno, "delete", target);
        return {true, {}};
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
        // A request as large as the pool, with the pool used up, is drawn straight into place.
        if (pool->next == pool->bytes.size() && out.size() >= pool->bytes.size()) {
            fill_random(out);
            return;
        }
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
