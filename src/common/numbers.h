// Typed numbers, the 15-significant-digit number text, and points rounding.
#pragma once
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace salon {

// Every typed amount, price, quantity, discount and points figure stays below this in size: eight
// digits before the point, so that balances and sums of them stay exact to the cent in a double.
inline constexpr double kNumberLimit = 1e8;

// A typed decimal number ("12", "-3.5", ".5") smaller in size than kNumberLimit; blanks around it
// are ignored. Anything else (letters, empty text, infinity, 1e308, -9e15) gives nullopt.
std::optional<double> parseNumber(const QString &text);

// The same for a number the program wrote itself (a balance or total shown, a stored setting):
// any finite size.
std::optional<double> parseStoredNumber(const QString &text);

// Why parseNumber refused a text: “abc”不是有效的数字, or for a number too large
// “1e308”超出了允许的范围（整数部分最多8位）
QString notANumberMessage(const QString &text);

// General decimal form with up to 15 significant digits and at most ten decimals, no exponent
// for ordinary amounts, no trailing zeros: 12.5 -> "12.5", 3 -> "3", 0.1+0.2 -> "0.3", 0.1+0.2-0.3 -> "0".
QString formatNumber(double v);
// Text of a stored value as the lists show it: numbers with up to 15 significant digits.
QString gridText(const QVariant &v);
// Appends formatNumber(v) to out (as UTF-8 to a byte array), without a string of its own for
// the usual amounts.
void appendNumber(QString &out, double v);
void appendNumber(QByteArray &out, double v);

// Two decimals, halves away from zero, worked on the 15-digit decimal text of v:
// 0.125 -> 0.13, 0.995 -> 1, 1.005 -> 1.01, -0.125 -> -0.13.
double Round2(double v);

// Adds amounts exactly, as the SQL sums do: each in whole ten-thousandths, so that a total of
// many cents shows no binary residue.
class ExactSum {
public:
    void add(double v);
    double value() const;

private:
    qint64 m_units = 0; // ten-thousandths
    double m_rest = 0;  // what is too large (or not finite) for whole units
};

// A value that the database returned as a number (not as text).
bool isNumericValue(const QVariant &v);

} // namespace salon
