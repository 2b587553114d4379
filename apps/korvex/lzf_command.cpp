// korvex lzf compress|decompress [IN [OUT]]: raw LZF files, standard input and output by default.
// The whole input is read and converted before OUT is opened, so a failure leaves OUT as it was.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.h"
#include "korvex/data_web/lzf_compress.h"
#include "korvex/data_web/lzf_decompress.h"

namespace korvex::cli {

namespace {

struct LzfOptions {
    std::string in = "-";
    std::string out = "-";
};

std::string shown(const std::string& path) { return path == "-" ? "standard input" : "\"" + path + "\""; }

std::vector<std::uint8_t> read_all(const std::string& path) {
    std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot open " + shown(path) + ": " + std::strerror(errno));
    std::vector<std::uint8_t> data;
    std::uint8_t chunk[1 << 16];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + n);
    const bool failed = std::ferror(f) != 0;
    if (f != stdin) std::fclose(f);
    if (failed) throw std::runtime_error("cannot read " + shown(path));
    return data;
}

void write_all(const std::string& path, const std::vector<std::uint8_t>& data) {
    const std::string where = path == "-" ? "standard output" : "\"" + path + "\"";
    std::FILE* f = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot open " + where + " for writing: " + std::strerror(errno));
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = (f == stdout ? std::fflush(f) : std::fclose(f)) == 0 && ok;
    if (!ok) throw std::runtime_error("cannot write " + where + ": " + std::strerror(errno));
}

void add_one(CLI::App& lzf, int& status, bool compress) {
    const char* name = compress ? "compress" : "decompress";
    auto o = std::make_shared<LzfOptions>();
    auto* cmd = lzf.add_subcommand(name, compress ? "Compress IN into a raw LZF stream in OUT."
                                                  : "Decompress the raw LZF stream IN into OUT.");
    cmd->add_option("IN", o->in, "Input file; - or none for standard input");
    cmd->add_option("OUT", o->out, "Output file; - or none for standard output");
    cmd->callback([o, &status, compress, name] {
        try {
            const std::vector<std::uint8_t> in = read_all(o->in);
            std::vector<std::uint8_t> out;
            try {
                out = compress ? LZF_Compress::Compress(in) : LZF_Decompress::Decompress(in);
            } catch (const std::exception& e) {
                throw std::runtime_error(shown(o->in) + ": " + e.what());
            }
            write_all(o->out, out);
            status = kExitClean;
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
