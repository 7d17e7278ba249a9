#pragma once

#include <QFileDevice>
#include <QString>

// Gives the open file the permissions of the file at oldPath (with the set-user-ID, set-group-ID
// and sticky bits where the system has them) and, where this process may set them, its owner
// and group, so that a file replaced by a new one keeps what the old one had.
void giveOwnerAndMode(QFileDevice &file, const QString &oldPath);
