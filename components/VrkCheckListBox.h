// List box with a tick box in front of every item, keeping the scroll range and item tips of
// TVrkCustomListBox with the tick box counted into every width.
#pragma once

#include "components/VrkListBox.h"

// User-interface thread only.
class TVrkCheckListBox : public TVrkCustomListBox {
    Q_OBJECT

public:
    explicit TVrkCheckListBox(QWidget *parent = nullptr);

    bool Checked(int index) const;
    // Setting a tick from code fires no OnClickCheck.
    void SetChecked(int index, bool value);

    // Fires after the user toggled a tick (click on the tick box, or Space on the current item).
    TNotifyEvent OnClickCheck;

protected:
    void ClickCheck() override;
};
