#include "nodetag.h"

#include "menutree.h"

#include <limits>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

struct NumberText
{
    bool negative = false;
    QString digits; // without leading zeros; empty for zero
};

NumberText parseNumber(QStringView text)
{
    NumberText number;
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        number.negative = text[i] == u'-';
        ++i;
    }
    while (i < text.size() && text[i] == u'0')
        ++i;
    const qsizetype start = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    number.digits = text.sliced(start, i - start).toString();
    if (number.digits.isEmpty())
        number.negative = false;
    return number;
}

// Adds one to the magnitude, digit by digit, however long it is.
QString incremented(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = u'0';
    }
    return u'1' + digits;
}

// Subtracts one from a non-zero magnitude.
QString decremented(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'0') {
            digits[i] = QChar(digits[i].unicode() - 1);
            break;
        }
        digits[i] = u'9';
    }
    qsizetype zeros = 0;
    while (zeros < digits.size() - 1 && digits[zeros] == u'0')
        ++zeros;
    digits.remove(0, zeros);
    return digits == u"0" ? QString() : digits;
}

QString writtenPlusOne(const NumberText &number)
{
    if (!number.negative)
        return incremented(number.digits.isEmpty() ? QStringLiteral("0") : number.digits);
    const QString magnitude = decremented(number.digits);
    return magnitude.isEmpty() ? QStringLiteral("0") : u'-' + magnitude;
}

} // namespace

int readNumber(QStringView text)
{
    const NumberText number = parseNumber(text);
    constexpr int maxDigits = std::numeric_limits<int>::digits10;
    if (number.digits.size() > maxDigits + 1)
        return number.negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    const qint64 magnitude = number.digits.isEmpty() ? 0 : number.digits.toLongLong();
    const qint64 value = number.negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

QString GetFunction(const MenuNode *node)
{
    const QString &tag = node->tag();
    const qsizetype bar = tag.indexOf(u'|');
    return bar < 0 ? QString() : tag.sliced(bar + 1);
}

void SetFunction(MenuTree &tree, MenuNode *node, const QString &function)
{
    const QString &tag = node->tag();
    const qsizetype bar = tag.indexOf(u'|');
    tree.setTag(node, bar < 0 ? u'|' + function : tag.first(bar + 1) + function);
}

int GetMenuNumber(const MenuNode *node)
{
    return readNumber(node->tag());
}

void SetMenuNumber(MenuTree &tree, MenuNode *node, int menuNumber)
{
    const QString &tag = node->tag();
    const qsizetype bar = tag.indexOf(u'|');
    const QString number = QString::number(menuNumber);
    tree.setTag(node, bar < 0 ? number + u'|' : number + tag.sliced(bar));
}

QString NextKey(const QString &text)
{
    const qsizetype dot = text.lastIndexOf(u'.');
    const QStringView lastPart = QStringView(text).sliced(dot + 1);
    return text.first(dot + 1) + writtenPlusOne(parseNumber(lastPart));
}
