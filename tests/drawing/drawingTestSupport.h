// What the drawing document's tests share: ezdxf as the independent reader, the sheet files made
// by tambril-sheets, and a document read from a file or from text.
#pragma once

#include "drawing/document.h"
#include "drawing/dxfReader.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

namespace tambril::test {

// A program's output (standard output and error together); exitCode -1 when it did not finish.
QString runProgram(const QString &program, const QStringList &args, int timeoutMs, int *exitCode);

// A model-space figure as both readers can tell it: record name, layer, colour index and the first
// point the file gives it (none for a figure without one).
struct FigureSummary {
    QString type, layer;
    int colour = 256;
    bool hasPoint = false;
    QPointF point;
};
// Compares two lists figure by figure; empty when they agree.
QString compareFigures(const std::vector<FigureSummary> &ours, const std::vector<FigureSummary> &theirs);

// What ezdxf reads of a file (see ezdxfSamples.py): file, acadver, counts, blocks, layers,
// extents, exact, audit, texts; or error.
struct EzdxfInfo {
    QJsonObject json;
    QString file() const;
    std::map<QString, int> counts() const; // "TYPE\tLAYER" -> n
    QStringList blocks() const;            // without the model and paper space blocks
    QStringList layers() const;
    std::vector<FigureSummary> figures() const;
};
// True when /usr/bin/python3 has ezdxf.
bool haveEzdxf();
// Writes ezdxf's samples into folder; what ezdxf reads of each.
std::vector<EzdxfInfo> ezdxfSamples(const QString &folder);
std::vector<EzdxfInfo> ezdxfRead(const QStringList &files);

// The sheets of the bundled sample project with a backwater note over two sheets, made by
// tambril-sheets into folder; empty (and a test failure) when the program failed.
QString sampleSheets(const QString &folder);
// The sheets of a real HEC-RAS project of the shared fixtures; empty when the program failed.
QString realProjectSheets(const QString &project, const QString &folder);

// The document of a file, or a test failure with the reader's message.
std::unique_ptr<drawing::Document> readOrFail(const QString &path);
// The document of DXF text ("0\nSECTION\n..."), lines ended by LF.
drawing::DrawingReadResult readText(const QByteArray &text);

// The document's model-space figures by "TYPE\tLAYER".
std::map<QString, int> countsOf(const drawing::Document &doc);
// The document's block names, the model and paper space blocks left out.
QStringList blocksOf(const drawing::Document &doc);
QStringList tableLayersOf(const drawing::Document &doc);
std::vector<FigureSummary> figuresOf(const drawing::Document &doc);

} // namespace tambril::test
