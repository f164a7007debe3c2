// What the file fuzzers share: a scratch folder for the run and a loud way to fail.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// One folder for every run, removed at exit. The template is a mkdtemp one ("/tmp/x_XXXXXX").
struct ScratchFolder {
    explicit ScratchFolder(std::string name)
    {
        if (!mkdtemp(name.data()))
            std::abort();
        path = name;
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::string path;
};

// Aborts so that libFuzzer keeps the input; what names the fuzzer in the message.
[[noreturn]] inline void FailFuzz(const char *what, const char *why)
{
    std::fprintf(stderr, "%s: %s\n", what, why);
    std::abort();
}
