#include "platform/widgets/desktop_opener.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {

DesktopOpener::Handler &CurrentHandler()
{
    static DesktopOpener::Handler handler = QDesktopServices::openUrl;
    return handler;
}

} // namespace

bool DesktopOpener::Open(const QString &target)
{
    if (target.isEmpty())
        return false;
    return Open(TargetUrl(target));
}

bool DesktopOpener::Open(const QUrl &url) { return CurrentHandler()(url); }

QUrl DesktopOpener::TargetUrl(const QString &target)
{
    // A colon is an ordinary file-name character here, so only a scheme of at
    // least two letters followed by ":" makes an address, never a path starting with "/".
    if (!target.startsWith(QLatin1Char('/'))) {
        const QUrl url(target, QUrl::StrictMode);
        if (url.isValid() && url.scheme().size() > 1)
            return url;
        // The shell takes "www." names for web addresses, as browsers do.
        if (target.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            return QUrl(QStringLiteral("http://") + target);
    }
    return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

DesktopOpener::Handler DesktopOpener::SetHandler(Handler handler)
{
    Handler previous = std::move(CurrentHandler());
    CurrentHandler() = handler ? std::move(handler) : Handler(QDesktopServices::openUrl);
    return previous;
}
