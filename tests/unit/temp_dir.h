// A temporary directory for one test, removed with its files afterwards.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string>

struct TempDir {
    std::string path;
    TempDir()
    {
        char pattern[] = "/tmp/kv_unit_XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        path = made ? made : "/tmp";
    }
    ~TempDir()
    {
        std::string command = "rm -rf '" + path + "'";
        if (path != "/tmp" && system(command.c_str()) != 0)
            ADD_FAILURE() << "could not remove " << path;
    }
    std::string file(const char* name) const { return path + "/" + name; }
    // Writes bytes to a file in the directory and returns its path.
    std::string write(const char* name, const std::string& bytes) const
    {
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
inline long file_size(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return -1;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fclose(f);
    return n;
}
