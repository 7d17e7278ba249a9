#include "systemclipboard.h"

#include "menuclip.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void SystemClipboard::setEntries(const QString &plainText, const QByteArray &privateForm)
{
    auto *data = new QMimeData;
    if (!plainText.isNull())
        data->setText(plainText);
    data->setData(QString::fromLatin1(MenuClip::privateMimeType), privateForm);
    QGuiApplication::clipboard()->setMimeData(data);
}

QByteArray SystemClipboard::privateForm() const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data(QString::fromLatin1(MenuClip::privateMimeType)) : QByteArray();
}

QString SystemClipboard::plainText() const
{
    return QGuiApplication::clipboard()->text();
}
