// Tests of tools/imgconv: the colour numbering rule, the paletted file layout, the BMP writer,
// palette lookups and the FILE:LINE reports for bad sources (also through the command line).
#include "image_convert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>

// Reads four bytes with the least significant first, so 78, 0, 0, 0 gives 78. The top byte is
// widened to unsigned before its shift, because a value of 0x80 or more moved up 24 bits does not
// fit in an int. The index is not checked: at + 3 must lie inside b, which is why the callers
// assert the size first.
static uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A failed parse is recorded with EXPECT, since gtest's ASSERT macros cannot be used in a function
// that returns a value. The test then goes on with whatever the parser left in the picture, so
// look at this failure before any later ones.
static SourcePicture parse_ok(const std::string& text, const PaletteFile& palette = PaletteFile()) {
    SourcePicture picture;
    std::string error;
    EXPECT_TRUE(parse_xpm_text(text, "t.xpm", palette, picture, error)) << error;
    return picture;
}

// Three colours on 3 x 2 pixels. The table lists them as b, '.', a, while the rows use them first
// as '.', a, b, so numbering by table order would give other indices than numbering by first use.
// The layout, BMP and preview tests all depend on these exact pixels.
static const char* SMALL_XPM =
    "/* XPM */\n"
    "static char *t[] = {\n"
    "\"3 2 3 1\",\n"
    "\"b c #102030\",\n"
    "\". c None\",\n"
    "\"a c #ff0000\",\n"
    "\"..a\",\n"
    "\"bab\"\n"
    "};\n";

TEST(ImgconvNumbering, FirstOccurrenceOrderBlackTailAndLayout) {
    SourcePicture picture = parse_ok(SMALL_XPM);
    IndexedImageFile image;
    number_colors(picture, image);
    std::vector<uint8_t> bytes = encode_indexed_image(image);

    // A 16-byte header, 256 palette entries of 3 bytes and one byte for each of the 3 x 2 pixels
    // make 790. The assert stops the test here on a short result, before the fixed offsets below
    // index past its end.
    ASSERT_EQ(bytes.size(), 16u + 768u + 6u);
    EXPECT_EQ(le32(bytes, 0), 0u);   // reserved
    EXPECT_EQ(le32(bytes, 4), 0u);   // reserved
    EXPECT_EQ(le32(bytes, 8), 3u);   // width
    EXPECT_EQ(le32(bytes, 12), 2u);  // height
    // Colours by first occurrence in reading order: None (top-left), red, then the dark blue,
    // although the colour table lists them in another order.
    const uint8_t expected_palette[9] = {0xff, 0x00, 0xff, 0xff, 0x00, 0x00, 0x10, 0x20, 0x30};
    for (int i = 0; i < 9; i++) EXPECT_EQ(bytes[16 + i], expected_palette[i]) << "palette byte " << i;
    for (int i = 9; i < 768; i++) ASSERT_EQ(bytes[16 + i], 0) << "palette tail byte " << i << " is not black";
    // With '.' = 0, a = 1 and b = 2, the row "..a" becomes 0, 0, 1 and "bab" becomes 2, 1, 2.
    const uint8_t expected_pixels[6] = {0, 0, 1, 2, 1, 2};
    // Pixels start at 784, which is the 16-byte header plus the 768-byte palette.
    for (int i = 0; i < 6; i++) EXPECT_EQ(bytes[784 + i], expected_pixels[i]) << "pixel " << i;
    EXPECT_EQ(image.colors_found, 3);
}

// The two keys differ only in the case of their hex digits. Numbering goes by RGB value and not by
// key, so both pixels share index 0 and one colour is counted.
TEST(ImgconvNumbering, SameRgbUnderTwoKeysIsOneColour) {
    SourcePicture picture = parse_ok("\"2 1 2 1\",\"x c #abcdef\",\"y c #ABCDEF\",\"xy\"");
    IndexedImageFile image;
    number_colors(picture, image);
    EXPECT_EQ(image.indices[0], 0);
    EXPECT_EQ(image.indices[1], 0);
    EXPECT_EQ(image.colors_found, 1);
}

TEST(ImgconvNumbering, ColoursPast256OverwriteEntry255) {
    // 258 distinct colours in a row, then the first and the 256th again.
    SourcePicture picture;
    picture.width = 260;
    picture.height = 1;
    // Red carries the low eight bits of i and green the rest, which keeps all 258 values distinct:
    // 255 gives 0xff0007, 256 gives 0x000107 and 257 gives 0x010107.
    for (int i = 0; i < 258; i++) picture.pixels.push_back(0x010000u * (i & 0xff) + 0x000100u * (i >> 8) + 7);
    picture.pixels.push_back(picture.pixels[0]);
    picture.pixels.push_back(picture.pixels[255]);
    IndexedImageFile image;
    number_colors(picture, image);

    for (int i = 0; i < 255; i++) ASSERT_EQ(image.indices[i], i);
    EXPECT_EQ(image.indices[255], 255);
    EXPECT_EQ(image.indices[256], 255);  // the 257th colour takes index 255
    EXPECT_EQ(image.indices[257], 255);  // and so does the 258th
    EXPECT_EQ(image.indices[258], 0);
    EXPECT_EQ(image.indices[259], 255);  // the 256th colour keeps its index, now showing the last colour
    // Entry 255 starts at palette byte 255 * 3 = 765. Colours 255, 256 and 257 all land there and
    // the last one written stays, so the bytes must be those of 0x010107.
    RgbColor last = picture.pixels[257];
    EXPECT_EQ(image.palette[765], static_cast<uint8_t>(last >> 16));
    EXPECT_EQ(image.palette[766], static_cast<uint8_t>(last >> 8));
    EXPECT_EQ(image.palette[767], static_cast<uint8_t>(last));
    // The count goes on past the table's 256 entries, which lets a caller see that colours were
    // lost.
    EXPECT_EQ(image.colors_found, 258);
}

TEST(ImgconvPalette, SymbolicNamesAndColourNamesComeFromThePalette) {
    const char* path = "imgconv_test_palette.txt";
    {
        std::ofstream out(path);
        out << "# family colours\n"
               "transparent #00ff00\n"
               "fur3  #d96f34   # ginger\n";
    }
    PaletteFile palette;
    std::string error;
    ASSERT_TRUE(read_palette_file(path, palette, error)) << error;
    // The keys cover three ways into the palette: a has a symbolic name beside a written colour, b
    // uses a palette name as its colour value, and '.' is None.
    SourcePicture picture = parse_ok("\"3 1 3 1\",\"a s fur3 c #000000\",\"b c fur3\",\". c None\",\"ab.\"", palette);
    EXPECT_EQ(picture.pixels[0], 0xd96f34u);  // the palette overrides the written value
    EXPECT_EQ(picture.pixels[1], 0xd96f34u);
    EXPECT_EQ(picture.pixels[2], 0x00ff00u);  // None is the palette's transparent colour
    std::remove(path);
}

TEST(ImgconvPalette, BadPaletteLinesAreReportedWithTheirLine) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a #112233\nb 112233\n", "imgconv_bad_palette.txt:2: bad colour value"},
        {"a #112233\n\na #445566\n", "imgconv_bad_palette.txt:3: colour 'a' defined twice"},
        {"lonely\n", "imgconv_bad_palette.txt:1: colour 'lonely' has no value"},
    };
    for (const Case& c : cases) {
        {
            // Opening the stream truncates the file, so each case replaces the text of the one
            // before.
            std::ofstream out("imgconv_bad_palette.txt");
            out << c.text;
        }
        PaletteFile palette;
        std::string error;
        EXPECT_FALSE(read_palette_file("imgconv_bad_palette.txt", palette, error));
        // rfind with position 0 can only match at the start, which makes this a prefix test; the
        // message may carry more text after the expected part.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }
    std::remove("imgconv_bad_palette.txt");
}

TEST(ImgconvXpm, BadSourcesNameFileAndLine) {
    struct Case {
        const char* text;
        const char* expected;  // start of the message
    } cases[] = {
        {"\"2 2 1 1\",\n\". c None\",\n\"..\",\n\".x\"\n", "t.xpm:4: pixel key 'x' at column 1"},
        {"\"2 2 1 1\",\n\". c None\",\n\"..\",\n\"...\"\n", "t.xpm:4: pixel row 1 has 3 characters"},
        {"\"2 3 1 1\",\n\". c None\",\n\"..\",\n\"..\"\n", "t.xpm:4: expected 3 pixel rows, found 2"},
        {"\"2 1 1 1\",\n\". c nosuchname\",\n\"..\"\n", "t.xpm:2: unknown colour 'nosuchname'"},
        {"\"2 1 1 1\",\n\". s fur9\",\n\"..\"\n", "t.xpm:2: symbolic colour 'fur9' is not in the palette"},
        {"\"2 1 2 1\",\n\". c None\",\n\". c #000000\",\n\"..\"\n", "t.xpm:3: pixel key '.' defined twice"},
        {"/* XPM */\n\"2 x 1 1\",\n", "t.xpm:2: values string"},
        {"\"0 1 1 1\",\n", "t.xpm:1: picture size"},
        {"\"2 1 1 1\",\n\". c #12345\",\n\"..\"\n", "t.xpm:2: bad colour value"},
        {"\"1 1 1 1\",\n\". c None\",\n\".\n", "t.xpm:3: string is not closed"},
        {"\"1 1 1 1\",\n\". c None\",\n\".\",\n\".\"\n", "t.xpm:4: more pixel rows"},
    };
    for (const Case& c : cases) {
        SourcePicture picture;
        std::string error;
        EXPECT_FALSE(parse_xpm_text(c.text, "t.xpm", PaletteFile(), picture, error)) << c.text;
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error;
    }
}

// With two characters per pixel, "abaa" splits into "ab" and "aa", so the second colour of the
// table comes first. The extension strings after the last row must not be taken for surplus pixel
// rows, which are an error elsewhere.
TEST(ImgconvXpm, TwoCharacterKeysAndExtensions) {
    SourcePicture picture =
        parse_ok("\"2 1 2 2\",\"aa c #010203\",\"ab c #040506\",\"abaa\",\"XPMEXT ext\",\"XPMENDEXT\"");
    ASSERT_EQ(picture.pixels.size(), 2u);
    EXPECT_EQ(picture.pixels[0], 0x040506u);
    EXPECT_EQ(picture.pixels[1], 0x010203u);
}

TEST(ImgconvBmp, TwentyFourBitBottomUpWithPaddedRows) {
    SourcePicture picture = parse_ok(SMALL_XPM);
    IndexedImageFile image;
    number_colors(picture, image);
    std::vector<uint8_t> b = encode_bmp24(image);
    // 3 pixels * 3 bytes = 9, padded to 12 per row.
    ASSERT_EQ(b.size(), 54u + 24u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(le32(b, 2), 78u);
    EXPECT_EQ(le32(b, 10), 54u);
    EXPECT_EQ(le32(b, 18), 3u);
    EXPECT_EQ(le32(b, 22), 2u);
    EXPECT_EQ(b[28], 24);
    // First stored row is the bottom row "bab": blue-ish, red, blue-ish, in B, G, R order.
    const uint8_t bottom[9] = {0x30, 0x20, 0x10, 0x00, 0x00, 0xff, 0x30, 0x20, 0x10};
    for (int i = 0; i < 9; i++) EXPECT_EQ(b[54 + i], bottom[i]) << i;
    // The OR is zero only if all three padding bytes are zero.
    EXPECT_EQ(b[54 + 9] | b[54 + 10] | b[54 + 11], 0);
    // The top row is stored second, at 54 + 12, and its third pixel starts 6 bytes into it.
    EXPECT_EQ(b[54 + 12 + 6], 0x00);  // top row's red pixel: B
    EXPECT_EQ(b[54 + 12 + 8], 0xff);  //                        R
}

TEST(ImgconvCommandLine, BadSourceExitsOneWithFileAndLine) {
    {
        std::ofstream out("imgconv_cli_bad.xpm");
        // The bad key sits in the fifth line of this text, because the comment and the declaration
        // count as lines too.
        out << "/* XPM */\nstatic char *x[] = {\n\"2 1 1 1\",\n\". c None\",\n\".?\"\n};\n";
    }
    std::string command = std::string(IMGCONV_EXE) + " -o imgconv_cli_out imgconv_cli_bad.xpm 2> imgconv_cli_err.txt";
    int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code, so the status must show a normal exit
    // before WEXITSTATUS means anything.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream err("imgconv_cli_err.txt");
    std::string line;
    std::getline(err, line);
    EXPECT_EQ(line.rfind("imgconv_cli_bad.xpm:5: pixel key '?'", 0), 0u) << line;
    std::remove("imgconv_cli_bad.xpm");
    std::remove("imgconv_cli_err.txt");
    std::remove("imgconv_cli_out");
}

TEST(ImgconvCommandLine, ConvertsAndWritesPreview) {
    {
        std::ofstream out("imgconv_cli_ok.xpm");
        out << SMALL_XPM;
    }
    std::string command = std::string(IMGCONV_EXE) +
                          " -o imgconv_cli_ok.img --preview imgconv_cli_ok.png --scale 4 --expect 3x2"
                          " imgconv_cli_ok.xpm";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in("imgconv_cli_ok.img", std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.size(), 790u);
    SourcePicture preview;
    std::string error;
    ASSERT_TRUE(read_png_picture("imgconv_cli_ok.png", PaletteFile(), preview, error)) << error;
    // Scale 4 turns 3 x 2 into 12 x 8. The red pixel in column 2 of the top row then begins at x =
    // 8 of the first preview row.
    EXPECT_EQ(preview.width, 12);
    EXPECT_EQ(preview.height, 8);
    EXPECT_EQ(preview.pixels[2 * 4], 0xff0000u);  // the red pixel, enlarged 4 times
    // The picture is 3 x 2, so expecting 4x4 must make the tool exit with 1.
    command = std::string(IMGCONV_EXE) + " -o x --expect 4x4 imgconv_cli_ok.xpm 2> /dev/null";
    int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::remove("imgconv_cli_ok.xpm");
    std::remove("imgconv_cli_ok.img");
    std::remove("imgconv_cli_ok.png");
}
