#pragma once

#include <QString>
#include <QStringView>

class MenuNode;
class MenuTree;

// Reads the leading decimal number of a text: blanks skipped, an optional sign, the
// digits up to the first other character; 0 when the text does not start that way.
// A value beyond the range of int is held at its nearest end.
int readNumber(QStringView text);
// Appends the decimal digits of a number that is not negative, without the string
// QString::number would make: outline numbers are written a row at a time.
void appendNumber(QString &text, qsizetype number);

// The node tag is the menu number, the first "|", then the function text.
QString functionTextOf(const MenuNode *node);
// What functionTextOf gives, as a view into the node's tag, for readers that copy nothing.
QStringView functionTextViewOf(const MenuNode *node);
void setFunctionTextOf(MenuTree &tree, MenuNode *node, const QString &function);
int menuNumberOf(const MenuNode *node);
void setMenuNumberOf(MenuTree &tree, MenuNode *node, int menuNumber);

// Whether a text is decimal numbers joined by ".", such as an outline number "1.2" or a key
// without its leading ".".
bool isOutlineNumber(QStringView text);

// Raises the last "."-separated number of a text by one: ".1.9" gives ".1.10", "" gives
// "1". Works on numbers of any length.
QString nextKey(const QString &text);
// text becomes nextKey(text), in place where it can be.
void raiseLastNumber(QString &text);
