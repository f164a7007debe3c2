// A label that acts as a link: underlined, coloured, a hand cursor while it has a target, and a
// click hands the target to the desktop's default handler through DesktopOpener (whose handler
// tests replace).
#pragma once

#include <QColor>
#include <QLabel>

#include <functional>

// Which colour shows is read from the label's text colour (its WindowText palette entry).
// User-interface thread only.
class TVrkURLLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QColor MouseOverColor READ MouseOverColor WRITE SetMouseOverColor)
    Q_PROPERTY(QColor TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(QString URL READ URL WRITE SetURL)

public:
    explicit TVrkURLLabel(QWidget *parent = nullptr);

    // Text colour while the mouse is over a label with a target (default red).
    QColor MouseOverColor() const;
    void SetMouseOverColor(const QColor &value);
    // Text colour otherwise (default blue).
    QColor TextColor() const;
    void SetTextColor(const QColor &value);
    // The target; empty makes a plain label. Web addresses, mailto: and files (absolute or
    // relative to the working folder) all work.
    QString URL() const;
    void SetURL(const QString &value);

    // Fires on a click, before the target is opened.
    std::function<void()> OnClick;

protected:
    // A left press and release inside the label.
    virtual void Click();

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor FontColor() const;
    void SetFontColor(const QColor &color);

    QColor FMouseOverColor = Qt::red;
    QColor FTextColor = Qt::blue;
    QString FURL;
    bool FPressed = false;
};
