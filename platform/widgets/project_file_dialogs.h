// The open and save dialogs of project files ("*.gproj").
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

class ProjectFileDialogs {
public:
    // The dialogs themselves, owned by the parent (by the caller when it is null): the open
    // dialog takes only an existing file; the save dialog adds "gproj" to a name without an
    // extension and asks before an existing file is replaced.
    static QFileDialog *CreateOpenDialog(QWidget *parent);
    static QFileDialog *CreateSaveDialog(QWidget *parent);

    // Runs the dialog modally; the chosen file, or an empty text when it was cancelled.
    static QString Execute(QFileDialog &dialog);
};
