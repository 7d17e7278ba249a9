#pragma once

#include <QByteArrayView>

// What the bytes of a text file are as UTF-8: valid or not (overlong forms, surrogates and
// code points beyond U+10FFFF are not), and whether they hold any character beyond ASCII.
struct Utf8Scan
{
    bool valid = true;
    bool multiByte = false;
    qsizetype firstInvalid = -1; // offset of the first byte that is no UTF-8, or -1
};

Utf8Scan scanUtf8(QByteArrayView bytes);
