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

// The first configuration folder after the user's own: the first of XDG_CONFIG_DIRS.
QString SystemConfigFolder()
{
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        if (folder != own)
            return folder;
    }
    return {};
}

} // namespace

TVrkUserInformation::TVrkUserInformation(QObject *owner)
    : QObject(owner), username(LoginName()),
      appDataDir(WithoutTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))),
      commonAppDataDir(WithoutTrailingSlash(SystemConfigFolder())),
      myDocuments(WithoutTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))),
      myPictures(WithoutTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)))
{
}

QString TVrkUserInformation::Username() const
{
    return username;
}

QString TVrkUserInformation::AppDataDir() const
{
    return appDataDir;
}

QString TVrkUserInformation::CommonAppDataDir() const
{
    return commonAppDataDir;
}

QString TVrkUserInformation::WinDir() const
{
    return winDir;
}

QString TVrkUserInformation::MyDocuments() const
{
    return myDocuments;
}

QString TVrkUserInformation::MyPictures() const
{
    return myPictures;
}

void TVrkUserInformation::disabledSetter(const QString &) {}
