// Keys pressed with Alt are for mnemonics and the menu bar: they type nothing into an edit box,
// as on the platform the program was designed for. AltGr still types ("@", "{", "€").
#pragma once

#include <QObject>

// Installed on the application, it serves every edit box of every window while it lives.
// User-interface thread only.
class AltKeyFilter : public QObject {
public:
    explicit AltKeyFilter(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
