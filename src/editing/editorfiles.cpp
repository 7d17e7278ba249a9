#include "editorfiles.h"

#include "asmexport.h"
#include "editorstate.h"

#include <QDir>
#include <QFile>

namespace {

// What the recovery file keeps of the state.
RecoveryFile::Contents recoveryContents(const EditorState &state)
{
    return {state.tree(), state.menuFile(), state.lastKey(), state.currentNode(), state.functionText()};
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

Outcome loadMenuFile(EditorState &state)
{
    if (!QFile::exists(state.menuFile())) {
        state.setFunctionText(QString());
        state.tree().clear();
        state.setMenuFileSeen(FileStamp::missing());
        return Outcome::success();
    }
    // The file is read into a separate tree, so a refusal returns before field, tree, key or stamp
    // is touched.
    MenuTree scratch;
    QString lastKey;
    FileStamp read;
    if (Outcome outcome = readMenuFile(state.menuFile(), scratch, lastKey, &read); !outcome)
        return outcome;
    state.setFunctionText(QString());
    state.tree().takeNodesFrom(scratch);
    state.setLastKey(lastKey);
    state.setMenuFileSeen(read);
    return Outcome::success();
}

Outcome saveMenuFile(EditorState &state, qint64 byteLimit)
{
    FileStamp written;
    Outcome outcome = writeMenuFile(state.tree(), state.menuFile(), written, byteLimit);
    // A failed write keeps the former stamp.
    if (outcome)
        state.setMenuFileSeen(written);
    return outcome;
}

Outcome exportAsm(EditorState &state)
{
    return exportAsmFile(state.tree(), state.menuFile(), state.displayCharset());
}

std::optional<UnseenMenuFile> unseenMenuFile(const EditorState &state)
{
    return unseenMenuFile(state.menuFile(), state.menuFileSeen());
}

Outcome writeRecoveryFile(const EditorState &state, const QString &path)
{
    return RecoveryFile::write(recoveryContents(state), path);
}

void removeRecoveryFile(const QString &path)
{
    RecoveryFile::remove(path);
}

RecoveryFile::Found restoreRecoveryFile(EditorState &state, const RecoverySlot &slot)
{
    QString lastKey = state.lastKey();
    RecoveryFile::Found found = RecoveryFile::restore(slot.path(), state.menuFile(), state.tree(), lastKey);
    state.setLastKey(lastKey);

    QStringList parts;
    if (slot.heldElsewhere())
        parts.append(
            QStringLiteral("Die Menüdatei „%1“ ist schon in einem anderen Menüeditor offen: Dieses Fenster hält "
                           "seine ungespeicherten Änderungen in einer eigenen Wiederherstellungsdatei, „%2“, "
                           "und lässt die des anderen unberührt; „speichern“ fragt, bevor es ersetzt, was das "
                           "andere gespeichert hat.")
                .arg(shown(state.menuFile()), shown(slot.path())));
    if (!found.message.isEmpty())
        parts.append(found.message);
    if (!slot.leftBehind().isEmpty()) {
        QStringList files;
        for (const QString &path : slot.leftBehind())
            files.append(QStringLiteral("„%1“").arg(shown(path)));
        parts.append(
            QStringLiteral("Ungespeicherte Änderungen eines weiteren Fensters an dieser Menüdatei liegen in %1; "
                           "ein zweiter Menüeditor mit derselben Menüdatei, gestartet, während dieser läuft, "
                           "bringt sie zurück.")
                .arg(files.join(QStringLiteral(", "))));
    }
    parts.append(slot.foreign());
    found.message = parts.join(u' ');
    return found;
}
