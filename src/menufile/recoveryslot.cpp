#include "recoveryslot.h"

#include "ownfile.h"
#include "recoveryfile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace {

// More editors than this on one menu file at once are not expected; the search ends there.
constexpr int slotLimit = 100;

const QString recoveryEnding = QStringLiteral(".wiederherstellung");
const QString lockEnding = QStringLiteral(".sperre");

// The name of the first recovery file without its ending: "Menü.txt.<hash>".
QString stemOf(const QString &menuFile)
{
    return RecoveryFile::pathFor(menuFile).chopped(recoveryEnding.size());
}

QString numbered(const QString &menuFile, int number, const QString &ending)
{
    return stemOf(menuFile) + (number == 1 ? QString() : u'.' + QString::number(number)) + ending;
}

// The slot number that a name's part after the stem gives: 1 for ".wiederherstellung" or
// ".sperre", N for ".N" of one to three digits before them; 0 for any other name.
int slotNumberOf(QStringView rest)
{
    const auto isEnding = [](QStringView ending) { return ending == u".wiederherstellung" || ending == u".sperre"; };
    if (isEnding(rest))
        return 1;
    if (!rest.startsWith(u'.'))
        return 0;
    qsizetype digits = 1;
    while (digits < rest.size() && digits <= 3 && rest[digits].isDigit() && rest[digits].unicode() < 0x80)
        ++digits;
    if (digits == 1 || !isEnding(rest.sliced(digits)))
        return 0;
    return rest.sliced(1, digits - 1).toInt();
}

// The highest number a recovery file or lock of menuFile carries in the folder; 0 for none.
int highestNumberThere(const QString &menuFile)
{
    const QString stem = QFileInfo(stemOf(menuFile)).fileName();
    int highest = 0;
    const QStringList entries =
        QDir(RecoveryFile::folder()).entryList({stem + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry.startsWith(stem))
            highest = qMax(highest, slotNumberOf(QStringView(entry).sliced(stem.size())));
    }
    return qMin(highest, slotLimit);
}

} // namespace

RecoverySlot::RecoverySlot(const QString &menuFile)
{
    const bool folderThere = OwnFile::makePrivateFolder(RecoveryFile::folder());
    const int highest = folderThere ? highestNumberThere(menuFile) : 0;
    std::unique_ptr<QLockFile> firstFree;
    int firstFreeNumber = 0;
    for (int number = 1; folderThere && number <= slotLimit; ++number) {
        if (number > highest && (m_lock || firstFree))
            break;
        const QString path = pathOf(menuFile, number);
        const QString lockPath = numbered(menuFile, number, lockEnding);
        const OwnFile::Found work = OwnFile::look(path);
        const OwnFile::Found lockThere = OwnFile::look(lockPath);
        if (work.kind == OwnFile::Found::Foreign || lockThere.kind == OwnFile::Found::Foreign) {
            m_foreign.append(work.kind == OwnFile::Found::Foreign ? OwnFile::foreignMessage(path, work.what)
                                                                  : OwnFile::foreignMessage(lockPath, lockThere.what));
            continue;
        }
        auto lock = std::make_unique<QLockFile>(lockPath);
        // A lock is stale only when its editor is gone, however long that editor has run.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) {
            if (lock->error() == QLockFile::LockFailedError)
                m_heldElsewhere = true;
            continue;
        }
        if (work.kind == OwnFile::Found::Own) {
            if (m_lock) {
                m_leftBehind.append(path);
            } else {
                m_lock = std::move(lock);
                m_path = path;
            }
        } else if (!firstFree) {
            firstFree = std::move(lock);
            firstFreeNumber = number;
        }
    }
    if (!m_lock && firstFree) {
        m_lock = std::move(firstFree);
        m_path = pathOf(menuFile, firstFreeNumber);
    }
    if (m_path.isEmpty())
        m_path = pathOf(menuFile, 1);
}

RecoverySlot::~RecoverySlot() = default;

QString RecoverySlot::pathOf(const QString &menuFile, int number)
{
    return numbered(menuFile, number, recoveryEnding);
}
