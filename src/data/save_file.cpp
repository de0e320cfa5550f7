// The save file "save": the SaveData record's 108 bytes. A file without the
// magic is foreign and gives the defaults. Writing goes through "save.tmp" in
// the same directory, renamed over the old file only once every byte is out,
// so a crash or a full disk never costs the previous save.
#include "data/save_file.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static_assert(sizeof(SaveData) == 108, "SaveData is the file's 108 bytes");
static_assert(offsetof(SaveData, best_score) == 32, "best_score at offset 32");
static_assert(offsetof(SaveData, treasure) == 68, "treasure at offset 68");
static_assert(offsetof(SaveData, full_clear) == 104, "full_clear at offset 104");

const char SAVE_MAGIC[16] = {'K', 'E', 'S', 'T', 'A', 'V', 'I', 'M', 'S', 'A', 'V', 'E', 'D', 'A', 'T', 'A'};

SaveData save_data;

void reset_save()
{
    memset(&save_data, 0, sizeof save_data);
    memcpy(save_data.magic, SAVE_MAGIC, sizeof save_data.magic);
}

void read_save_from(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (f) {
        // A short file with the magic keeps the rest of the record as it was.
        size_t got = fread(&save_data, 1, sizeof save_data, f);
        (void)got;
        fclose(f);
        if (memcmp(save_data.magic, SAVE_MAGIC, sizeof save_data.magic) == 0) {
            // Readers index tables with the flag; any non-zero value already
            // meant "swapped" to the key bindings, so it is stored as 1.
            if (save_data.key_swap != 0)
                save_data.key_swap = 1;
            return;
        }
    }
    reset_save();
}

void read_save()
{
    read_save_from("save");
}

int write_save_to(const char* path)
{
    char temp[4096];
    int n = snprintf(temp, sizeof temp, "%s.tmp", path);
    if (n < 0 || n >= (int)sizeof temp)
        return -1;
    FILE* f = fopen(temp, "wb");
    if (!f)
        return -1;
    size_t put = fwrite(&save_data, 1, sizeof save_data, f);
    int flushed = fflush(f);
    int synced = fsync(fileno(f));
    int closed = fclose(f);
    if (put != sizeof save_data || flushed != 0 || synced != 0 || closed != 0 || rename(temp, path) != 0) {
        remove(temp);
        return -1;
    }
    return 0;
}

int write_save()
{
    return write_save_to("save");
}
