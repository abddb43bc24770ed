// libFuzzer target for the drawing document's DXF reader: whatever the bytes, reading ends with a
// document or a message; a document read is painted, saved and read again without a crash or a
// hang. Built and run by tools/fuzz/run, outside the tests.
#include "drawing/drawingWriter.h"
#include "drawing/dxfReader.h"
#include "drawing/painter.h"

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <cstdlib>

using namespace tambril::drawing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const DrawingReadResult read = readDrawing(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!read.document) {
        if (read.error.isEmpty())
            std::abort(); // a failure must say why
        return 0;
    }
    const Document &doc = *read.document;
    QImage image(160, 120, QImage::Format_RGB32);
    QPainter painter(&image);
    const Box extents = doc.extents();
    paintDrawing(painter, doc, View::fit(extents.isEmpty() ? Box(0, 0, 1, 1) : extents, QRectF(0, 0, 160, 120), 2));
    painter.end();

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!writeDrawing(doc, out))
        std::abort();
    // What the document writes, it reads again, with the same figures.
    const DrawingReadResult again = readDrawing(out.data());
    if (!again.document || again.document->entities.size() != doc.entities.size())
        std::abort();
    return 0;
}
