// Stage files. The binary form is the StageData record's bytes. The text form
// is the same values as decimal numbers separated by commas and line ends,
// read line by line by a small tokenizer feeding a state machine
// (theme, width, height, tiles, entry count, six numbers per entry).
// Whatever a file holds, the record that leaves load_stage is safe to index:
// width * height within the tile array, entry_count within the entries.
#include "data/stage_file.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "platform/data_file.h"

static_assert(sizeof(StageEntry) == 8, "StageEntry is 8 bytes in the file");
static_assert(offsetof(StageData, tiles) == 12, "tiles at offset 12");
static_assert(offsetof(StageData, entry_count) == 16396, "entry_count at offset 16396");
static_assert(offsetof(StageData, entries) == 16400, "entries at offset 16400");
static_assert(sizeof(StageData) == STAGE_FILE_SIZE, "StageData is the file's 18448 bytes");

StageData current_stage;

enum TextState { TEXT_THEME, TEXT_WIDTH, TEXT_HEIGHT, TEXT_TILES, TEXT_COUNT, TEXT_ENTRIES, TEXT_DONE };

struct TextReader {
    StageData* record;
    TextState state;
    int tile;
    int entry;
    int field;
};

// Decimal conversion of chars [begin, end): leading blanks, optional sign,
// digits up to the first other character; no digits give 0. Digits beyond the
// int range wrap in 32 bits instead of overflowing.
static int32_t parse_value(const char* begin, const char* end) {
    const char* p = begin;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')) p++;
    int negative = 0;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        p++;
    }
    uint32_t v = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        v = v * 10u + (uint32_t)(*p - '0');
        p++;
    }
    if (negative) v = 0u - v;
    return (int32_t)v;
}

static void text_number(TextReader* r, int32_t v) {
    StageData* s = r->record;
    switch (r->state) {
    case TEXT_THEME:
        s->theme = v;
        r->state = TEXT_WIDTH;
        break;
    case TEXT_WIDTH:
        s->width = v;
        r->state = TEXT_HEIGHT;
        break;
    case TEXT_HEIGHT:
        s->height = v;
        r->state = TEXT_TILES;
        break;
    case TEXT_TILES:
        // Tiles beyond the array's capacity are counted but not stored.
        if (r->tile < MAX_STAGE_TILES) s->tiles[r->tile] = (uint16_t)v;
        r->tile += 1;
        if ((long long)r->tile >= (long long)s->width * s->height) r->state = TEXT_COUNT;
        break;
    case TEXT_COUNT:
        s->entry_count = v;
        r->state = TEXT_ENTRIES;
        break;
    case TEXT_ENTRIES:
        if (r->entry < MAX_STAGE_ENTRIES) {
            StageEntry* e = &s->entries[r->entry];
            int16_t low = (int16_t)(uint16_t)v;
            if (r->field == 0)
                e->reserved = low;
            else if (r->field == 1)
                e->type = low;
            else if (r->field == 2)
                e->x = low;
            else if (r->field == 3)
                e->y = low;
        }
        r->field += 1;
        if (r->field == 6) {
            r->field = 0;
            r->entry += 1;
        }
        if (r->entry >= s->entry_count || r->entry >= MAX_STAGE_ENTRIES) r->state = TEXT_DONE;
        break;
    case TEXT_DONE: break;
    }
}

// One line as read into the 1024-byte buffer (a longer line arrives in
// pieces, each tokenized on its own).
static void text_line(TextReader* r, const char* line, int length) {
    int mark = -1;
    int line_started = 0, value_started = 0;
    for (int i = 0; i < length; i++) {
        char c = line[i];
        if (!line_started) {
            if (c == '\n') {
                mark = i;
                continue;
            }
            line_started = 1;
        }
        if (!value_started) {
            if (c == '\t' || c == ' ') {
                mark = i;
                continue;
            }
            value_started = 1;
        }
        if (c == ',' || c == '\n') {
            text_number(r, parse_value(line + mark + 1, line + i));
            mark = i;
            value_started = 0;
        }
    }
}

static void load_text(StageData* record, FILE* f) {
    TextReader r = {record, TEXT_THEME, 0, 0, 0};
    char line[1024];
    while (fgets(line, sizeof line, f)) {
        int length = (int)strlen(line);
        if (length >= 2 && line[length - 2] == '\r' && line[length - 1] == '\n') {
            line[length - 2] = '\n';
            length -= 1;
        }
        text_line(&r, line, length);
    }
}

void sanitize_stage(StageData* record) {
    long long tiles = (long long)record->width * record->height;
    if (record->width <= 0 || record->height <= 0 || tiles > MAX_STAGE_TILES) {
        record->width = 0;
        record->height = 0;
    }
    if (record->entry_count < 0) record->entry_count = 0;
    if (record->entry_count > MAX_STAGE_ENTRIES) record->entry_count = MAX_STAGE_ENTRIES;
}

int load_stage(StageData* record, const char* path, int text_mode) {
    FILE* f = open_data_file(path);
    if (!f) return -1;
    if (text_mode == 0) {
        size_t got = fread(record, 1, sizeof *record, f);
        (void)got;  // a short file fills only the leading part of the record
    } else {
        load_text(record, f);
    }
    fclose(f);
    sanitize_stage(record);
    return 0;
}

int save_stage(const StageData* record, const char* path, int text_mode) {
    if (text_mode != 0) return -1;
    FILE* f = fopen(path, "wb");
    if (!f) return -1;
    size_t put = fwrite(record, 1, sizeof *record, f);
    int closed = fclose(f);
    return (put == sizeof *record && closed == 0) ? 0 : -1;
}
