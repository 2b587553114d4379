// korvex lzf compress|decompress [IN [OUT]]: raw LZF files, standard input and output by default.
// The whole input is read and converted before OUT is opened, and OUT is replaced only once it is
// written whole, so a failure leaves OUT as it was.
//
// Input and output live in mapped memory that is grown in place (mremap), so nothing is copied or
// zero-filled on the way: a regular file is read at its known size in one go, the codec writes
// straight into the output, and the output is written once. Each command reads at most its codec's
// input limit plus one byte, so an endless input is refused instead of filling memory.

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

void add_one(CLI::App& lzf, int& status, bool compressing) {
    const char* name = compressing ? "compress" : "decompress";
    auto o = std::make_shared<LzfOptions>();
    auto* cmd = lzf.add_subcommand(name, compressing ? "Compress IN into a raw LZF stream in OUT."
                                                     : "Decompress the raw LZF stream IN into OUT.");
    cmd->add_option("IN", o->in, "Input file; - or none for standard input");
    cmd->add_option("OUT", o->out, "Output file; - or none for standard output");
    cmd->callback([o, &status, compressing, name] {
        if (const auto clash = output_clash({{"IN", o->in}}, {{"OUT", o->out}})) {
            std::fprintf(stderr, "korvex lzf %s: %s\n", name, clash->c_str());
            status = kExitBadInput;
            return;
        }
        try {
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
