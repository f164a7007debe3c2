// A byte string read as the loader reads a picture file.
#pragma once

#include "engine/picture_headers.h"

#include <cstring>
#include <string>

class BytesReader final : public picture_headers::Reader {
public:
    explicit BytesReader(const std::string &bytes) : bytes(bytes) {}
    bool ReadAt(std::uint64_t offset, void *buffer, std::size_t size) override
    {
        if (offset > bytes.size() || bytes.size() - offset < size)
            return false;
        std::memcpy(buffer, bytes.data() + offset, size);
        return true;
    }

private:
    const std::string &bytes;
};
