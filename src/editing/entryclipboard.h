#pragma once

#include <QByteArray>
#include <QString>

// Where copied and cut entries go and pasted ones come from, in both of their forms
// (MenuClip): the window puts them on the system's clipboard; without a window they stay in
// this store, so that the commands run headless too.
class EntryClipboard
{
public:
    virtual ~EntryClipboard();

    // plainText is null when the entries are too large for a text (MenuClip::plainText).
    virtual void setEntries(const QString &plainText, const QByteArray &privateForm);
    // What a paste reads: the private form when the clipboard holds one (empty otherwise),
    // else its plain text, from this program or any other.
    virtual QByteArray privateForm() const { return m_privateForm; }
    virtual QString plainText() const { return m_plainText; }

private:
    QString m_plainText;
    QByteArray m_privateForm;
};
