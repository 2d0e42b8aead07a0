#include "common/numbers.h"

#include <QRegularExpression>
#include <cmath>

namespace salon {

namespace {

// Decimal digits with an optional sign, point and exponent; nothing else (no "inf", "nan", "0x1").
bool decimalForm(const QString &trimmed)
{
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    return re.match(trimmed).hasMatch();
}

} // namespace

std::optional<double> parseStoredNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (!decimalForm(t))
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> parseNumber(const QString &text)
{
    const std::optional<double> v = parseStoredNumber(text);
    if (!v || !(std::fabs(*v) < kNumberLimit))
        return std::nullopt;
    return v;
}

QString notANumberMessage(const QString &text)
{
    // The range is named only for a number too large; any other refusal keeps the plain text.
    if (!decimalForm(text.trimmed()) || parseNumber(text))
        return QStringLiteral("“%1”不是有效的数字").arg(text);
    // A number of 300 digits (read from a sheet) is named by its start.
    const QString shown = text.size() > 24 ? text.left(20) + QStringLiteral("…") : text;
    return QStringLiteral("“%1”超出了允许的范围（整数部分最多8位）").arg(shown);
}

namespace {

// Amounts and quantities never carry more than ten decimals: anything finer is the residue of
// binary sums (0.1 + 0.2 - 0.3), which must not show up as 5.55111512312578e-17.
double withoutResidue(double v) { return std::fabs(v) < 1e5 ? std::round(v * 1e10) / 1e10 : v; }

// Whole cents, the usual amount, written straight from the integer into the end of buf: the same
// text as 15 significant digits give (a long export writes millions of them). Returns where the
// text starts, or nullptr when v is not whole cents.
char *centsText(double v, char *end)
{
    if (!(std::fabs(v) < 1e12) || v == 0)
        return nullptr;
    const double cents = std::round(v * 100);
    if (cents / 100 != v)
        return nullptr;
    char *p = end;
    qint64 c = qint64(std::fabs(cents));
    const int f = int(c % 100);
    if (f != 0) {
        if (f % 10 != 0)
            *--p = char('0' + f % 10);
        *--p = char('0' + f / 10);
        *--p = '.';
    }
    c /= 100;
    do {
        *--p = char('0' + c % 10);
        c /= 10;
    } while (c != 0);
    if (v < 0)
        *--p = '-';
    return p;
}

} // namespace

void appendNumber(QString &out, double v)
{
    if (std::isfinite(v)) {
        char buf[24];
        if (const char *p = centsText(withoutResidue(v), buf + sizeof buf)) {
            out += QLatin1StringView(p, buf + sizeof buf - p);
            return;
        }
    }
    out += formatNumber(v);
}

void appendNumber(QByteArray &out, double v)
{
    if (std::isfinite(v)) {
        char buf[24];
        if (const char *p = centsText(withoutResidue(v), buf + sizeof buf)) {
            out.append(p, buf + sizeof buf - p);
            return;
        }
    }
    out += formatNumber(v).toUtf8();
}

QString formatNumber(double v)
{
    if (!std::isfinite(v))
        return QString::number(v);
    v = withoutResidue(v);
    if (v == 0)
        return QStringLiteral("0");
    char buf[24];
    if (const char *p = centsText(v, buf + sizeof buf))
        return QString::fromLatin1(p, buf + sizeof buf - p);
    const double a = std::fabs(v);
    if (a >= 1e15)
        return QString::number(v, 'g', 15);
    // 'g' switches to exponents below 1e-4; write those small values in fixed form.
    QString s = QString::number(v, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        const int decimals = 15 - 1 - int(std::floor(std::log10(a)));
        s = QString::number(v, 'f', decimals);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
    }
    return s;
}

double Round2(double v)
{
    if (!std::isfinite(v) || v == 0)
        return v;
    // Exactly 15 significant digits as decimal text: d.dddddddddddddde±XX
    const QString e = QString::number(std::fabs(v), 'e', 14);
    const int ePos = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(ePos);
    digits.remove(QLatin1Char('.'));
    const int exp = e.mid(ePos + 1).toInt();
    // Value = 0.digits × 10^(exp+1); keep the digits down to 10^-2.
    const int keep = exp + 1 + 2;
    if (keep < 0)
        return 0.0 * v;
    if (keep >= digits.size())
        return v;
    const QString kept = digits.left(keep);
    const bool up = digits.at(keep) >= QLatin1Char('5');
    // The kept digits are the value in hundredths; round on the first dropped digit.
    long long hundredths = kept.isEmpty() ? 0 : kept.toLongLong();
    if (up)
        ++hundredths;
    const double result = double(hundredths) / 100.0;
    return v < 0 ? -result : result;
}

void ExactSum::add(double v)
{
    qint64 sum = 0;
    if (std::isfinite(v) && std::fabs(v) < 1e11 && !__builtin_add_overflow(m_units, qint64(std::llround(v * 10000)), &sum))
        m_units = sum;
    else
        m_rest += v;
}

double ExactSum::value() const { return double(m_units) / 10000 + m_rest; }

bool isNumericValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QString gridText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(v.toDouble());
    case QMetaType::QString:
        return *static_cast<const QString *>(v.constData());
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    default:
        return v.toString();
    }
}

} // namespace salon
