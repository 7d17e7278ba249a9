#include "fuzzsupport.h"
#include "menuclip.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

using namespace FuzzSupport;

namespace {

bool sameEntries(const MenuOutline &a, const MenuOutline &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.entries.size(); ++i) {
        const OutlineEntry &x = a.entries[i];
        const OutlineEntry &y = b.entries[i];
        if (x.level != y.level || x.text != y.text || x.tag != y.tag)
            return false;
    }
    return true;
}

} // namespace

// The first byte chooses what the rest is: the private form, or a pasted text as UTF-8 or as
// Latin-1. Whatever it holds, the paste either is refused with a message naming a line and no
// entry, or gives well-formed entries that both clipboard forms carry back unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    MenuOutline outline;
    Outcome read = Outcome::success();
    switch (data[0] % 3) {
    case 0:
        read = MenuClip::readPrivateForm(rest, outline);
        break;
    case 1:
        read = MenuClip::readPastedText(QString::fromUtf8(rest), outline);
        break;
    default:
        read = MenuClip::readPastedText(QString::fromLatin1(rest), outline);
        break;
    }
    if (!read) {
        require(outline.isEmpty() && read.message().startsWith(u"Zeile "));
        return 0;
    }
    require(outline.isWellFormed());
    MenuOutline again;
    require(bool(MenuClip::readPrivateForm(MenuClip::privateForm(outline), again)) && sameEntries(again, outline));
    QString text;
    if (MenuClip::plainText(outline, text) && !outline.isEmpty()) {
        require(bool(MenuClip::readPastedText(text, again)));
        require(sameEntries(again, outline));
    }
    return 0;
}
