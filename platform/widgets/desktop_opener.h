// Opens a file or an address with the desktop's default handler (the shell's "open" verb).
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class DesktopOpener {
public:
    using Handler = std::function<bool(const QUrl &url)>;

    // A target with a scheme ("http://...", "mailto:...", "file:...") or one starting "www." is
    // opened as an address, anything else as a local file (a relative path from the working folder). Returns
    // the handler's answer (false when nothing could be opened).
    static bool Open(const QString &target);
    // Hands an address that is already made straight to the handler.
    static bool Open(const QUrl &url);

    // What Open turns the target into.
    static QUrl TargetUrl(const QString &target);

    // Replaces the handler (the default is QDesktopServices::openUrl) and returns the previous
    // one, so that tests open nothing. An empty handler restores the default.
    static Handler SetHandler(Handler handler);
};
