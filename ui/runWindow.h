// What the album run needs of the main window, and nothing more: the window implements it,
// tests implement it with a fake. Every call is made on the user-interface thread.
#pragma once

#include <string>

class RunWindow {
public:
    // Page 4's output box and spin edits, read at the moment they are used.
    virtual std::string OutputFolderText() const = 0;
    virtual int MaxThumbWidth() const = 0;
    virtual int MaxFullWidth() const = 0;
    virtual int ThumbQuality() const = 0;
    virtual int FullQuality() const = 0;
    // Entries of the picture list: one per project picture, in project order.
    virtual int PictureListCount() const = 0;

    // The log on page 5.
    virtual void ClearLog() = 0;
    virtual void AppendLog(const std::string &line) = 0;

    // The progress bar on page 4.
    virtual void SetProgress(int position, int maximum) = 0;
    virtual void StepProgress() = 0;
    virtual int ProgressPosition() const = 0;
    virtual int ProgressMaximum() const = 0;

    virtual void SetProgressCaption(const std::string &caption) = 0;
    virtual void SetGoCaption(const std::string &caption) = 0;
    virtual void SetBusyAnimation(bool on) = 0;

    // Every control of page 4 except the Go button and the progress label.
    virtual void EnableOutputPage(bool enable) = 0;
    // The menu entries New and Load.
    virtual void EnableProjectMenus(bool enable) = 0;

    virtual void ShowInformation(const std::string &text) = 0;
    virtual bool AskYesNo(const std::string &text) = 0;
    // Lets the window repaint; never runs another worker's termination handler.
    virtual void ProcessMessages() = 0;
    // The desktop's double-click interval, in milliseconds.
    virtual int DoubleClickInterval() const = 0;

    virtual void ShowNextPage() = 0;
    // Opens a file with the desktop's default handler; the result is not examined.
    virtual void OpenWithDefaultHandler(const std::string &path) = 0;
    // The folder of the program's own executable, with its trailing "/".
    virtual std::string ProgramFolder() const = 0;

protected:
    ~RunWindow() = default;
};
