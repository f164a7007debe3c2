#include "platform/widgets/directory_edit.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QStyle>

TDirectoryEdit::TDirectoryEdit(QWidget *parent)
    : QLineEdit(parent), browseAction(new QAction(this))
{
    browseAction->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browseAction->setText(QStringLiteral("Browse..."));
    browseAction->setToolTip(QStringLiteral("Browse for a folder"));
    addAction(browseAction, QLineEdit::TrailingPosition);
    connect(browseAction, &QAction::triggered, this, &TDirectoryEdit::Browse);
}

QAction *TDirectoryEdit::BrowseAction() const
{
    return browseAction;
}

void TDirectoryEdit::Browse()
{
    // The edit takes the focus first, so leaving it after a browse counts as leaving the edit.
    setFocus(Qt::OtherFocusReason);
    const QString current = text().trimmed();
    const QString start = !current.isEmpty() && QDir(current).exists() ? current : QDir::homePath();
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Select Folder"), start);
    if (!chosen.isEmpty())
        setText(chosen);
}
