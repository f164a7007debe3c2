// Shows the hourglass (busy) cursor over the whole application while it lives; the previous
// cursor comes back when it goes, also when an exception leaves the scope.
#pragma once

class HourglassCursor {
public:
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor &) = delete;
    HourglassCursor &operator=(const HourglassCursor &) = delete;
};
