#pragma once

#include "entryclipboard.h"

// The entries' clipboard as the desktop's: the copied entries go there as plain text and
// under this program's own type, so that a text editor takes the text and another editor
// window takes the entries whole; a paste reads what any program put there.
class SystemClipboard : public EntryClipboard
{
public:
    void setEntries(const QString &plainText, const QByteArray &privateForm) override;
    QByteArray privateForm() const override;
    QString plainText() const override;
};
