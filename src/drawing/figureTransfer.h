// Figures carried between drawings as DXF text: the clipboard between editor windows (and other
// programs) and write-block. The text is a drawing of its own holding copies of the figures with
// the layers, line types, text styles and blocks they use.
#pragma once

#include "drawing/document.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace tambril::drawing {

class DrawingEdit;

// The figures as a DXF file of the document's release.
QByteArray figuresAsDxf(const Document &doc, const std::vector<quint32> &ids);

struct PastedFigures {
    std::vector<quint32> ids; // the figures added, in the text's order
    QString error;            // when the text is not a drawing
};

// Adds the model-space figures of a DXF text to doc, with the layers, line types, text styles and
// blocks doc lacks (those doc has of the same name are used as they are). The edit records what
// changed.
PastedFigures pasteDxf(Document &doc, const QByteArray &dxf, DrawingEdit &edit);

} // namespace tambril::drawing
