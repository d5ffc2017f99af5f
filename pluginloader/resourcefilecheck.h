#pragma once

#include <QString>
#include <QtGlobal>

// Qt trusts the tree of a binary resource file (as `rcc --binary` writes it) once its
// header passes, so a damaged or cut-short file makes later lookups read outside it, and
// it allocates whatever size a compressed file claims. These walk the whole tree first,
// each offset checked against the file's size and each node visited at most once, and
// hold each compressed file's claim against what its bytes can unpack to. They return
// what is wrong, or an empty string for a sound file.
QString resourceFileDamage(const uchar *data, qint64 size);
QString resourceFileDamage(const QString &fileName);
