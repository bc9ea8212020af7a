/*
 * Caches cairo font faces, scaled fonts, fallback fonts and per-glyph ink rows in one process-wide
 * FontCache guarded by its mutex, building each entry on first request. A style resolves to a face
 * and then to a size. The face is embedded Liberation Sans for Arial, otherwise a fontconfig
 * match, otherwise cairo's toy sans-serif. ShapeLine turns text into glyphs in that font and, only
 * when a glyph is missing, reshapes the text in runs that borrow fallback fonts. Whenever both
 * locks are held, the recursive DrawingLock was taken before the cache mutex. Nothing is ever
 * removed from the cache.
 */
#include "framework/graphics/Fonts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/Text.h"
#include "framework/graphics/DrawingLock.h"
#include "platform/Resources.h"

namespace gfx {
namespace {

struct FaceKey {
    std::string face;
    int style;
    bool operator<(const FaceKey& o) const { return std::tie(face, style) < std::tie(o.face, o.style); }
};

struct Face {
    cairo_font_face_t* face = nullptr;
    std::string family;
};

// The installed fonts a face's missing letters come from: fontconfig's
// order for the face, found at its first missing letter.
struct Fallbacks {
    // Set before sorting is tried, so a face whose pattern cannot be parsed is not retried and
    // keeps fonts null.
    bool sorted = false;
    FcPattern* pattern = nullptr; // the face's, that each font is prepared for
    FcFontSet* fonts = nullptr;
    std::map<char32_t, int> chosen; // a letter's font (index in fonts), -1 for none
    std::map<int, cairo_font_face_t*> faces;
};

struct FontCache {
    std::mutex mutex;
    FT_Library library = nullptr; // for the embedded faces
    std::map<FaceKey, Face> faces;
    // Keyed by face name, style and the clamped size, so sizes 0 and 1 share one font.
    std::map<std::tuple<std::string, int, int>, cairo_scaled_font_t*> scaled;
    std::map<FaceKey, Fallbacks> fallbacks;
    std::map<std::pair<cairo_font_face_t*, int>, cairo_scaled_font_t*> fallbackScaled; // by face and size
    std::set<std::tuple<std::string, int, int>> preloaded;
    std::map<std::pair<cairo_scaled_font_t*, unsigned long>, InkRows> ink; // by font and glyph
};

FontCache& Cache()
{
    // Kept for the life of the process, like the bitmap cache.
    static FontCache* cache = new FontCache;
    return *cache;
}

// The embedded face for a style of "Arial"; none for an italic, or when the
// library carries no font data (test programs).
Face EmbeddedFace(FontCache& c, const std::string& name, int style)
{
    Face f;
    // Only the regular and bold Arial styles come from embedded data; an italic is excluded, and
    // any style other than bold uses the regular file.
    if (!text::EqualsNoCase(name, "Arial") || style == IText::kStyleItalic)
        return f;
    const platform::Resource res =
        platform::FindResource(style == IText::kStyleBold ? "LiberationSans-Bold" : "LiberationSans-Regular", "TTF");
    if (!res.data || (!c.library && FT_Init_FreeType(&c.library) != 0))
        return f;
    FT_Face ft = nullptr;
    if (FT_New_Memory_Face(c.library, res.data, static_cast<FT_Long>(res.size), 0, &ft) != 0)
        return f;
    // Kept for the life of the process, with the cairo face made from it; no
    // load flags, so that only the scaled fonts' options below decide how
    // glyphs are drawn, whatever the machine's font configuration says.
    f.face = cairo_ft_font_face_create_for_ft_face(ft, 0);
    f.family = ft->family_name ? ft->family_name : "";
    return f;
}

Face MakeFace(FontCache& c, const std::string& name, int style)
{
    Face f = EmbeddedFace(c, name, style);
    if (f.face)
        return f;
    // The name is parsed as a fontconfig pattern, so it may carry extra properties; a name that
    // does not parse still gets an empty pattern with weight and slant.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern)
        pattern = FcPatternCreate();
    FcPatternAddInteger(pattern, FC_WEIGHT, style == IText::kStyleBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, style == IText::kStyleItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Config and default substitution run before FcFontMatch so that aliases and defaults are
    // filled in before matching.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
            f.family = reinterpret_cast<const char*>(family);
        f.face = cairo_ft_font_face_create_for_pattern(match);
        FcPatternDestroy(match);
    }
    // A missing or failed face is destroyed and replaced by the toy face; bold is kept, but an
    // italic request gets an upright face here.
    if (!f.face || cairo_font_face_status(f.face) != CAIRO_STATUS_SUCCESS) {
        // No fontconfig match: cairo's own sans-serif choice.
        if (f.face)
            cairo_font_face_destroy(f.face);
        f.face =
            cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                       style == IText::kStyleBold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    return f;
}

Face& FaceFor(FontCache& c, const IText& style)
{
    FaceKey key{style.face, style.style};
    auto it = c.faces.find(key);
    // A face is built once per face name and style; later calls for any size reuse it.
    if (it == c.faces.end())
        it = c.faces.emplace(key, MakeFace(c, style.face, style.style)).first;
    return it->second;
}

int SizeOf(const IText& style)
{
    // Zero or negative sizes become 1, so the font matrix never collapses to a zero scale.
    return style.size > 0 ? style.size : 1;
}

cairo_scaled_font_t* MakeScaled(cairo_font_face_t* face, int size)
{
    cairo_matrix_t fontMatrix;
    cairo_matrix_t identity;
    cairo_matrix_init_scale(&fontMatrix, size, size);
    cairo_matrix_init_identity(&identity);
    // Grey antialiasing and unhinted metrics: the same layout on every screen.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_scaled_font_t* font = cairo_scaled_font_create(face, &fontMatrix, &identity, options);
    cairo_font_options_destroy(options);
    return font;
}

cairo_scaled_font_t* ScaledFontLocked(FontCache& c, const IText& style)
{
    const int size = SizeOf(style);
    auto key = std::make_tuple(style.face, static_cast<int>(style.style), size);
    auto it = c.scaled.find(key);
    if (it == c.scaled.end())
        it = c.scaled.emplace(key, MakeScaled(FaceFor(c, style).face, size)).first;
    return it->second;
}

void SortFallbacks(FontCache& c, const IText& style, Fallbacks& f)
{
    f.sorted = true;
    // Sorting starts from the family actually matched, so an Arial style sorts fallbacks for
    // Liberation Sans; the style's own name is used only when no family was found.
    const std::string& family = FaceFor(c, style).family;
    FcPattern* pattern =
        FcNameParse(reinterpret_cast<const FcChar8*>(family.empty() ? style.face.c_str() : family.c_str()));
    if (!pattern)
        return;
    FcPatternAddInteger(pattern, FC_WEIGHT, style.style == IText::kStyleBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, style.style == IText::kStyleItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcTrue trims fonts that add no characters to those before them, so the scan below tries
    // fewer fonts.
    f.fonts = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    f.pattern = pattern;
}

// The font an installed face gives a letter the style's font lacks; none
// when no installed font has it.
cairo_scaled_font_t* FallbackFont(FontCache& c, const IText& style, char32_t letter)
{
    Fallbacks& f = c.fallbacks[FaceKey{style.face, style.style}];
    if (!f.sorted)
        SortFallbacks(c, style, f);
    if (!f.fonts)
        return nullptr;
    auto chosen = f.chosen.find(letter);
    if (chosen == f.chosen.end()) {
        int index = -1;
        // Fonts are scanned in fontconfig's order and the first that has the letter wins. A -1
        // result is cached too, so a letter that no font has is searched only once.
        for (int i = 0; i < f.fonts->nfont && index < 0; ++i) {
            FcCharSet* letters = nullptr;
            if (FcPatternGetCharSet(f.fonts->fonts[i], FC_CHARSET, 0, &letters) == FcResultMatch &&
                FcCharSetHasChar(letters, letter))
                index = i;
        }
        chosen = f.chosen.emplace(letter, index).first;
    }
    if (chosen->second < 0)
        return nullptr;
    cairo_font_face_t*& face = f.faces[chosen->second];
    if (!face) {
        FcPattern* prepared = FcFontRenderPrepare(nullptr, f.pattern, f.fonts->fonts[chosen->second]);
        face = cairo_ft_font_face_create_for_pattern(prepared);
        FcPatternDestroy(prepared);
    }
    auto key = std::make_pair(face, SizeOf(style));
    auto it = c.fallbackScaled.find(key);
    if (it == c.fallbackScaled.end())
        it = c.fallbackScaled.emplace(key, MakeScaled(face, key.second)).first;
    return it->second;
}

// The letters of a UTF-8 text and where each begins; empty for text that is
// not valid UTF-8.
struct Letter {
    char32_t code;
    std::size_t offset;
};
std::vector<Letter> Letters(const std::string& utf8)
{
    std::vector<Letter> out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t code = 0;
        const std::size_t n = text::Utf8LetterAt(utf8, i, &code);
        // One invalid sequence discards every letter, and ShapeLine's count check then keeps the
        // single primary run.
        if (n == 0)
            return {};
        out.push_back({code, i});
        i += n;
    }
    return out;
}

// A run of the text in one font, placed at (x + *advance, y); adds its
// advance.
GlyphRun PlaceRun(cairo_scaled_font_t* font, std::string_view utf8, double x, double y, double* advance)
{
    GlyphRun run{font, {}};
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    // Positions start at x plus the advance so far, so each run continues where the previous one
    // ended.
    if (cairo_scaled_font_text_to_glyphs(font, x + *advance, y, utf8.data(), static_cast<int>(utf8.size()), &glyphs,
                                         &count, nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
        return run;
    run.glyphs.assign(glyphs, glyphs + count);
    cairo_glyph_free(glyphs);
    // A run that converted to no glyphs, or failed above, adds nothing to the advance.
    if (count > 0) {
        cairo_text_extents_t ext;
        cairo_scaled_font_glyph_extents(font, run.glyphs.data(), count, &ext);
        *advance += ext.x_advance;
    }
    return run;
}

// The rows a glyph's image covers, found by drawing it: hinting moves its
// edges off the outline's extents. Drawn at a few fractions of a pixel
// across, as a line places its glyphs, and taken together.
InkRows GlyphInk(cairo_scaled_font_t* font, unsigned long index)
{
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(font, &fe);
    // The surface is four line heights square, with the pen one cell in and two cells down, so ink
    // up to two cells above or below the baseline fits. For example, a 12.4-pixel font gives a
    // cell of 13, a 52-pixel side and baseline row 26.
    const int cell = std::max(4, static_cast<int>(std::ceil(fe.height)));
    const int side = 4 * cell;
    const int baseline = 2 * cell;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, side, side);
    cairo_t* cr = cairo_create(surface);
    cairo_set_scaled_font(cr, font);
    // The glyph is drawn four times at quarter-pixel offsets on one surface, so the rows are the
    // union of what any of those placements covers.
    for (double dx : {0.0, 0.25, 0.5, 0.75}) {
        const cairo_glyph_t glyph{index, cell + dx, static_cast<double>(baseline)};
        cairo_show_glyphs(cr, &glyph, 1);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    InkRows rows;
    bool any = false;
    for (int y = 0; y < side; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        if (std::none_of(row, row + side, [](unsigned char a) { return a != 0; }))
            continue;
        // Rows are scanned top down, so the first inked row gives top and the last gives bottom.
        // For example, ink in rows 20 to 27 with baseline 26 gives top -6 and bottom 2.
        if (!any)
            rows.top = y - baseline;
        rows.bottom = y - baseline + 1;
        any = true;
    }
    cairo_surface_destroy(surface);
    return rows;
}

} // namespace

std::recursive_mutex& DrawingMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

cairo_scaled_font_t* ScaledFont(const IText& style)
{
    FontCache& c = Cache();
    std::lock_guard lock(c.mutex);
    return ScaledFontLocked(c, style);
}

void PreloadFonts(const char* face, std::span<const int> sizes)
{
    FontCache& c = Cache();
    std::vector<IText> styles;
    {
        std::lock_guard lock(c.mutex);
        for (int size : sizes)
            for (IText::Style weight : {IText::kStyleNormal, IText::kStyleBold}) {
                IText style(size, IColor(), face, weight);
                // emplace reports whether the combination is new, so each face, weight and size is
                // rendered at most once per process.
                if (c.preloaded.emplace(style.face, static_cast<int>(weight), size).second)
                    styles.push_back(style);
            }
    }
    // Returns early when nothing is new. The cache mutex was already released above, because
    // ShapeLine and LineInk take it themselves and it is not recursive.
    if (styles.empty())
        return;
    // Drawing every printable character once fills the fonts' glyph caches.
    DrawingLock drawing;
    std::string ascii;
    for (char ch = ' '; ch <= '~'; ++ch)
        ascii.push_back(ch);
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_t* cr = cairo_create(scratch);
    for (const IText& style : styles) {
        // Shaping and showing fill cairo's glyph caches, and LineInk fills this cache's ink rows
        // for the same glyphs.
        ShowLine(cr, ShapeLine(style, ascii, 0, 32));
        LineInk(style, ascii);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
}

std::string MatchedFamily(const IText& style)
{
    FontCache& c = Cache();
    std::lock_guard lock(c.mutex);
    return FaceFor(c, style).family;
}

GlyphLine ShapeLine(const IText& style, const std::string& utf8, double x, double y)
{
    DrawingLock drawing;
    GlyphLine line;
    cairo_scaled_font_t* primary = ScaledFont(style);
    GlyphRun whole = PlaceRun(primary, utf8, x, y, &line.advance);
    // Glyph index 0 is the font's missing-glyph box, so only a line containing such a glyph goes
    // through letter-by-letter fallback.
    const bool lacking =
        std::any_of(whole.glyphs.begin(), whole.glyphs.end(), [](const cairo_glyph_t& g) { return g.index == 0; });
    const std::vector<Letter> letters = lacking ? Letters(utf8) : std::vector<Letter>();
    // With no missing glyph, letters is empty. Otherwise the letter and glyph counts must agree
    // for glyph i to be letter i, and text that shapes to a different count is kept as the one
    // primary run.
    if (letters.size() != whole.glyphs.size()) {
        // Every letter in the style's font.
        if (!whole.glyphs.empty())
            line.runs.push_back(std::move(whole));
        return line;
    }
    // A letter the style's font lacks from a font that has it; control
    // characters and letters no font has stay the style font's boxes.
    std::vector<cairo_scaled_font_t*> fonts(letters.size(), primary);
    {
        FontCache& c = Cache();
        std::lock_guard lock(c.mutex);
        for (std::size_t i = 0; i < letters.size(); ++i) {
            const char32_t code = letters[i].code;
            if (whole.glyphs[i].index != 0 || code < 0x20 || (code >= 0x7F && code < 0xA0))
                continue;
            if (cairo_scaled_font_t* other = FallbackFont(c, style, code))
                fonts[i] = other;
        }
    }
    // Reshaped from zero: the single-run advance measured above is discarded and rebuilt run by
    // run.
    line.advance = 0.0;
    for (std::size_t i = 0; i < letters.size();) {
        std::size_t end = i + 1;
        // Adjacent letters with the same font form one run. For example, "ab中c" where only 中 needs
        // a fallback gives three runs: "ab", "中" and "c".
        while (end < letters.size() && fonts[end] == fonts[i])
            ++end;
        const std::size_t from = letters[i].offset;
        const std::size_t to = end < letters.size() ? letters[end].offset : utf8.size();
        line.runs.push_back(PlaceRun(fonts[i], std::string_view(utf8).substr(from, to - from), x, y, &line.advance));
        i = end;
    }
    return line;
}

void ShowLine(cairo_t* cr, const GlyphLine& line)
{
    DrawingLock drawing;
    for (const GlyphRun& run : line.runs) {
        cairo_set_scaled_font(cr, run.font);
        cairo_show_glyphs(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
    }
}

double TextWidth(const IText& style, const std::string& utf8)
{
    return ShapeLine(style, utf8).advance;
}

double LineHeight(const IText& style)
{
    DrawingLock drawing;
    cairo_font_extents_t ext;
    cairo_scaled_font_extents(ScaledFont(style), &ext);
    return ext.height;
}

InkRows LineInk(const IText& style, const std::string& utf8)
{
    DrawingLock drawing;
    const GlyphLine shaped = ShapeLine(style, utf8);
    FontCache& c = Cache();
    InkRows line;
    bool any = false;
    // Taken after ShapeLine returns, since ShapeLine takes the same non-recursive mutex.
    std::lock_guard lock(c.mutex);
    for (const GlyphRun& run : shaped.runs)
        for (const cairo_glyph_t& glyph : run.glyphs) {
            const auto key = std::make_pair(run.font, glyph.index);
            auto it = c.ink.find(key);
            if (it == c.ink.end())
                it = c.ink.emplace(key, GlyphInk(run.font, glyph.index)).first;
            const InkRows& g = it->second;
            // Glyphs without ink, such as a space, leave the line's rows unchanged; if no glyph
            // has ink, the result stays (0, 0).
            if (g.bottom <= g.top)
                continue;
            line.top = any ? std::min(line.top, g.top) : g.top;
            line.bottom = any ? std::max(line.bottom, g.bottom) : g.bottom;
            any = true;
        }
    return line;
}

std::string ToUtf8(const std::string& text)
{
    // Valid UTF-8 is returned as is. Otherwise every byte is read as Latin-1, so the whole text is
    // converted, even the parts that were valid.
    if (text::Utf8Prefix(text, text.size()) == text.size())
        return text;
    std::string out;
    out.reserve(text.size() * 2);
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // A byte at 0x80 or above becomes two bytes; for example, 0xE9 gives 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::size_t Utf8Length(const std::string& utf8)
{
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

std::size_t Utf8Offset(const std::string& utf8, std::size_t n)
{
    std::size_t i = 0;
    while (i < utf8.size() && n > 0) {
        ++i;
        // Each step passes one lead byte and its continuation bytes; an n beyond the text's length
        // stops at the text's size.
        while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
            ++i;
        --n;
    }
    return i;
}

} // namespace gfx
