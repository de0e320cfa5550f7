// fault-bytes: writes N pseudo-random bytes from SEED to standard output (the
// same bytes for the same seed), for the fault-injection scripts.
// Usage: fault-bytes SEED N
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fault-bytes SEED N\n");
        return 2;
    }
    uint32_t x = (uint32_t)std::strtoul(argv[1], nullptr, 10) * 2654435761u + 1u;
    long n = std::strtol(argv[2], nullptr, 10);
    for (long i = 0; i < n; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        std::putchar((int)(x & 0xff));
    }
    return 0;
}
