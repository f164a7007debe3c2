#include "platform/widgets/directory_edit.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QStyle>

TDirectoryEdit::TDirectoryEdit(QWidget *parent) : QLineEdit(parent), browseAction(new QAction(this))
{
    browseAction->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browseAction->setText(QStringLiteral("Browse..."));
    browseAction->setToolTip(QStringLiteral("Browse for a folder"));
    addAction(browseAction, QLineEdit::TrailingPosition);
    connect(browseAction, &QAction::triggered, this, &TDirectoryEdit::Browse);
}

QAction *TDirectoryEdit::BrowseAction() const { return browseAction; }

QString TDirectoryEdit::Folder() const
{
    // Blanks around the text are dropped by the settings and the project anyway.
    const QString folder = text().trimmed();
    if (folder.isEmpty() || QDir::isAbsolutePath(folder))
        return text();
    // A desktop program's working folder is nowhere the user looks: a relative name is taken
    // under the home folder, as a leading "~/" is.
    if (folder == QLatin1String("~") || folder.startsWith(QLatin1String("~/")))
        return QDir::homePath() + folder.mid(1);
    return QDir::homePath() + QLatin1Char('/') + folder;
}

void TDirectoryEdit::Browse()
{
    // The edit takes the focus first, so leaving it after a browse counts as leaving the edit.
    setFocus(Qt::OtherFocusReason);
    const QString current = Folder().trimmed();
    const QString start = !current.isEmpty() && QDir(current).exists() ? current : QDir::homePath();
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Select Folder"), start);
    if (!chosen.isEmpty())
        setText(chosen);
}
