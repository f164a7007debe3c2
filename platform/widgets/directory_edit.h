// Folder box: a line edit holding a folder path, with a browse button inside it that opens the
// folder chooser; the chosen folder becomes the text. The button takes no focus, so the edit's
// own focus-out is its exit.
#pragma once

#include <QLineEdit>

class QAction;

class TDirectoryEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TDirectoryEdit(QWidget *parent = nullptr);

    QAction *BrowseAction() const;
    // The folder the text names: a leading "~/" (or a lone "~") stands for the home folder, and
    // a relative name is taken under it. Empty text stays empty.
    QString Folder() const;

public slots:
    // Opens QFileDialog::getExistingDirectory at the folder in the text (when it exists);
    // a chosen folder replaces the text, a cancel leaves it.
    void Browse();

private:
    QAction *browseAction;
};
