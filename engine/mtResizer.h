// The worker thread of a run: makes one picture's thumbnail and, when the picture is larger
// than the full-size box, a rescaled copy, and logs a line when it cannot. That a picture was
// processed is logged by the run, once its files are written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/resizer_record.h"
#include "platform/core/thread.h"

// Where the workers' log lines go (the run's log). Set and called on the UI thread only;
// with none set the lines are dropped.
using ResizerLogSink = std::function<void(const std::string &line)>;
void SetResizerLog(ResizerLogSink sink);

// Created suspended, freeing itself when done, at a priority below normal; the creator sets the
// termination handler and calls Start. It touches only its record until it ends; the record
// stays the creator's (the worker never frees it). Its log line is a synchronised call, so the
// worker waits for the UI thread to take it.
class TResizer : public TThread {
public:
    // A null record throws the integer -1.
    TResizer(ResizerRecord *record, std::uint32_t fullMax, std::uint32_t thumbMax);
    ~TResizer() override;

    ResizerRecord *GetRecord() const { return record; }

protected:
    void Execute() override;

private:
    void ReportError();

    std::uint32_t fullMax;
    std::uint32_t thumbMax;
    ResizerRecord *record;
};
