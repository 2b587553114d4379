// korvex lzf compress|decompress [IN [OUT]]: raw LZF files, standard input and output by default.
// OUT is replaced only once it is written whole, and nothing reaches standard output (or a device)
// before the input is known good, so a failure leaves OUT as it was.
//
// A named input file is worked through in pieces, in a few megabytes whatever its size: compression
// reads it and writes the stream as it goes; decompression decodes it through a window of output
// that is written as it fills, straight into the file that replaces OUT, and for standard output
// after a first pass that measures the stream (which finds every malformed token). A malformed
// stream is then read whole and described from the whole of it, as standard input is: that is read
// whole into mapped memory that is grown in place (mremap), so nothing is copied or zero-filled on
// the way, converted into mapped memory too, and written once. Each command reads at most its
// codec's input limit plus one byte, so an endless input is refused instead of filling memory.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "commands.h"
#include "output_file.h"
#include "korvex/data_web/lzf_compress.h"
#include "korvex/data_web/lzf_decompress.h"

namespace korvex::cli {

namespace {

struct LzfOptions {
    std::string in = "-";
    std::string out = "-";
};

std::string shown(const std::string& path) { return path == "-" ? "standard input" : "\"" + path + "\""; }

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

/// Bytes in anonymous mapped memory. Pages are the kernel's zero pages until first written, so a
/// generous capacity costs address space only, and growing moves page tables instead of bytes.
class MappedBytes {
public:
    MappedBytes() = default;
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;
    ~MappedBytes() {
        if (data_) ::munmap(data_, capacity_);
    }

    std::uint8_t* data() const { return data_; }
    std::size_t capacity() const { return capacity_; }
    std::size_t size = 0;  ///< bytes in use

    /// Makes the capacity at least `wanted` bytes, keeping the bytes in use.
    void reserve(std::size_t wanted) {
        if (wanted <= capacity_) return;
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t bytes = (wanted + page - 1) / page * page;
        void* p = data_ ? ::mremap(data_, capacity_, bytes, MREMAP_MAYMOVE)
                        : ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::runtime_error(system_error("cannot map " + std::to_string(bytes) + " bytes"));
        data_ = static_cast<std::uint8_t*>(p);
        capacity_ = bytes;
    }

    std::span<const std::uint8_t> bytes() const { return {data_, size}; }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t capacity_ = 0;
};

/// Closes a descriptor that this command opened.
struct Descriptor {
    int fd = -1;
    bool owned = false;
    ~Descriptor() {
        if (owned) ::close(fd);
    }
};

/// The whole of `path` ("-" for standard input), refused with a message naming `limit` once more
/// than `limit` bytes have come; no more than limit + 1 bytes are read.
void read_input(const std::string& path, std::size_t limit, const char* limit_owner, MappedBytes& data) {
    Descriptor in{0, false};
    if (path != "-") {
        in.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (in.fd < 0) throw std::runtime_error(system_error("cannot open " + shown(path)));
        in.owned = true;
    }
    const auto too_long = [&] {
        return std::runtime_error(shown(path) + ": the input is longer than " + std::to_string(limit) +
                                  " bytes, the most that " + limit_owner + " takes");
    };
    // A regular file is read at its size, plus one byte that shows whether it has grown since.
    std::size_t chunk = std::size_t{1} << 20;
    struct stat st {};
    if (::fstat(in.fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (static_cast<std::uint64_t>(st.st_size) > limit) throw too_long();
        chunk = static_cast<std::size_t>(st.st_size) + 1;
    }
    data.reserve(std::min(chunk, limit + 1));
    for (;;) {
        if (data.size == data.capacity()) data.reserve(std::min(2 * data.capacity(), limit + 1));
        const std::size_t room = std::min(data.capacity(), limit + 1) - data.size;
        if (room == 0) throw too_long();
        const ssize_t n = ::read(in.fd, data.data() + data.size, room);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(system_error("cannot read " + shown(path)));
        }
        if (n == 0) break;
        data.size += static_cast<std::size_t>(n);
    }
    if (data.size > limit) throw too_long();
}

/// A failure to write the output: the run's input was fine.
struct WriteFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Written beside OUT and renamed over it once whole, so that a full disk leaves OUT as it was.
void write_output(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string where = path == "-" ? "standard output" : "\"" + path + "\"";
    OutputFile out;
    if (const std::string e = out.open(path); !e.empty()) throw WriteFailure("cannot open " + where + " for writing: " + e);
    std::fwrite(bytes.data(), 1, bytes.size(), out.get());
    if (const std::string e = out.commit(); !e.empty()) throw WriteFailure("cannot write " + where + ": " + e);
}

void compress(std::span<const std::uint8_t> in, MappedBytes& out) {
    out.reserve(LZF_Compress::max_output_size(in.size()));
    out.size = LZF_Compress::lzf_compress(in, {out.data(), out.capacity()});
    if (out.size == 0) throw std::logic_error("the LZF stream did not fit its bound");
}

void decompress(std::span<const std::uint8_t> in, MappedBytes& out) {
    using Outcome = LZF_Decompress::Outcome;
    if (in.empty()) throw std::runtime_error("the LZF stream is empty: there is nothing to decompress");
    // Most data expands less than 4 times; beyond that the output grows in place and decoding goes
    // on from the token that did not fit.
    constexpr std::size_t kMaxOutput = LZF_Decompress::kMaxOutput;
    out.reserve(std::min(std::max<std::size_t>(4 * in.size(), 1 << 16), kMaxOutput));
    LZF_Decompress::Result r = LZF_Decompress::decode(in, {out.data(), std::min(out.capacity(), kMaxOutput)});
    while (r.outcome == Outcome::output_too_small && out.capacity() < kMaxOutput) {
        out.reserve(std::min(2 * out.capacity(), kMaxOutput));
        r = LZF_Decompress::resume(in, {out.data(), std::min(out.capacity(), kMaxOutput)}, r);
    }
    if (r.outcome == Outcome::output_too_small) {
        const LZF_Decompress::Result total = LZF_Decompress::measure(in);
        if (total.outcome == Outcome::ok)
            throw std::length_error("the LZF stream decodes to " + std::to_string(total.written) +
                                    " bytes, beyond the largest 32-bit size (" + std::to_string(kMaxOutput) + ")");
        r = total;
    }
    if (r.outcome != Outcome::ok) throw std::runtime_error("malformed LZF stream: " + LZF_Decompress::describe(in, r));
    out.size = static_cast<std::size_t>(r.written);
}

/// A failure to open or read the named input file: its message names the file already.
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A named regular input file, read in order or at offsets.
struct InputFile {
    std::string path;
    Descriptor fd;
    struct stat st {};

    /// Opens `path` when it names a regular file of `min_size` to `limit` bytes, the only files
    /// read in pieces; false for anything else (read whole, with the messages of that).
    bool open(const std::string& name, std::size_t min_size, std::size_t limit) {
        if (name == "-") return false;
        path = name;
        fd.fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd.fd < 0) return false;
        fd.owned = true;
        return ::fstat(fd.fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) >= min_size &&
               static_cast<std::uint64_t>(st.st_size) <= limit;
    }

    InputError too_long(std::size_t limit, const char* limit_owner) const {
        return InputError(shown(path) + ": the input is longer than " + std::to_string(limit) + " bytes, the most that " +
                          limit_owner + " takes");
    }

    /// Up to `room` bytes from `offset` into `into`, fewer only at the end of the file.
    std::size_t read_at(std::uint64_t offset, std::uint8_t* into, std::size_t room) const {
        std::size_t got = 0;
        while (got < room) {
            const ssize_t n = ::pread(fd.fd, into + got, room - got, static_cast<off_t>(offset + got));
            if (n < 0) {
                if (errno == EINTR) continue;
                throw InputError(system_error("cannot read " + shown(path)));
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    }
};

/// OUT, opened as the whole-input path opens it; a failure to open is the caller's to report.
struct Output {
    OutputFile file;
    std::string where;
    std::string problem;        ///< why it cannot be opened, empty when it is open
    std::uint64_t written = 0;  ///< bytes handed to the stream
    std::uint64_t started = 0;  ///< bytes whose writeback has been started
    static constexpr std::uint64_t kWriteback = std::uint64_t{4} << 20;

    explicit Output(const std::string& path) : where(path == "-" ? "standard output" : "\"" + path + "\"") {
        problem = file.open(path);
    }
    /// Whether standard output or the device written directly is the input file itself.
    bool is(const struct stat& in) const {
        struct stat st {};
        return !file.replaces() && ::fstat(::fileno(file.get()), &st) == 0 && st.st_dev == in.st_dev &&
               st.st_ino == in.st_ino;
    }
    void write(std::span<const std::uint8_t> bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), file.get());
        written += bytes.size();
        // A file that replaces OUT is synced to disk before the rename: its pages are sent to the
        // disk as they come, while decoding goes on, so that the sync at the end waits for the
        // last few megabytes only instead of the whole output.
        if (file.replaces() && written - started >= kWriteback) {
            ::sync_file_range(::fileno(file.get()), static_cast<off_t>(started), static_cast<off_t>(written - started),
                              SYNC_FILE_RANGE_WRITE);
            started = written;
        }
    }
    void commit() {
        if (const std::string e = file.commit(); !e.empty()) throw WriteFailure("cannot write " + where + ": " + e);
    }
};

/// Compresses the named file a piece at a time into `out`.
void compress_file(const InputFile& in, Output& out) {
    struct Source final : LZF_Compress::Source {
        const InputFile& in;
        std::uint64_t offset = 0;
        explicit Source(const InputFile& file) : in(file) {}
        std::size_t read(std::uint8_t* into, std::size_t room) override {
            const std::size_t got = in.read_at(offset, into, room);
            offset += got;
            if (offset > LZF_Compress::kMaxInput) throw in.too_long(LZF_Compress::kMaxInput, "LZF compression");
            return got;
        }
    } source(in);
    struct Sink final : LZF_Compress::Sink {
        Output& out;
        explicit Sink(Output& o) : out(o) {}
        void write(std::span<const std::uint8_t> bytes) override { out.write(bytes); }
    } sink(out);
    LZF_Compress::compress_stream(source, sink);
}

/// The named file's stream a piece at a time, read into one buffer.
class Pieces {
public:
    explicit Pieces(const InputFile& file) : file_(file), buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kPiece)) {}

    /// Up to a mebibyte of the stream from `offset` on; `last` tells whether the stream ends with it.
    std::span<const std::uint8_t> at(std::uint64_t offset, bool& last) {
        const std::size_t got = file_.read_at(offset, buffer_.get(), kPiece);
        if (offset + got > LZF_Decompress::kMaxInput) throw file_.too_long(LZF_Decompress::kMaxInput, "LZF decompression");
        last = got < kPiece;
        return {buffer_.get(), got};
    }

private:
    static constexpr std::size_t kPiece = std::size_t{1} << 20;
    const InputFile& file_;
    std::unique_ptr<std::uint8_t[]> buffer_;
};

/// Whether the stream is well formed and decodes to at most the largest 32-bit size.
bool measures_well(Pieces& pieces) {
    using Outcome = LZF_Decompress::Outcome;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    for (;;) {
        bool last = false;
        const std::span<const std::uint8_t> piece = pieces.at(offset, last);
        if (piece.empty()) return size <= LZF_Decompress::kMaxOutput;
        const LZF_Decompress::Result r = LZF_Decompress::measure_piece(piece, size);
        if (r.outcome == Outcome::ok && !last) offset += piece.size();
        else if (r.outcome == Outcome::truncated && !last) offset += r.token_offset;  // it goes on in the next piece
        else return r.outcome == Outcome::ok && r.written <= LZF_Decompress::kMaxOutput;
        size = r.written;
    }
}

/// Decodes the stream through a window of output, writing each part as it fills; the window keeps
/// the 8192 bytes that back-references may reach. False, at the first malformed token or once the
/// data passes the largest 32-bit size, with what was written so far left to be thrown away.
bool decode_file(Pieces& pieces, Output& out) {
    using Outcome = LZF_Decompress::Outcome;
    constexpr std::size_t kHistory = 8192;
    constexpr std::size_t kWindow = kHistory + (std::size_t{1} << 18);
    const auto window = std::make_unique_for_overwrite<std::uint8_t[]>(kWindow);
    std::uint8_t* const w = window.get();
    std::size_t out_pos = 0;  // window bytes decoded
    std::size_t flushed = 0;  // window bytes written out
    std::uint64_t moved = 0;  // bytes moved out of the window
    std::uint64_t offset = 0;
    for (bool last = false; !last;) {
        const std::span<const std::uint8_t> piece = pieces.at(offset, last);
        if (piece.empty()) break;
        std::size_t pos = 0;
        for (;;) {
            const LZF_Decompress::Result r = LZF_Decompress::decode_piece(piece, pos, {w, kWindow}, out_pos);
            const auto written = static_cast<std::size_t>(r.written);
            if (r.outcome == Outcome::output_too_small) {
                out.write({w + flushed, written - flushed});
                std::memmove(w, w + written - kHistory, kHistory);
                moved += written - kHistory;
                if (moved > LZF_Decompress::kMaxOutput) return false;
                out_pos = flushed = kHistory;
                pos = static_cast<std::size_t>(r.token_offset);
                continue;
            }
            out_pos = written;
            if (r.outcome == Outcome::ok) offset += piece.size();
            else if (r.outcome == Outcome::truncated && !last) offset += r.token_offset;
            else return false;
            break;
        }
    }
    out.write({w + flushed, out_pos - flushed});
    return moved + out_pos <= LZF_Decompress::kMaxOutput;
}

/// Converts a named regular input file a piece at a time; false when it is to be read whole
/// instead (another file, standard output that is the input, a malformed stream, an output that
/// cannot be opened: the whole path reports those as before, the input's faults first).
bool convert_file(const LzfOptions& o, bool compressing) {
    InputFile file;
    if (compressing ? !file.open(o.in, 2, LZF_Compress::kMaxInput) : !file.open(o.in, 1, LZF_Decompress::kMaxInput))
        return false;
    if (compressing) {
        Output out(o.out);
        if (!out.problem.empty() || out.is(file.st)) return false;
        try {
            compress_file(file, out);
        } catch (const InputError&) {
            throw;
        } catch (const std::exception& e) {
            throw std::runtime_error(shown(o.in) + ": " + e.what());
        }
        out.commit();
        return true;
    }
    Pieces pieces(file);
    Output out(o.out);
    if (!out.problem.empty() || out.is(file.st)) return false;
    // Nothing may reach standard output or a device before the stream is known good; a file that
    // replaces OUT is thrown away when the stream turns out malformed.
    if (!out.file.replaces() && !measures_well(pieces)) return false;
    if (!decode_file(pieces, out)) return false;
    out.commit();
    return true;
}

void add_one(CLI::App& lzf, int& status, bool compressing) {
    const char* name = compressing ? "compress" : "decompress";
    auto o = std::make_shared<LzfOptions>();
    auto* cmd = lzf.add_subcommand(
        name, compressing ? "Compress IN into a raw LZF stream in OUT." : "Decompress the raw LZF stream IN into OUT.");
    cmd->add_option("IN", o->in, "Input file; - or none for standard input");
    cmd->add_option("OUT", o->out, "Output file; - or none for standard output");
    cmd->callback([o, &status, compressing, name] {
        if (const auto clash = output_clash({{"IN", o->in}}, {{"OUT", o->out}})) {
            std::fprintf(stderr, "korvex lzf %s: %s\n", name, clash->c_str());
            status = kExitBadInput;
            return;
        }
        try {
            if (convert_file(*o, compressing)) {
                status = kExitClean;
                return;
            }
            MappedBytes in, out;
            if (compressing) read_input(o->in, LZF_Compress::kMaxInput, "LZF compression", in);
            else read_input(o->in, LZF_Decompress::kMaxInput, "LZF decompression", in);
            try {
                if (compressing) compress(in.bytes(), out);
                else decompress(in.bytes(), out);
            } catch (const std::exception& e) {
                throw std::runtime_error(shown(o->in) + ": " + e.what());
            }
            write_output(o->out, out.bytes());
            status = kExitClean;
        } catch (const InputError& e) {
            std::fprintf(stderr, "korvex lzf %s: %s\n", name, e.what());
            status = kExitBadInput;
        } catch (const WriteFailure& e) {
            std::fprintf(stderr, "korvex lzf %s: %s\n", name, e.what());
            status = kExitUnhandled;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "korvex lzf %s: %s\n", name, e.what());
            status = kExitBadInput;
        }
    });
}

}  // namespace

void add_lzf_command(CLI::App& app, const Registry&, int& status) {
    auto* lzf = app.add_subcommand("lzf", "Compress or decompress raw LZF streams (no header).");
    lzf->require_subcommand(1);
    add_one(*lzf, status, true);
    add_one(*lzf, status, false);
}

}  // namespace korvex::cli
