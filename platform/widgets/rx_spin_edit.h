// Integer spin edit with the rules the program's forms rely on: setting the value clamps it
// into the range; any integer may be typed, and a value outside the range is clamped when the
// edit loses the focus (or Enter is pressed); text that is no number reads as the range's
// minimum. Without a range (the default, and after SetUnbounded) any int is kept and text
// that is no number reads as 0. The value read while typing is already clamped.
// A form that gives a range must set both minimum and maximum: the unbounded default is not
// QSpinBox's 0 to 99, so a minimum of 0 left out would stay at the lowest int.
#pragma once

#include <QSpinBox>

class TRxSpinEdit : public QSpinBox {
    Q_OBJECT

public:
    explicit TRxSpinEdit(QWidget *parent = nullptr);

    // Range and step are QSpinBox's own: setRange, setMinimum, setMaximum, setSingleStep.
    void SetUnbounded();
    bool HasRange() const;
    int NoNumberValue() const;
    // Sets an unsigned setting's value; one above the largest int shows as the largest int.
    void SetUnsignedValue(unsigned value);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    int valueFromText(const QString &text) const override;
    QString textFromValue(int value) const override;
};
