// Writes the system database that ships beside the programs: every table, the pipe-arch rows.
#include "database/schema.h"

#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tambril-mksysdb PATH\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    // The database is built under PATH.part and renamed to PATH only once complete, so a failed
    // build never leaves a half-written file at PATH.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        tambril::schema::createSystemDatabase(partial);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tambril-mksysdb: %s\n", e.what());
        QFile::remove(partial);
        return 1;
    }
    // QFile::rename refuses to overwrite an existing file, so the old PATH is removed first.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        std::fprintf(stderr, "tambril-mksysdb: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
