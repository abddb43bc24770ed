// Plan results files with culverts and inline structures, made at test time by
// tests/data/extraction/structureResults.py (h5py) from the real FLODENCR.p01.hdf: its bridge turned
// into each case's structure, with the structure's own tables added.
#pragma once

#include "support/testSupport.h"

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

namespace tambril::test {

// Writes the files into folder. Empty when they were made, otherwise why not (fixture or h5py
// missing), for GTEST_SKIP; a failure of the script itself fails the test.
inline QString makeStructureResults(const QString &folder)
{
    const QString source = fixturesPath(QStringLiteral("hecras-hdf/FLODENCR.p01.hdf"));
    if (source.isEmpty())
        return QStringLiteral("shared fixture hecras-hdf/FLODENCR.p01.hdf is absent");
    const ProgramOutcome o = runProgram(QStringLiteral("/usr/bin/python3"),
                                        {dataPath(QStringLiteral("extraction/structureResults.py")), source, folder});
    const QString said = o.out.trimmed();
    if (said == QLatin1String("no-h5py"))
        return QStringLiteral("h5py is not installed for /usr/bin/python3; the results files cannot be made");
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_EQ(said, QStringLiteral("made")) << o.err.toStdString();
    return QString();
}

#define TAMBRIL_MAKE_STRUCTURE_RESULTS(folder)                                                          \
    do {                                                                                                \
        const QString whyNot = ::tambril::test::makeStructureResults(folder);                           \
        if (!whyNot.isEmpty())                                                                          \
            GTEST_SKIP() << whyNot.toStdString();                                                       \
        if (::testing::Test::HasFailure())                                                              \
            return;                                                                                     \
    } while (0)

} // namespace tambril::test
