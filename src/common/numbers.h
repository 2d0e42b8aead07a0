// Typed numbers, the 15-significant-digit number text, and points rounding.
#pragma once
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace salon {

// A typed decimal number ("12", "-3.5", ".5"); blanks around it are ignored.
// Anything else (letters, empty text, infinity) gives nullopt.
std::optional<double> parseNumber(const QString &text);

// The message for a text that is not a number: “abc”不是有效的数字
QString notANumberMessage(const QString &text);

// General decimal form with up to 15 significant digits and at most ten decimals, no exponent
// for ordinary amounts, no trailing zeros: 12.5 -> "12.5", 3 -> "3", 0.1+0.2 -> "0.3", 0.1+0.2-0.3 -> "0".
QString formatNumber(double v);
// Appends formatNumber(v) to out (as UTF-8 to a byte array), without a string of its own for
// the usual amounts.
void appendNumber(QString &out, double v);
void appendNumber(QByteArray &out, double v);

// Two decimals, halves away from zero, worked on the 15-digit decimal text of v:
// 0.125 -> 0.13, 0.995 -> 1, 1.005 -> 1.01, -0.125 -> -0.13.
double Round2(double v);

// A value that the database returned as a number (not as text).
bool isNumericValue(const QVariant &v);

} // namespace salon
