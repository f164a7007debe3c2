#include "components/VrkUserInformation.h"

#include <QDir>
#include <QStandardPaths>
#include <pwd.h>
#include <unistd.h>

namespace {

// "/" itself becomes empty too: a consumer appends "/" before a name, which gives "/name".
QString WithoutTrailingSlash(const QString &folder)
{
    QString clean = folder.isEmpty() ? folder : QDir::cleanPath(folder);
    while (clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

QString LoginName()
{
    const passwd *entry = getpwuid(geteuid());
    return entry != nullptr && entry->pw_name != nullptr ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// The XDG rules hold every entry that is not an absolute path invalid; Qt passes such entries
// through, so the two configuration folders are read here.
QString UserConfigFolder()
{
    const QString own = qEnvironmentVariable("XDG_CONFIG_HOME");
    return QDir::isAbsolutePath(own) ? own : QDir::homePath() + QStringLiteral("/.config");
}

// The first configuration folder after the user's own: the first valid entry of XDG_CONFIG_DIRS.
QString SystemConfigFolder()
{
    for (const QString &folder :
         qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            return folder;
    }
    return QStringLiteral("/etc/xdg");
}

} // namespace

TVrkUserInformation::TVrkUserInformation(QObject *owner)
    : QObject(owner),
      username(LoginName()),
      appDataDir(WithoutTrailingSlash(UserConfigFolder())),
      commonAppDataDir(WithoutTrailingSlash(SystemConfigFolder())),
      myDocuments(WithoutTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))),
      myPictures(WithoutTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)))
{}

QString TVrkUserInformation::Username() const { return username; }

QString TVrkUserInformation::AppDataDir() const { return appDataDir; }

QString TVrkUserInformation::CommonAppDataDir() const { return commonAppDataDir; }

QString TVrkUserInformation::WinDir() const { return winDir; }

QString TVrkUserInformation::MyDocuments() const { return myDocuments; }

QString TVrkUserInformation::MyPictures() const { return myPictures; }

void TVrkUserInformation::disabledSetter(const QString &) {}
