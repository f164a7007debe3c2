// When the mouse click behind a button's clicked signal was made, by the mouse events' own clock,
// so that two clicks are told apart by when they were made, not by when they were delivered.
#pragma once

#include <QObject>

#include <cstdint>
#include <optional>

class QAbstractButton;

// Watches one button (it is the button's child and goes with it). User-interface thread only.
class ClickStamp : public QObject {
public:
    explicit ClickStamp(QAbstractButton *button);

    // The timestamp of the press of the mouse click being delivered now; none when the button
    // was clicked by a key or from code. Call it from the clicked handler, before anything that
    // lets the window take its events.
    std::optional<std::uint64_t> Take();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<std::uint64_t> press; // the last left press on the button
    std::optional<std::uint64_t> click; // the press of the release being delivered
};
