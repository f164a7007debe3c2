// The window benchmarks run in a private home (settings, runtime folder) removed at the end, off
// screen unless QT_QPA_PLATFORM says otherwise. Made before the application object.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class PrivateHome {
public:
    PrivateHome()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
        const QString runtime = home.path() + "/runtime";
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    }
    QString Path() const { return home.path(); }

private:
    QTemporaryDir home;
};
