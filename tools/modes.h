#pragma once

#include "menuwalk.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Each mode of menu2asm returns its exit code.

// The assembler file of a menu file, written to asmFile ("-" for standard output).
int runConvert(const QString &menuFile, const QString &asmFile, DisplayCharset charset);

// One line per finding on standard output; with a menu file and an assembler file, also
// whether the assembler file is what the menu file exports now.
int runCheck(const QStringList &files, int displayWidth, DisplayCharset charset);

// Without keys: one line of keys at a time from standard input.
int runWalk(const QString &file, DisplaySize size, const std::optional<std::vector<MenuWalk::Key>> &keys,
            DisplayCharset charset);
// "down enter back" as keys; false for a word that is no key.
bool parseKeys(const QString &words, std::vector<MenuWalk::Key> &keys, QString &unknown);

int runRecover(const QString &asmFile, const QString &menuFile, DisplayCharset charset);
