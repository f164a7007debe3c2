// The product's name and version, fixed by the build (shown in the About box).
#pragma once

#include <QString>

class VersionInfo {
public:
    static QString ProductName();    // "Galvizer"
    static QString ProductVersion(); // "1.0"
};
