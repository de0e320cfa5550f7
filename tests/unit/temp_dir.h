// Files and directories of the tests that touch the disk (the unit tests and
// the fault tests): a temporary directory removed with its files afterwards,
// and reading a file or a directory's names back.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// Makes a fresh directory $TMPDIR/PREFIX-XXXXXX (/tmp without TMPDIR), mode
// 0700, and returns its path; the caller removes it.
inline std::string make_temp_dir(const char* prefix) {
    const char* base = getenv("TMPDIR");
    std::string t = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back(0);
    EXPECT_NE(mkdtemp(buf.data()), nullptr) << t;
    return buf.data();
}

// The bytes of a file; none if it cannot be opened.
inline std::vector<uint8_t> file_bytes(const std::string& path) {
    std::vector<uint8_t> out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    fclose(f);
    return out;
}

// The names in a directory but . and .., sorted and joined by spaces.
inline std::string names_in(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/kv_unit_XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        path = made ? made : "/tmp";
    }
    ~TempDir() {
        std::error_code ec;
        if (path != "/tmp" && std::filesystem::remove_all(path, ec) == static_cast<std::uintmax_t>(-1))
            ADD_FAILURE() << "could not remove " << path << ": " << ec.message();
    }
    std::string file(const char* name) const { return path + "/" + name; }
    // Writes bytes to a file in the directory and returns its path.
    std::string write(const char* name, const std::string& bytes) const {
        std::string p = file(name);
        FILE* f = fopen(p.c_str(), "wb");
        EXPECT_NE(f, nullptr) << p;
        if (f) {
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        return p;
    }
};

// Size of a file in bytes, -1 if it does not exist.
inline long file_size(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return -1;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fclose(f);
    return n;
}
