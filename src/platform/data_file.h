// Opening the game's data files (images, sounds, stages, the icon). They are
// opened as the save is: without blocking, and only a regular file is read,
// so a FIFO, a device or a directory put in data/ counts as a missing file
// instead of stalling the game for good.
#pragma once
#include <stdio.h>

// The file at `path` for reading in binary, or 0 when it does not open or is
// not a regular file. The caller closes it with fclose.
FILE* open_data_file(const char* path);

struct SDL_RWops;

// The same as an SDL stream that closes the file with itself, or 0. The
// browser's SDL reads its own file system, which holds no FIFOs, by name.
SDL_RWops* open_data_stream(const char* path);
