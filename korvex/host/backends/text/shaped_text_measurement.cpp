#include "korvex/host/backends/text/shaped_text_measurement.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvex/host/backends/text/text_libraries.h"

namespace korvex {

namespace {

/// The largest size in pixels per em a text may be set at.
constexpr float kMaxFontSize = 16384.0f;
/// How far right of and below the layout box's corner glyphs are drawn, in pixels.
constexpr float kMaxDrawnExtent = 8192.0f;
/// A text is shaped (measured and drawn) up to this many UTF-16 units; the rest is left out, since
/// shaping costs grow fast with long runs of combining marks.
constexpr std::size_t kMaxShapedUnits = 4096;
/// Font sizes kept open at once (each with its face and its cache of shaped texts); past it the
/// one used longest ago is closed.
constexpr std::size_t kMaxSizedFonts = 64;

/// The first kMaxShapedUnits of a text, not cutting a surrogate pair in two.
std::u16string_view shaped_part(std::u16string_view units) {
    if (units.size() <= kMaxShapedUnits) return units;
    std::size_t n = kMaxShapedUnits;
    if (units[n - 1] >= 0xD800 && units[n - 1] <= 0xDBFF) --n;
    return units.substr(0, n);
}

/// Characters after which a line must break.
bool is_line_separator(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}
/// White space that does not count at the end of a line (no-break spaces are not among it).
bool is_trailing_space(char16_t c) { return is_line_separator(c) || u_isWhitespace(c); }

/// A text shaped at one font and size: the advance of each code unit (a cluster's advance on its
/// first unit, 0 on the others) and the positions where a line may start, the text's end last.
struct Shaped {
    std::vector<float> advance;
    std::vector<std::uint32_t> breaks;
};

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
};
struct TextEqual {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const { return a == b; }
};

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

/// The largest font file read: far above any real font, and low enough that a path naming a huge
/// file cannot take the memory.
constexpr std::size_t kMaxFontFileBytes = std::size_t{256} << 20;

/// The bytes of the regular file at `path`, read at its size. A device, a pipe or a folder is
/// refused without reading (opened non-blocking, so that a pipe with no writer cannot hang the
/// open), and so is a file above kMaxFontFileBytes.
std::vector<unsigned char> read_font_file(const std::string& path) {
    const auto fail = [&](const std::string& why) { return FontError("font file " + quoted(path) + " " + why); };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw fail(std::string("cannot be read: ") + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw fail(std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw fail("is not a regular file");
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFontFileBytes)
        throw fail("is larger than the " + std::to_string(kMaxFontFileBytes >> 20) + " MiB a font file may hold");
    std::vector<unsigned char> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw fail(std::string("cannot be read: ") + std::strerror(errno));
        if (n == 0) break;  // shrank while read: what is there is what FreeType checks
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

class ShapedTextMeasurement final : public TextMeasurement {
public:
    explicit ShapedTextMeasurement(std::size_t cache_limit) : limit_(cache_limit) {
        if (FT_Error e = FT_Init_FreeType(&library_))
            throw std::runtime_error("text measurement: FreeType cannot start (error " + std::to_string(e) + ")");
        buffer_ = hb_buffer_create();
        UErrorCode status = U_ZERO_ERROR;
        breaker_ = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
        if (U_FAILURE(status) || !hb_buffer_allocation_successful(buffer_)) {
            release();
            throw std::runtime_error(std::string("text measurement: the line-break rules cannot be loaded: ") +
                                     u_errorName(status));
        }
    }
    ~ShapedTextMeasurement() override { release(); }

    void load_font(const std::string& font) override { file(font.empty() ? std::string(kDefaultFontPath) : font); }

    TextLayoutSize measure(const Text& text, const TextStyle& style, float width_limit, float /*height_limit*/) override {
        SizedFont& font = sized_for(style);
        const std::u16string_view units = shaped_part(text.view());
        if (units.empty()) return {};
        if (!(width_limit >= 0.0f)) width_limit = 0.0f;
        return fit(shaped_text(font, units), units, style.wrap, width_limit, font, nullptr);
    }

    TextBitmap render(const Text& text, const TextStyle& style, float width_limit) override {
        SizedFont& font = sized_for(style);
        const std::u16string_view units = shaped_part(text.view());
        if (units.empty()) return {};
        if (!(width_limit >= 0.0f)) width_limit = 0.0f;
        std::vector<LineSpan> lines;
        fit(shaped_text(font, units), units, style.wrap, width_limit, font, &lines);

        // The glyphs again, with their ids and offsets this time; each goes on the line that holds
        // its cluster, its pen starting at the line's left edge.
        const hb_glyph_info_t* info = nullptr;
        const hb_glyph_position_t* pos = nullptr;
        const unsigned count = shape_into_buffer(font, units, info, pos);

        struct Placed {
            int x, y, width, rows;
            std::size_t offset;
        };
        std::vector<Placed> placed;
        std::vector<std::uint8_t> pixels;
        std::vector<float> pen(lines.size(), 0.0f);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        for (unsigned g = 0; g < count; ++g) {
            // Glyphs come in visual order, which runs against the text in right-to-left runs: each
            // finds its line by its cluster.
            const std::uint32_t cluster = info[g].cluster;
            const auto after = std::upper_bound(lines.begin(), lines.end(), cluster,
                                                [](std::uint32_t c, const LineSpan& l) { return c < l.begin; });
            if (after == lines.begin()) continue;
            const std::size_t line = static_cast<std::size_t>(after - lines.begin()) - 1;
            if (cluster >= lines[line].end || is_line_separator(units[cluster])) continue;
            const float x = pen[line] + static_cast<float>(pos[g].x_offset) / 64.0f;
            const float baseline =
                font.ascent + static_cast<float>(line) * font.line_height - static_cast<float>(pos[g].y_offset) / 64.0f;
            pen[line] += static_cast<float>(pos[g].x_advance) / 64.0f;
            // Past the drawn area nothing is rasterized, so that a long text costs no more.
            if (!(x < kMaxDrawnExtent && baseline < kMaxDrawnExtent + font.ascent)) continue;
            if (FT_Load_Glyph(font.face, info[g].codepoint, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) continue;
            const FT_GlyphSlot slot = font.face->glyph;
            const FT_Bitmap& b = slot->bitmap;
            if (b.width == 0 || b.rows == 0) continue;
            Placed p{static_cast<int>(std::lround(x)) + slot->bitmap_left,
                     static_cast<int>(std::lround(baseline)) - slot->bitmap_top, static_cast<int>(b.width),
                     static_cast<int>(b.rows), pixels.size()};
            pixels.resize(pixels.size() + static_cast<std::size_t>(b.width) * b.rows);
            for (unsigned r = 0; r < b.rows; ++r) {
                const unsigned char* row = b.buffer + static_cast<std::ptrdiff_t>(r) * b.pitch;
                std::uint8_t* out = pixels.data() + p.offset + static_cast<std::size_t>(r) * b.width;
                for (unsigned c = 0; c < b.width; ++c)
                    out[c] = b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[c >> 3] >> (7 - (c & 7))) & 1u ? 255 : 0) : row[c];
            }
            if (placed.empty()) {
                x0 = p.x, y0 = p.y, x1 = p.x + p.width, y1 = p.y + p.rows;
            } else {
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x + p.width), y1 = std::max(y1, p.y + p.rows);
            }
            placed.push_back(p);
        }
        TextBitmap out;
        if (placed.empty()) return out;
        out.left = x0;
        out.top = y0;
        out.width = x1 - x0;
        out.height = y1 - y0;
        out.coverage.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
        for (const Placed& p : placed)
            for (int r = 0; r < p.rows; ++r) {
                const std::uint8_t* in =
                    pixels.data() + p.offset + static_cast<std::size_t>(r) * static_cast<std::size_t>(p.width);
                std::uint8_t* dst = out.coverage.data() +
                                    static_cast<std::size_t>(p.y - y0 + r) * static_cast<std::size_t>(out.width) +
                                    static_cast<std::size_t>(p.x - x0);
                for (int c = 0; c < p.width; ++c) dst[c] = std::max(dst[c], in[c]);
            }
        return out;
    }

private:
    /// The code units [begin, end) that a line holds.
    struct LineSpan {
        std::uint32_t begin;
        std::uint32_t end;
    };

    struct FontFile {
        std::vector<unsigned char> bytes;
    };
    struct SizedFont {
        FT_Face face = nullptr;
        hb_font_t* font = nullptr;
        float ascent = 0.0f;
        float descent = 0.0f;
        float line_height = 0.0f;
        std::unordered_map<std::u16string, Shaped, TextHash, TextEqual> shaped;
        /// When it was last chosen, for closing the one used longest ago.
        std::uint64_t used = 0;
        ~SizedFont() {
            if (font) hb_font_destroy(font);
            if (face) FT_Done_Face(face);
        }
    };

    SizedFont& sized_for(const TextStyle& style) {
        if (!(style.size > 0.0f && style.size <= kMaxFontSize))
            throw std::invalid_argument("text measurement: a font size must be above 0 and at most 16384, got " +
                                        std::to_string(style.size));
        return sized(style.font.empty() ? std::string_view(kDefaultFontPath) : std::string_view(style.font), style.size);
    }

    /// The text's shaping at the font, from the cache when it is there.
    const Shaped& shaped_text(SizedFont& font, std::u16string_view units) {
        if (limit_ == 0) {
            shape(font, units, scratch_);
            return scratch_;
        }
        auto it = font.shaped.find(units);
        if (it == font.shaped.end()) {
            if (cached_ >= limit_) clear_cache();
            Shaped s;
            shape(font, units, s);
            it = font.shaped.emplace(std::u16string(units), std::move(s)).first;
            ++cached_;
        }
        return it->second;
    }

    void release() {
        sizes_.clear();  // faces before the library
        if (breaker_) ubrk_close(breaker_);
        if (buffer_) hb_buffer_destroy(buffer_);
        if (library_) FT_Done_FreeType(library_);
        breaker_ = nullptr;
        buffer_ = nullptr;
        library_ = nullptr;
    }

    void clear_cache() {
        for (auto& [key, font] : sizes_) font->shaped.clear();
        cached_ = 0;
    }

    /// The font file's bytes, read on first use. FreeType checks that they are a font.
    const FontFile& file(const std::string& path) {
        if (auto it = files_.find(path); it != files_.end()) return *it->second;
        auto f = std::make_unique<FontFile>();
        f->bytes = read_font_file(path);
        // Opened once here, so that a file that is no font fails at load_font and is not kept.
        FT_Face probe = nullptr;
        if (FT_Error e = FT_New_Memory_Face(library_, f->bytes.data(), static_cast<FT_Long>(f->bytes.size()), 0, &probe))
            throw FontError("font file " + quoted(path) + " is not a font that can be read (FreeType error " +
                            std::to_string(e) + ")");
        const bool scalable = FT_IS_SCALABLE(probe);
        FT_Done_Face(probe);
        if (!scalable) throw FontError("font file " + quoted(path) + " holds no scalable font");
        return *files_.emplace(path, std::move(f)).first->second;
    }

    SizedFont& sized(std::string_view path, float size) {
        const long size_26_6 = std::lround(static_cast<double>(size) * 64.0);
        if (last_ && last_size_ == size_26_6 && last_path_ == path) return *last_;
        auto key = std::make_pair(std::string(path), size_26_6);
        auto it = sizes_.find(key);
        if (it == sizes_.end()) {
            if (sizes_.size() >= kMaxSizedFonts) close_oldest_size();
            const FontFile& f = file(key.first);
            auto s = std::make_unique<SizedFont>();
            if (FT_Error e = FT_New_Memory_Face(library_, f.bytes.data(), static_cast<FT_Long>(f.bytes.size()), 0, &s->face))
                throw FontError("font file " + quoted(key.first) + " cannot be opened (FreeType error " + std::to_string(e) +
                                ")");
            if (FT_Error e = FT_Set_Char_Size(s->face, 0, size_26_6, 72, 72))
                throw FontError("font file " + quoted(key.first) + " cannot be set at size " + std::to_string(size) +
                                " (FreeType error " + std::to_string(e) + ")");
            const FT_Size_Metrics& m = s->face->size->metrics;
            s->ascent = static_cast<float>(m.ascender) / 64.0f;
            s->descent = static_cast<float>(-m.descender) / 64.0f;
            s->line_height = static_cast<float>(m.height) / 64.0f;
            s->font = hb_ft_font_create_referenced(s->face);
            it = sizes_.emplace(std::move(key), std::move(s)).first;
        }
        last_ = it->second.get();
        last_->used = ++uses_;
        last_path_ = it->first.first;
        last_size_ = size_26_6;
        return *last_;
    }

    void close_oldest_size() {
        auto oldest = sizes_.begin();
        for (auto it = sizes_.begin(); it != sizes_.end(); ++it)
            if (it->second->used < oldest->second->used) oldest = it;
        cached_ -= oldest->second->shaped.size();
        if (last_ == oldest->second.get()) last_ = nullptr;
        sizes_.erase(oldest);
    }

    /// Shapes `units` in the reused buffer, clusters counted in UTF-16 units; the glyphs and their
    /// positions stay valid until the buffer is shaped again.
    unsigned shape_into_buffer(SizedFont& font, std::u16string_view units, const hb_glyph_info_t*& info,
                               const hb_glyph_position_t*& pos) {
        const auto n = static_cast<int>(units.size());
        hb_buffer_clear_contents(buffer_);
        hb_buffer_set_cluster_level(buffer_, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
        hb_buffer_add_utf16(buffer_, reinterpret_cast<const std::uint16_t*>(units.data()), n, 0, n);
        hb_buffer_guess_segment_properties(buffer_);
        hb_shape(font.font, buffer_, nullptr, 0);
        unsigned count = 0;
        info = hb_buffer_get_glyph_infos(buffer_, &count);
        pos = hb_buffer_get_glyph_positions(buffer_, &count);
        return count;
    }

    void shape(SizedFont& font, std::u16string_view units, Shaped& out) {
        const hb_glyph_info_t* info = nullptr;
        const hb_glyph_position_t* pos = nullptr;
        const unsigned count = shape_into_buffer(font, units, info, pos);
        out.advance.assign(units.size(), 0.0f);
        for (unsigned g = 0; g < count; ++g) out.advance[info[g].cluster] += static_cast<float>(pos[g].x_advance) / 64.0f;
        // Line separators take no room: the line ends before them.
        for (std::size_t i = 0; i < units.size(); ++i)
            if (is_line_separator(units[i])) out.advance[i] = 0.0f;

        out.breaks.clear();
        UErrorCode status = U_ZERO_ERROR;
        ubrk_setText(breaker_, reinterpret_cast<const UChar*>(units.data()), static_cast<std::int32_t>(units.size()),
                     &status);
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("text measurement: line breaking failed: ") + u_errorName(status));
        ubrk_first(breaker_);
        for (std::int32_t b = ubrk_next(breaker_); b != UBRK_DONE; b = ubrk_next(breaker_))
            out.breaks.push_back(static_cast<std::uint32_t>(b));
        if (out.breaks.empty() || out.breaks.back() != units.size())
            out.breaks.push_back(static_cast<std::uint32_t>(units.size()));
    }

    /// Greedy line filling: each piece between two break opportunities goes on the current line
    /// unless, with wrapping on, the line already holds something and the piece (without its
    /// trailing spaces) would take it past the limit. `lines`, when given, gets each line's units.
    static TextLayoutSize fit(const Shaped& s, std::u16string_view units, bool wrap, float limit, const SizedFont& font,
                              std::vector<LineSpan>* lines) {
        std::uint32_t line_begin = 0;
        const auto close_line = [&](std::uint32_t end) {
            if (lines) lines->push_back({line_begin, end});
            line_begin = end;
        };
        float widest = 0.0f;
        int count = 0;
        float line = 0.0f;       // the line so far, trailing spaces included
        float line_trim = 0.0f;  // the line so far without its trailing spaces
        bool line_open = false;
        bool ends_with_break = false;
        std::uint32_t start = 0;
        for (const std::uint32_t end : s.breaks) {
            std::uint32_t last = end;  // one past the piece's last unit that is no trailing space
            while (last > start && is_trailing_space(units[last - 1])) --last;
            float piece = 0.0f, piece_trim = 0.0f;
            for (std::uint32_t i = start; i < end; ++i) {
                piece += s.advance[i];
                if (i + 1 == last) piece_trim = piece;
            }
            if (wrap && line_open && last > start && line + piece_trim > limit) {
                widest = std::max(widest, line_trim);
                close_line(start);
                ++count;
                line = line_trim = 0.0f;
            }
            if (last > start) line_trim = line + piece_trim;
            line += piece;
            line_open = true;
            ends_with_break = end > 0 && is_line_separator(units[end - 1]);
            if (ends_with_break) {
                widest = std::max(widest, line_trim);
                close_line(end);
                ++count;
                line = line_trim = 0.0f;
                line_open = false;
            }
            start = end;
        }
        if (line_open) {
            widest = std::max(widest, line_trim);
            close_line(static_cast<std::uint32_t>(units.size()));
            ++count;
        } else if (ends_with_break) {
            close_line(static_cast<std::uint32_t>(units.size()));
            ++count;  // a text that ends in a line break has an empty last line
        }
        TextLayoutSize out;
        out.width = widest;
        out.lines = count;
        out.height = count > 0 ? font.ascent + font.descent + static_cast<float>(count - 1) * font.line_height : 0.0f;
        return out;
    }

    FT_Library library_ = nullptr;
    hb_buffer_t* buffer_ = nullptr;
    UBreakIterator* breaker_ = nullptr;
    std::map<std::string, std::unique_ptr<FontFile>> files_;
    std::map<std::pair<std::string, long>, std::unique_ptr<SizedFont>> sizes_;
    SizedFont* last_ = nullptr;
    std::string_view last_path_;
    long last_size_ = 0;
    std::uint64_t uses_ = 0;
    std::size_t limit_;
    std::size_t cached_ = 0;
    Shaped scratch_;
};

}  // namespace

std::unique_ptr<TextMeasurement> make_shaped_text_measurement(std::size_t cache_limit) {
    return std::make_unique<ShapedTextMeasurement>(cache_limit);
}

}  // namespace korvex
