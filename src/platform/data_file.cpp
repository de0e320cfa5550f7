// Data files: a non-blocking open (a FIFO without a writer would otherwise
// wait for one, with every signal restarting the wait), then a check of what
// was opened. A regular file never blocks its reads, so the stream is used as
// it is.
#include "platform/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <SDL.h>

FILE* open_data_file(const char* path) {
    if (!path) return 0;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return 0;
    }
    FILE* f = fdopen(fd, "rb");
    if (!f) close(fd);
    return f;
}

SDL_RWops* open_data_stream(const char* path) {
#ifdef __EMSCRIPTEN__
    return SDL_RWFromFile(path, "rb");
#else
    FILE* f = open_data_file(path);
    if (!f) return 0;
    SDL_RWops* rw = SDL_RWFromFP(f, 1);
    if (!rw) fclose(f);
    return rw;
#endif
}
