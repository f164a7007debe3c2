/*
 * A link-style label whose colour state lives only in the foreground entry of its palette. The
 * colour setters compare that entry with the stored colours to learn which one is showing, so
 * changing the showing colour repaints at once. Hovering switches to the mouse-over colour only
 * while there is a URL. A left press followed by a left release inside the label calls Click,
 * which runs OnClick and then opens the URL.
 */
#include "components/VrkURLLabel.h"

#include <QMouseEvent>

#include "platform/widgets/desktop_opener.h"

TVrkURLLabel::TVrkURLLabel(QWidget *parent) : QLabel(parent)
{
    SetFontColor(FTextColor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

QColor TVrkURLLabel::MouseOverColor() const { return FMouseOverColor; }

void TVrkURLLabel::SetMouseOverColor(const QColor &value)
{
    if (value == FMouseOverColor)
        return;
    if (FontColor() == FMouseOverColor)
        SetFontColor(value);
    FMouseOverColor = value;
}

QColor TVrkURLLabel::TextColor() const { return FTextColor; }

void TVrkURLLabel::SetTextColor(const QColor &value)
{
    if (value == FTextColor)
        return;
    if (FontColor() == FTextColor)
        SetFontColor(value);
    FTextColor = value;
}

QString TVrkURLLabel::URL() const { return FURL; }

void TVrkURLLabel::SetURL(const QString &value)
{
    if (value == FURL)
        return;
    FURL = value;
    if (FURL.isEmpty())
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
}

void TVrkURLLabel::Click()
{
    // OnClick runs even when there is no URL to open.
    if (OnClick)
        OnClick();
    if (FURL.isEmpty())
        return;
    // Whether the desktop could open the target is not our concern: nothing is shown either way.
    DesktopOpener::Open(FURL);
}

void TVrkURLLabel::enterEvent(QEnterEvent *)
{
    if (!FURL.isEmpty())
        SetFontColor(FMouseOverColor);
}

void TVrkURLLabel::leaveEvent(QEvent *) { SetFontColor(FTextColor); }

void TVrkURLLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        FPressed = true;
    event->accept();
}

void TVrkURLLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs the left press to have landed on this label and the release to fall inside its
    // rectangle, so pressing, dragging out and releasing elsewhere gives no click.
    const bool click =
        FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Only a left release clears the press, so a right release in between does not cancel a left
    // click still in progress.
    if (event->button() == Qt::LeftButton)
        FPressed = false;
    event->accept();
    if (click)
        Click();
}

QColor TVrkURLLabel::FontColor() const { return palette().color(foregroundRole()); }

void TVrkURLLabel::SetFontColor(const QColor &color)
{
    QPalette colored = palette();
    colored.setColor(foregroundRole(), color);
    setPalette(colored);
}
