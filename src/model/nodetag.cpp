#include "nodetag.h"

#include "menutree.h"

#include <algorithm>
#include <limits>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

struct NumberText
{
    bool negative = false;
    QStringView digits; // without leading zeros; empty for zero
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
    number.digits = text.sliced(start, i - start);
    if (number.digits.isEmpty())
        number.negative = false;
    return number;
}

// Raises the decimal digits from start to the end of text by one, however many they are.
void incrementTail(QString &text, qsizetype start)
{
    for (qsizetype i = text.size() - 1; i >= start; --i) {
        if (text[i] != u'9') {
            text[i] = QChar(text[i].unicode() + 1);
            return;
        }
        text[i] = u'0';
    }
    text.insert(start, u'1');
}

void appendIncremented(QString &out, QStringView digits)
{
    const qsizetype start = out.size();
    out.append(digits);
    incrementTail(out, start);
}

// Appends a non-zero magnitude lowered by one, without leading zeros; nothing for zero.
void appendDecremented(QString &out, QStringView digits)
{
    const qsizetype start = out.size();
    out.append(digits);
    for (qsizetype i = out.size() - 1; i >= start; --i) {
        if (out[i] != u'0') {
            out[i] = QChar(out[i].unicode() - 1);
            break;
        }
        out[i] = u'9';
    }
    qsizetype zeros = 0;
    while (start + zeros < out.size() && out[start + zeros] == u'0')
        ++zeros;
    out.remove(start, zeros);
}

void appendPlusOne(QString &out, const NumberText &number)
{
    if (!number.negative) {
        appendIncremented(out, number.digits);
        return;
    }
    const qsizetype sign = out.size();
    out.append(u'-');
    appendDecremented(out, number.digits);
    if (out.size() == sign + 1) {
        out.truncate(sign);
        out.append(u'0');
    }
}

// The first "|" of a tag, or -1. It stands behind the menu number, at most a few characters
// in: a plain loop finds it sooner than a general search, which the save and the export run
// once a node.
qsizetype separatorIn(QStringView tag)
{
    for (qsizetype i = 0; i < tag.size(); ++i) {
        if (tag[i] == u'|')
            return i;
    }
    return -1;
}

} // namespace

void appendNumber(QString &text, qsizetype number)
{
    char16_t digits[20];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + number % 10);
        number /= 10;
    } while (number > 0);
    std::reverse(digits, digits + count);
    text.append(QStringView(digits, count));
}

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

bool isOutlineNumber(QStringView text)
{
    bool digitBefore = false;
    for (const QChar c : text) {
        if (c == u'.') {
            if (!digitBefore)
                return false;
            digitBefore = false;
        } else if (c >= u'0' && c <= u'9') {
            digitBefore = true;
        } else {
            return false;
        }
    }
    return digitBefore;
}

QString functionTextOf(const MenuNode *node)
{
    return functionTextViewOf(node).toString();
}

QStringView functionTextViewOf(const MenuNode *node)
{
    const QStringView tag = node->tagView();
    const qsizetype bar = separatorIn(tag);
    return bar < 0 ? QStringView() : tag.sliced(bar + 1);
}

void setFunctionTextOf(MenuTree &tree, MenuNode *node, const QString &function)
{
    const QStringView tag = node->tagView();
    const qsizetype bar = tag.indexOf(u'|');
    tree.setTag(node, bar < 0 ? u'|' + function : tag.first(bar + 1).toString() + function);
}

int menuNumberOf(const MenuNode *node)
{
    return readNumber(node->tagView());
}

void setMenuNumberOf(MenuTree &tree, MenuNode *node, int menuNumber)
{
    const QStringView old = node->tagView();
    const qsizetype bar = separatorIn(old);
    // The export gives every command node the number 0.
    if (menuNumber == 0 && (bar < 0 || bar == old.size() - 1)) {
        tree.setTag(node, u"0|");
        return;
    }
    char16_t digits[12];
    qsizetype digitCount = 0;
    for (qint64 rest = qAbs(qint64(menuNumber)); digitCount == 0 || rest > 0; rest /= 10)
        digits[digitCount++] = char16_t(u'0' + rest % 10);
    if (menuNumber < 0)
        digits[digitCount++] = u'-';
    std::reverse(digits, digits + digitCount);
    if (bar < 0) {
        digits[digitCount++] = u'|';
        tree.setTag(node, QStringView(digits, digitCount));
        return;
    }
    // The menu number is all before the "|": only it is written again.
    tree.replaceTagStart(node, bar, QStringView(digits, digitCount));
}

void raiseLastNumber(QString &text)
{
    const qsizetype start = text.lastIndexOf(u'.') + 1;
    const NumberText lastNumber = parseNumber(QStringView(text).sliced(start));
    // Digits alone, as keys and outline numbers are written, are raised where they stand.
    const bool plainDigits = !lastNumber.negative && lastNumber.digits.size() == text.size() - start;
    if (plainDigits)
        incrementTail(text, start);
    else
        text = nextKey(text);
}

QString nextKey(const QString &text)
{
    const qsizetype dot = text.lastIndexOf(u'.');
    const NumberText lastNumber = parseNumber(QStringView(text).sliced(dot + 1));
    QString next;
    next.reserve(dot + lastNumber.digits.size() + 3);
    next.append(QStringView(text).first(dot + 1));
    appendPlusOne(next, lastNumber);
    return next;
}
