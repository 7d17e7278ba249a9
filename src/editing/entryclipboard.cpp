#include "entryclipboard.h"

EntryClipboard::~EntryClipboard() = default;

void EntryClipboard::setEntries(const QString &plainText, const QByteArray &privateForm)
{
    m_plainText = plainText;
    m_privateForm = privateForm;
}
