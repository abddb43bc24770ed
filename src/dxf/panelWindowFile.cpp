#include "dxf/panelWindowFile.h"

#include "base/text.h"

#include <charconv>

namespace tambril {

QString panelWindowPath(const QString &dxfPath)
{
    return withExtension(dxfPath, QStringLiteral(".pnl"));
}

QByteArray panelWindowLine(int sequence, DxfPoint lowerLeft, DxfPoint upperRight)
{
    QByteArray line = QByteArray::number(sequence);
    for (const double v : {lowerLeft.x, lowerLeft.y, upperRight.x, upperRight.y}) {
        line.append(',');
        // The shortest plain decimal that reads back as the same single, never an exponent form.
        char text[64];
        const auto res = std::to_chars(text, text + sizeof text, float(v), std::chars_format::fixed);
        line.append(text, res.ptr - text);
    }
    line.append("\r\n");
    return line;
}

} // namespace tambril
