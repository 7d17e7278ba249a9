#pragma once

#include "menuoutline.h"
#include "outcome.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Entries on the clipboard, in two forms: plain text for any other program, and a private
// form of this program.
//
// The plain text is the menu file's line form, "outline number-text|function text", one line
// an entry in pre-order, the outline numbers counted from 1 for the copied entries, each line
// ended by LF (the clipboard converts line ends where a system wants others).
//
// The private form is UTF-8: the line "Menüeditor-Einträge 1", then one line an entry, its
// level (0 for the copied subtrees' heads), a space, the text, "|", the function text, LF. In
// the texts a "\", "|", CR and LF stand as "\" and two hexadecimal digits ("\7C"). Its size
// grows with the entries alone, not with their depth, as the outline numbers would.
namespace MenuClip {

// The private form's type on the clipboard.
inline constexpr char privateMimeType[] = "application/x-menueditor-entries";

// The plain text of the entries. Refused for entries whose text would be larger than the
// menu file's bound, as a copy of a chain thousands of levels deep would be.
Outcome plainText(const MenuOutline &outline, QString &text);
QByteArray privateForm(const MenuOutline &outline);

// Reads a text pasted from anywhere into entries (their tags "|function text"). The text is
// either the menu file's line form, when its first line that is not empty reads as a line of
// it with a "|", or any other text: one entry a line, its level from its indentation (tabs or
// spaces, as long as each level is indented alike), its text the line without the space
// around it, and a function text after a "|" where there is one. Empty lines are skipped.
// Refused with a German message naming the first line at fault, and entries left empty: a
// character outside Windows-1252 or a NUL, a line of the line form that reads as no entry, a
// jump of more than one level down, an indentation that matches no level above, or entries
// that would make the menu file larger than its bound.
Outcome readPastedText(QStringView text, MenuOutline &outline);
// Reads the private form; refused as readPastedText is, or when the bytes are no such form.
Outcome readPrivateForm(QByteArrayView bytes, MenuOutline &outline);

} // namespace MenuClip
