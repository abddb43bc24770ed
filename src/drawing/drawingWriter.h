// Writes a document as DXF in the release it was read in. Records not changed since reading are
// written back as they were (line ends made CR LF), records whose properties changed get them
// replaced in place, new records and records whose geometry changed are written from the model.
// What the release cannot hold is left out and named beforehand by unwritableParts, so that the
// program can ask before a save loses it.
#pragma once

#include "drawing/document.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

namespace tambril {
class Ui;
}

namespace tambril::drawing {

// What a save would leave out, one line each ("ELLIPSE on layer 0 (figure 12): R12 has no
// ELLIPSE"); empty when everything can be written.
QStringList unwritableParts(const Document &doc);

// Writes the whole file into the device; false with the reason when the device refused it.
bool writeDrawing(const Document &doc, QIODevice &device, QString *error = nullptr);

// Saves into path through a temporary file renamed into place: the file at path is either the
// old one or the complete new one. Clears the modified flag and takes the path.
bool saveDrawing(Document &doc, const QString &path, QString *error = nullptr);

// The save a person starts: when parts cannot be written, asks whether to save without them
// (No keeps the file as it is); a failure is said through ui. True when the file was written.
// With a device, the bytes go there instead of to path (a pipe, a device that fails as a full
// disk does); the document takes the path when they were all written.
bool saveDrawingAsking(Document &doc, const QString &path, Ui &ui, QIODevice *device = nullptr);

} // namespace tambril::drawing
