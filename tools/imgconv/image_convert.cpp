// image_convert: reading XPM, PNG and palette files, numbering colours into the game's paletted
// IndexedImage, and writing that image, its enlarged PNG preview and 24-bit BMPs.
#include "image_convert.h"

#include <png.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

// The largest picture accepted, in pixels per side: far above any sheet, small enough to stay sane.
static const int MAX_PICTURE_SIDE = 8192;

static std::string where(const std::string& path, int line) { return path + ":" + std::to_string(line) + ": "; }

// Binary mode keeps the bytes as they are on disk, so the parsers may meet carriage returns. If
// the file cannot be opened, text keeps its former contents.
static bool read_whole_file(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = where(path, 0) + "cannot open file";
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Parses "#RGB", "#RRGGBB" or "#RRRRGGGGBBBB" (X11 style, high byte of each channel kept).
static bool parse_hex_color(const std::string& spec, RgbColor& out) {
    // out is written only at the very end, so a rejected colour leaves the caller's value alone.
    if (spec.size() < 2 || spec[0] != '#') return false;
    std::string digits = spec.substr(1);
    for (char c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    // Hex digits per channel: 3, 6 or 12 digits in all give 1, 2 or 4. Other lengths are refused.
    size_t per = 0;
    if (digits.size() == 3)
        per = 1;
    else if (digits.size() == 6)
        per = 2;
    else if (digits.size() == 12)
        per = 4;
    else
        return false;
    unsigned channel[3];
    for (int i = 0; i < 3; i++) {
        // stoul cannot throw here: the digits were all checked as hex above, and at most four are
        // converted at a time.
        unsigned v = std::stoul(digits.substr(i * per, per), nullptr, 16);
        // Multiplying by 17 repeats the single digit, so "8" becomes 0x88 and "f" becomes 0xff.
        // For four digits the shift drops the low byte: 0xabcd becomes 0xab.
        if (per == 1)
            v = v * 17;
        else if (per == 4)
            v = v >> 8;
        channel[i] = v;
    }
    out = (channel[0] << 16) | (channel[1] << 8) | channel[2];
    return true;
}

static std::string lower(const std::string& s) {
    std::string r = s;
    // The cast to unsigned char matters because tolower is undefined for negative values, which a
    // plain char above 127 can be.
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// A few X11 names so that XPMs written by other programs convert without a palette.
struct NamedColor {
    // Must be lower case, because resolve_xpm_color compares it with a lowered copy of the word
    // from the picture.
    const char* name;
    RgbColor rgb;
};
// clang-format off
static const NamedColor BUILTIN_COLORS[] = {
    {"black", 0x000000}, {"white", 0xffffff}, {"red", 0xff0000},     {"green", 0x00ff00},
    {"blue", 0x0000ff},  {"yellow", 0xffff00}, {"magenta", 0xff00ff}, {"cyan", 0x00ffff},
    {"gray", 0xbebebe},  {"grey", 0xbebebe},
};
// clang-format on

bool read_palette_file(const std::string& path, PaletteFile& out, std::string& error) {
    // Reads one "name #value" pair per line. out is cleared only once the file has been read, so a
    // missing file leaves it untouched, while an error further down leaves the colours gathered up
    // to that line.
    std::string text;
    if (!read_whole_file(path, text, error)) return false;
    out = PaletteFile();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        number++;
        // A line whose first word starts with '#' is a comment; so is anything after the value.
        std::istringstream fields(line);
        // Splitting on white space skips blank lines, since no name can be read from them, and
        // also drops the carriage return of a DOS line end.
        std::string name, value, extra;
        if (!(fields >> name) || name[0] == '#') continue;
        if (!(fields >> value)) {
            error = where(path, number) + "colour '" + name + "' has no value";
            return false;
        }
        // The value itself begins with '#', so a trailing comment can only be recognised from the
        // third word on: "sky #123 # note" passes, "sky #123 note" does not.
        if ((fields >> extra) && extra[0] != '#') {
            error = where(path, number) + "unexpected text after colour '" + name + "'";
            return false;
        }
        RgbColor rgb = 0;
        if (!parse_hex_color(value, rgb)) {
            error = where(path, number) + "bad colour value '" + value + "' (want #RRGGBB)";
            return false;
        }
        if (out.colors.count(name)) {
            error = where(path, number) + "colour '" + name + "' defined twice";
            return false;
        }
        out.colors[name] = rgb;
        // The name, in exactly this spelling, stays in the colour table as well. The separate
        // field is what "None" in an XPM and see-through PNG pixels turn into.
        if (name == "transparent") {
            out.has_transparent = true;
            out.transparent = rgb;
        }
    }
    return true;
}

// One C string literal of the XPM and the line on which it starts.
struct XpmString {
    // The characters between the quotes with the escapes already resolved, so its length can be
    // compared with the picture's width.
    std::string text;
    // One number is enough, as a literal that runs over a line end is refused.
    int line;
};

// Splits the XPM text into its string literals, skipping comments and C syntax around them.
static bool split_xpm_strings(const std::string& text, const std::string& path, std::vector<XpmString>& out,
                              std::string& error) {
    // One pass over the text, with line kept in step by counting each newline that is passed. A
    // "//" comment stops in front of its newline so that the branch below counts it.
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            line++;
            i++;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            // Remembers where the comment opened, because an unclosed one is only noticed at the
            // end of the text, where line has moved on.
            int start = line;
            i += 2;
            while (i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/')) {
                if (text[i] == '\n') line++;
                i++;
            }
            if (i + 1 >= text.size()) {
                error = where(path, start) + "comment is not closed";
                return false;
            }
            i += 2;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') i++;
        } else if (c == '"') {
            XpmString s;
            s.line = line;
            i++;
            while (i < text.size() && text[i] != '"') {
                if (text[i] == '\n') {
                    error = where(path, line) + "string is not closed on its line";
                    return false;
                }
                // The backslash is dropped and the next character is taken literally, so an
                // escaped quote does not end the string and an escaped backslash gives one
                // backslash. An escaped line end is still an error.
                if (text[i] == '\\' && i + 1 < text.size()) {
                    i++;
                    if (text[i] == '\n') {
                        error = where(path, line) + "string is not closed on its line";
                        return false;
                    }
                }
                s.text += text[i];
                i++;
            }
            if (i >= text.size()) {
                error = where(path, line) + "string is not closed";
                return false;
            }
            i++;
            // Each literal becomes its own entry. Neighbouring literals without a comma are not
            // joined as a C compiler would join them.
            out.push_back(s);
        } else {
            i++;
        }
    }
    return true;
}

static bool parse_int_field(const std::string& token, int& value) {
    // Nine digits at most keep the value within int, as 999999999 is below 2147483647, so stoi
    // cannot throw. Signs fail the digit test, and value is left alone on failure.
    if (token.empty() || token.size() > 9) return false;
    for (char c : token)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = std::stoi(token);
    return true;
}

// Resolves one colour definition of the XPM colour table; keys are c, m, g4, g and s.
static bool resolve_xpm_color(const std::string& definition, const PaletteFile& palette, RgbColor& out,
                              std::string& problem) {
    // Works in two stages: the words are first grouped under their keys, then the groups are tried
    // in a fixed order. Messages go to problem without a position, which parse_xpm_text adds.
    std::istringstream words(definition);
    std::vector<std::string> tokens;
    std::string word;
    while (words >> word) tokens.push_back(word);
    std::map<std::string, std::string> values;
    std::string key;
    for (const std::string& t : tokens) {
        if (t == "c" || t == "m" || t == "g4" || t == "g" || t == "s") {
            key = t;
            // A key that appears twice starts again from empty, so its last value counts.
            values[key] = "";
        } else if (key.empty()) {
            problem = "colour definition must start with a key (c, m, g, g4 or s), found '" + t + "'";
            return false;
        } else {
            // Words up to the next key belong together: "c light blue s sky" gives "light blue"
            // for c and "sky" for s.
            std::string& v = values[key];
            v += (v.empty() ? "" : " ") + t;
        }
    }
    if (values.empty()) {
        problem = "colour definition is empty";
        return false;
    }
    // A symbolic name known to the palette wins: it is how a sheet family shares its colours.
    if (values.count("s") && palette.colors.count(values["s"])) {
        out = palette.colors.at(values["s"]);
        return true;
    }
    // The full colour is preferred, then the grey versions, then monochrome. A key that came
    // without a value is passed over.
    std::string spec;
    for (const char* k : {"c", "g", "g4", "m"})
        if (values.count(k) && !values[k].empty()) {
            spec = values[k];
            break;
        }
    // Getting here with an s key means its name was not found in the palette above and no other
    // key offers a fallback.
    if (spec.empty()) {
        if (values.count("s")) {
            problem = "symbolic colour '" + values["s"] + "' is not in the palette";
            return false;
        }
        problem = "colour definition has no value";
        return false;
    }
    // "None" is matched in any letter case and stands for the palette's transparent colour.
    if (lower(spec) == "none") {
        out = palette.transparent;
        return true;
    }
    if (spec[0] == '#') {
        if (!parse_hex_color(spec, out)) {
            problem = "bad colour value '" + spec + "'";
            return false;
        }
        return true;
    }
    // The palette is asked before the built-in names, so it can redefine "red". Its names are
    // case-sensitive; the built-in ones are not.
    if (palette.colors.count(spec)) {
        out = palette.colors.at(spec);
        return true;
    }
    for (const NamedColor& n : BUILTIN_COLORS)
        if (lower(spec) == n.name) {
            out = n.rgb;
            return true;
        }
    problem = "unknown colour '" + spec + "'";
    return false;
}

bool parse_xpm_text(const std::string& text, const std::string& path, const PaletteFile& palette, SourcePicture& out,
                    std::string& error) {
    // The strings are used by position: first the values string, then ncolors colour definitions,
    // then height pixel rows, then optional extensions. out is not touched until all the counts
    // have been checked, but a bad pixel row leaves it partly filled.
    std::vector<XpmString> strings;
    if (!split_xpm_strings(text, path, strings, error)) return false;
    if (strings.empty()) {
        error = where(path, 1) + "no XPM values string found";
        return false;
    }
    const XpmString& head = strings[0];
    // Only the first four words are read, so a hotspot or extension mark after them is ignored.
    // Reading them as words first makes "16x" an error instead of 16.
    std::istringstream fields(head.text);
    std::string tw, th, tn, tc;
    int width = 0, height = 0, ncolors = 0, cpp = 0;
    if (!(fields >> tw >> th >> tn >> tc) || !parse_int_field(tw, width) || !parse_int_field(th, height) ||
        !parse_int_field(tn, ncolors) || !parse_int_field(tc, cpp)) {
        error = where(path, head.line) + "values string must be \"width height colours chars-per-pixel\"";
        return false;
    }
    // The limit also keeps later products small: a row has at most 8192 * 4 = 32768 characters.
    if (width < 1 || height < 1 || width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE) {
        error = where(path, head.line) + "picture size " + tw + " x " + th + " out of range 1.." +
                std::to_string(MAX_PICTURE_SIDE);
        return false;
    }
    if (cpp < 1 || cpp > 4) {
        error = where(path, head.line) + "chars-per-pixel must be 1 to 4";
        return false;
    }
    if (ncolors < 1 || ncolors > 65536) {
        error = where(path, head.line) + "colour count must be 1 to 65536";
        return false;
    }
    // Has to come before the colour loop, which indexes strings[1 + i] without a further check.
    if (static_cast<int>(strings.size()) < 1 + ncolors) {
        int line = strings.back().line;
        error = where(path, line) + "expected " + std::to_string(ncolors) + " colour definitions, found " +
                std::to_string(strings.size() - 1);
        return false;
    }
    std::map<std::string, RgbColor> keys;
    for (int i = 0; i < ncolors; i++) {
        const XpmString& def = strings[1 + i];
        if (static_cast<int>(def.text.size()) < cpp) {
            error = where(path, def.line) + "colour definition shorter than its key";
            return false;
        }
        // The key is cut by length and not at a space, because a space may itself be a pixel
        // character: with one character per pixel, "  c None" has the key " ".
        std::string key = def.text.substr(0, cpp);
        if (keys.count(key)) {
            error = where(path, def.line) + "pixel key '" + key + "' defined twice";
            return false;
        }
        RgbColor rgb = 0;
        std::string problem;
        if (!resolve_xpm_color(def.text.substr(cpp), palette, rgb, problem)) {
            error = where(path, def.line) + problem;
            return false;
        }
        keys[key] = rgb;
    }
    // All strings after the colour table count as rows at first: 20 strings with 3 colours give
    // 16.
    int rows_found = static_cast<int>(strings.size()) - 1 - ncolors;
    // Extension strings may follow the pixels; they carry nothing for us.
    for (int r = height; r < rows_found; r++) {
        const XpmString& s = strings[1 + ncolors + r];
        // Only the first string past the expected rows is tested. If it starts with XPMEXT, the
        // rest of the strings are ignored whatever they hold; otherwise the picture has too many
        // rows.
        if (s.text.compare(0, 6, "XPMEXT") != 0) {
            error = where(path, s.line) + "more pixel rows than the height " + std::to_string(height);
            return false;
        }
        rows_found = r;
        break;
    }
    if (rows_found < height) {
        int line = strings.back().line;
        error = where(path, line) + "expected " + std::to_string(height) + " pixel rows, found " +
                std::to_string(rows_found);
        return false;
    }
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; y++) {
        const XpmString& row = strings[1 + ncolors + y];
        // Exact length is required, which also keeps each substr below inside the row.
        if (static_cast<int>(row.text.size()) != width * cpp) {
            error = where(path, row.line) + "pixel row " + std::to_string(y) + " has " +
                    std::to_string(row.text.size()) + " characters, expected " + std::to_string(width * cpp);
            return false;
        }
        for (int x = 0; x < width; x++) {
            // With two characters per pixel, column 3 is read from characters 6 and 7.
            std::string key = row.text.substr(static_cast<size_t>(x) * cpp, cpp);
            auto found = keys.find(key);
            if (found == keys.end()) {
                error = where(path, row.line) + "pixel key '" + key + "' at column " + std::to_string(x) +
                        " is not in the colour table";
                return false;
            }
            out.pixels[static_cast<size_t>(y) * width + x] = found->second;
        }
    }
    return true;
}

bool read_xpm_picture(const std::string& path, const PaletteFile& palette, SourcePicture& out, std::string& error) {
    std::string text;
    if (!read_whole_file(path, text, error)) return false;
    return parse_xpm_text(text, path, palette, out, error);
}

bool read_png_picture(const std::string& path, const PaletteFile& palette, SourcePicture& out, std::string& error) {
    png_image image;
    // libpng's simplified interface expects a zeroed structure with the version filled in before
    // the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = where(path, 0) + "cannot read PNG: " + image.message;
        return false;
    }
    // The size is known from the header alone, so it is checked before the pixel buffer is
    // allocated. Leaving before the finish call means the reader's state must be freed here.
    if (image.width < 1 || image.height < 1 || image.width > MAX_PICTURE_SIDE || image.height > MAX_PICTURE_SIDE) {
        png_image_free(&image);
        error = where(path, 0) + "PNG size out of range";
        return false;
    }
    // Asks libpng to convert any PNG type to four 8-bit channels, so the loop below needs one
    // layout only. It must be set before PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = where(path, 0) + "cannot decode PNG: " + image.message;
        png_image_free(&image);
        return false;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (size_t i = 0; i < out.pixels.size(); i++) {
        const uint8_t* p = &rgba[i * 4];
        // Alpha is cut to on or off: 127 becomes the transparent colour, 128 keeps its red, green
        // and blue at full strength.
        out.pixels[i] = p[3] < 128 ? palette.transparent : (static_cast<RgbColor>(p[0]) << 16) | (p[1] << 8) | p[2];
    }
    return true;
}

// Indices are given in order of first appearance, row by row from the top, so the top left pixel
// gets index 0 and the same picture is always numbered the same way.
void number_colors(const SourcePicture& picture, IndexedImageFile& out) {
    out = IndexedImageFile();
    out.width = picture.width;
    out.height = picture.height;
    out.indices.resize(picture.pixels.size());
    // Remembers each distinct colour, also those past the 256th, so a colour met again keeps the
    // index it was given.
    std::map<RgbColor, int> index_of;
    int numbered = 0;
    for (size_t i = 0; i < picture.pixels.size(); i++) {
        RgbColor c = picture.pixels[i];
        auto found = index_of.find(c);
        int index;
        if (found != index_of.end()) {
            index = found->second;
        } else {
            // Past 256 colours the newest one takes over entry 255 (its earlier owners keep the index).
            index = numbered < 256 ? numbered : 255;
            // The 256th colour gets index 255 and brings numbered to 256, where it stays. The
            // 257th gets 255 too and overwrites that palette entry, so pixels numbered 255 earlier
            // now show the newer colour.
            if (numbered < 256) numbered++;
            index_of[c] = index;
            out.palette[index * 3 + 0] = static_cast<uint8_t>(c >> 16);
            out.palette[index * 3 + 1] = static_cast<uint8_t>(c >> 8);
            out.palette[index * 3 + 2] = static_cast<uint8_t>(c);
        }
        out.indices[i] = static_cast<uint8_t>(index);
    }
    // Counts distinct colours and not palette entries, so a value above 256 tells the caller that
    // colours were merged.
    out.colors_found = static_cast<int>(index_of.size());
}

// Shifting makes the result independent of the host's byte order: 0x01020304 is stored as 04 03 02
// 01.
static void put_le32(std::vector<uint8_t>& bytes, uint32_t v) {
    for (int i = 0; i < 4; i++) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

static void put_le16(std::vector<uint8_t>& bytes, uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
}

// The layout is four little-endian 32-bit words, the palette as red, green, blue triples, then one
// index byte per pixel, top row first and without row padding.
std::vector<uint8_t> encode_indexed_image(const IndexedImageFile& image) {
    std::vector<uint8_t> bytes;
    bytes.reserve(INDEXED_HEADER_BYTES + INDEXED_PALETTE_BYTES + image.indices.size());
    put_le32(bytes, static_cast<uint32_t>(image.reserved0));
    put_le32(bytes, static_cast<uint32_t>(image.reserved1));
    put_le32(bytes, static_cast<uint32_t>(image.width));
    put_le32(bytes, static_cast<uint32_t>(image.height));
    bytes.insert(bytes.end(), image.palette, image.palette + INDEXED_PALETTE_BYTES);
    bytes.insert(bytes.end(), image.indices.begin(), image.indices.end());
    return bytes;
}

static bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = where(path, 0) + "cannot create file";
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered data and can fail even when fwrite succeeded, so its result counts.
    // fclose stands first in the expression so that the file is closed after a short write as
    // well.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) error = where(path, 0) + "cannot write file";
    return ok;
}

bool write_indexed_image(const std::string& path, const IndexedImageFile& image, std::string& error) {
    return write_bytes(path, encode_indexed_image(image), error);
}

bool write_preview_png(const std::string& path, const IndexedImageFile& image, const PreviewOptions& options,
                       std::string& error) {
    // Scales outside 1 to 16 are pulled to the nearest limit: 0 becomes 1 and 40 becomes 16.
    int s = options.scale < 1 ? 1 : (options.scale > 16 ? 16 : options.scale);
    int pw = image.width * s, ph = image.height * s;
    std::vector<uint8_t> rgb(static_cast<size_t>(pw) * ph * 3);
    // The top left pixel decides which index is treated as see-through. For an image from
    // number_colors that is index 0.
    uint8_t key = image.indices.empty() ? 0 : image.indices[0];
    for (int y = 0; y < ph; y++)
        for (int x = 0; x < pw; x++) {
            // Each image pixel becomes a block of s by s: at scale 4, preview column 9 shows image
            // column 2. The checkerboard below uses these image coordinates, so its squares grow
            // with the scale.
            int ix = x / s, iy = y / s;
            uint8_t i = image.indices[static_cast<size_t>(iy) * image.width + ix];
            uint8_t* p = &rgb[(static_cast<size_t>(y) * pw + x) * 3];
            // Grid lines are one preview pixel thick: cells 16 wide at scale 4 give a line at
            // every 64th column, starting at 0. They are drawn only over see-through pixels, so
            // they never cover the artwork, and not at all when color_key is off.
            bool grid = (options.grid_w > 0 && x % (options.grid_w * s) == 0) ||
                        (options.grid_h > 0 && y % (options.grid_h * s) == 0);
            if (options.color_key && i == key) {
                // The game shows nothing here: a quiet checkerboard of 4-pixel squares.
                uint8_t v = ((ix / 4 + iy / 4) % 2) ? 0x5a : 0x6e;
                p[0] = v;
                p[1] = v;
                p[2] = static_cast<uint8_t>(v + 10);
                if (grid) {
                    p[0] = 0x30;
                    p[1] = 0xc0;
                    p[2] = 0xc0;
                }
            } else {
                std::memcpy(p, &image.palette[i * 3], 3);
            }
        }
    png_image out;
    std::memset(&out, 0, sizeof out);
    out.version = PNG_IMAGE_VERSION;
    out.width = static_cast<png_uint_32>(pw);
    out.height = static_cast<png_uint_32>(ph);
    out.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&out, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        error = where(path, 0) + "cannot write PNG: " + out.message;
        return false;
    }
    return true;
}

std::vector<uint8_t> encode_bmp24(const IndexedImageFile& image) {
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored as
    // 16, while 4 pixels take 12 and need no padding.
    int row_bytes = (image.width * 3 + 3) / 4 * 4;
    uint32_t data_bytes = static_cast<uint32_t>(row_bytes) * image.height;
    std::vector<uint8_t> bytes;
    // BITMAPFILEHEADER (14 bytes) and BITMAPINFOHEADER (40 bytes).
    bytes.push_back('B');
    bytes.push_back('M');
    // Whole file size, headers included: a 5 by 2 picture has 32 data bytes and makes a file of
    // 86.
    put_le32(bytes, 54 + data_bytes);
    put_le32(bytes, 0);
    // Offset of the pixel data, which follows the two headers directly because a 24-bit BMP needs
    // no colour table.
    put_le32(bytes, 54);
    put_le32(bytes, 40);
    put_le32(bytes, static_cast<uint32_t>(image.width));
    put_le32(bytes, static_cast<uint32_t>(image.height));  // positive: rows bottom-up
    put_le16(bytes, 1);
    put_le16(bytes, 24);
    put_le32(bytes, 0);  // BI_RGB
    put_le32(bytes, data_bytes);
    put_le32(bytes, 2835);  // 72 dpi in pixels per metre
    put_le32(bytes, 2835);
    put_le32(bytes, 0);
    put_le32(bytes, 0);
    // Starts with the last image row to match the positive height written above; running from the
    // top would show the picture upside down.
    for (int y = image.height - 1; y >= 0; y--) {
        for (int x = 0; x < image.width; x++) {
            const uint8_t* c = &image.palette[image.indices[static_cast<size_t>(y) * image.width + x] * 3];
            // BMP stores blue first, while the palette holds red first.
            bytes.push_back(c[2]);
            bytes.push_back(c[1]);
            bytes.push_back(c[0]);
        }
        for (int pad = image.width * 3; pad < row_bytes; pad++) bytes.push_back(0);
    }
    return bytes;
}

bool write_bmp24(const std::string& path, const IndexedImageFile& image, std::string& error) {
    return write_bytes(path, encode_bmp24(image), error);
}
