// The user the process runs as and that user's folders, asked once when the component is
// made and fixed for its life. No folder ends in "/"; an empty text means there is none.
#pragma once

#include <QObject>
#include <QString>

class TVrkUserInformation : public QObject {
    Q_OBJECT
    // Read-only: every assignment goes to disabledSetter, which keeps the value.
    Q_PROPERTY(QString Username READ Username WRITE disabledSetter STORED false)
    Q_PROPERTY(QString AppDataDir READ AppDataDir WRITE disabledSetter STORED false)
    Q_PROPERTY(QString CommonAppDataDir READ CommonAppDataDir WRITE disabledSetter STORED false)
    Q_PROPERTY(QString WinDir READ WinDir WRITE disabledSetter STORED false)
    Q_PROPERTY(QString MyDocuments READ MyDocuments WRITE disabledSetter STORED false)
    Q_PROPERTY(QString MyPictures READ MyPictures WRITE disabledSetter STORED false)

public:
    explicit TVrkUserInformation(QObject *owner = nullptr);

    QString Username() const;         // login name of the effective user
    QString AppDataDir() const;       // per-user configuration folder (~/.config)
    QString CommonAppDataDir() const; // first system-wide configuration folder (/etc/xdg)
    QString WinDir() const;           // always empty: there is no such folder here
    QString MyDocuments() const;      // the XDG documents folder
    QString MyPictures() const;       // the XDG pictures folder

private:
    void disabledSetter(const QString &);

    QString username;
    QString appDataDir;
    QString commonAppDataDir;
    QString winDir;
    QString myDocuments;
    QString myPictures;
};
