// Shared helpers of the XML library's tests: fixture and file bytes, an event recorder.
#pragma once

#include "kelp/code/element_handler_base.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace kelp_test {

inline std::string fixturePath(const std::string &name)
{
    return std::string(GALVIZER_TEST_DATA) + "/" + name;
}

inline std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string describe(const kelp::AttributeList &attributes)
{
    std::string text;
    for (const auto &attribute : attributes)
        text += " " + attribute.first + "=" + attribute.second;
    return text;
}

// Writes every event as one line: "start a x=1", "end a", "text ...", "pi xml version=1.0", "cdata ...".
class EventRecorder : public kelp::ElementHandlerBase {
public:
    void StartElement(const std::string &name, const kelp::AttributeList &attributes) override
    {
        events.push_back("start " + name + describe(attributes));
    }
    void EndElement(const std::string &name) override { events.push_back("end " + name); }
    void Text(const std::string &text) override { events.push_back("text " + text); }
    void ProcessingInstruction(const std::string &target, const kelp::AttributeList &attributes) override
    {
        events.push_back("pi " + target + describe(attributes));
    }
    void CData(const std::string &text) override { events.push_back("cdata " + text); }

    std::vector<std::string> events;
};

} // namespace kelp_test
