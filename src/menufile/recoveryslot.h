#pragma once

#include <QString>
#include <QStringList>

#include <memory>

QT_BEGIN_NAMESPACE
class QLockFile;
QT_END_NAMESPACE

// The recovery file one window works with. Two editors on the same menu file must not share
// one: each holds a lock (QLockFile) beside the recovery file it took, for as long as it
// runs, and a second one takes the next. The first is RecoveryFile::pathFor's, the others
// carry a number: "Menü.txt.<hash>.2.wiederherstellung", locked by "Menü.txt.<hash>.2.sperre".
// A lock left by an editor that was killed is stale once its process is gone, and taken.
class RecoverySlot
{
public:
    // Takes the first recovery file of menuFile that no running editor holds and that holds
    // work left behind, or else the first one free. Where no lock can be made at all (the
    // folder cannot be written), the first recovery file, without a lock.
    explicit RecoverySlot(const QString &menuFile);
    ~RecoverySlot();
    RecoverySlot(const RecoverySlot &) = delete;
    RecoverySlot &operator=(const RecoverySlot &) = delete;

    // This window's recovery file.
    const QString &path() const { return m_path; }
    // Whether another running editor holds a recovery file of the same menu file.
    bool heldElsewhere() const { return m_heldElsewhere; }
    // Recovery files of the menu file with work that no running editor holds, besides path().
    const QStringList &leftBehind() const { return m_leftBehind; }
    // A message for each name of a recovery file or lock that holds something other than the
    // user's own regular file, which was left alone.
    const QStringList &foreign() const { return m_foreign; }

    // The recovery file with this number: 1 is RecoveryFile::pathFor's.
    static QString pathOf(const QString &menuFile, int number);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_heldElsewhere = false;
    QStringList m_leftBehind;
    QStringList m_foreign;
};
