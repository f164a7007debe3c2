// The main window's private state: the open project and the state of the album run.
// Used on the user-interface thread only; holds no widgets, so the run can be tested alone.
#pragma once

#include "engine/project_data.h"
#include "kelp/code/critical_section.h"

#include <cstdint>
#include <set>
#include <string>

struct TfrmMainImpl {
    ProjectData project;
    std::int32_t nextIndex = -1;     // next picture a run considers
    bool folderChanged = true;       // rescan the picture folder when page 2 is entered
    bool overwrite = false;          // existing output files may be replaced
    bool outputEdited = false;       // the user edited the output folder box
    bool running = false;            // a run is going
    bool stopRequested = false;      // Stop was pressed: start no further picture
    std::set<std::string> usedNames; // output names given out in this run (exact comparison)
    std::string indexName = "index.html";
    kelp::critical_section indexLock;  // held while the next index is taken
    kelp::critical_section outputLock; // held while one finished picture is handled
};
