/*
 * Forwards ticks to the item state of TVrkCustomListBox and relays ClickCheck to OnClickCheck when
 * a handler is set.
 */
#include "components/VrkCheckListBox.h"

TVrkCheckListBox::TVrkCheckListBox(QWidget *parent) : TVrkCustomListBox(parent, true) {}

bool TVrkCheckListBox::Checked(int index) const { return ItemChecked(index); }

void TVrkCheckListBox::SetChecked(int index, bool value) { SetItemChecked(index, value); }

void TVrkCheckListBox::ClickCheck()
{
    if (OnClickCheck)
        OnClickCheck();
}
