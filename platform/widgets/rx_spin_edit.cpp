#include "platform/widgets/rx_spin_edit.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace {

const QRegularExpression &IntegerText()
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*[+-]?[0-9]*\\s*$"));
    return pattern;
}

} // namespace

TRxSpinEdit::TRxSpinEdit(QWidget *parent) : QSpinBox(parent) { SetUnbounded(); }

void TRxSpinEdit::SetUnbounded()
{
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

bool TRxSpinEdit::HasRange() const
{
    return minimum() != std::numeric_limits<int>::min() || maximum() != std::numeric_limits<int>::max();
}

void TRxSpinEdit::SetUnsignedValue(unsigned value)
{
    setValue(static_cast<int>(std::min<unsigned>(value, std::numeric_limits<int>::max())));
}

int TRxSpinEdit::NoNumberValue() const { return HasRange() ? minimum() : 0; }

// Out-of-range numbers are acceptable text: they are clamped, not refused, so that a user can
// type 5000 into a spin that stops at 4096. Only characters that no integer holds are refused.
QValidator::State TRxSpinEdit::validate(QString &input, int &) const
{
    return IntegerText().match(input).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
}

int TRxSpinEdit::valueFromText(const QString &text) const
{
    const QString number = text.trimmed();
    bool ok = false;
    const qlonglong value = number.toLongLong(&ok);
    if (ok)
        return static_cast<int>(std::clamp<qlonglong>(value, minimum(), maximum()));
    if (!std::any_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); }))
        return NoNumberValue();
    // Digits beyond the range of a long long: clamp by the sign.
    return number.startsWith(QLatin1Char('-')) ? minimum() : maximum();
}

QString TRxSpinEdit::textFromValue(int value) const { return QString::number(value); }
