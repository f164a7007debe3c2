#include "platform/widgets/project_file_dialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QStringList>

namespace {

// "*.*" would hide files without a dot here, so "All Files" matches every name.
QFileDialog *Create(QWidget *parent, const QString &projectFilter, QFileDialog::AcceptMode mode)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setAcceptMode(mode);
    dialog->setNameFilters({projectFilter, QStringLiteral("All Files (*)")});
    dialog->setSizeGripEnabled(true);
    return dialog;
}

} // namespace

QFileDialog *ProjectFileDialogs::CreateOpenDialog(QWidget *parent)
{
    QFileDialog *dialog =
        Create(parent, QStringLiteral("Galvizer Projects (*.gproj)"), QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return dialog;
}

QFileDialog *ProjectFileDialogs::CreateSaveDialog(QWidget *parent)
{
    QFileDialog *dialog =
        Create(parent, QStringLiteral("Galvizer Project (*.gproj)"), QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("gproj"));
    return dialog;
}

QString ProjectFileDialogs::Execute(QFileDialog &dialog)
{
    const int result = dialog.exec();
    // The file name's completion list is a window of its own: left open by an Enter that
    // accepted the dialog, it would stay over the main window and take its next click.
    for (QCompleter *completer : dialog.findChildren<QCompleter *>())
        if (QAbstractItemView *popup = completer->popup())
            popup->hide();
    if (result != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}
