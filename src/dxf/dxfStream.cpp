/*
 * Buffers DXF lines and hands them to a QIODevice, keeping the first failure: after it, flush
 * discards buffered bytes instead of writing. Text lines become Windows-1252 bytes.
 */
#include "dxf/dxfStream.h"

#include "shell/text.h"

#include <cerrno>

namespace tambril {

// An unwritable device is recorded as a failure here, so flush never writes to it.
DxfStream::DxfStream(QIODevice &device)
    : device_(device)
{
    buffer_.resize(bufferSize);
    if (!device_.isOpen() || !device_.isWritable()) {
        result_ = DxfResult::DeviceNotWritable;
        error_ = QStringLiteral("the DXF file is not open for writing");
    }
}

DxfStream::~DxfStream()
{
    flush();
}

// Text with all characters below 0x80 is written as Latin-1, whose bytes equal ASCII; any other
// goes through toCp1252.
void DxfStream::textLine(const QString &text)
{
    bool ascii = true;
    for (const QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        line(text.toLatin1());
    else
        line(toCp1252(text));
}

// Flushes first, then grows the buffer when one request is larger than it.
void DxfStream::makeRoom(qsizetype bytes)
{
    flush();
    if (bytes > buffer_.size())
        buffer_.resize(bytes);
}

DxfResult DxfStream::flush()
{
    if (used_ == 0)
        return result_;
    if (result_ == DxfResult::Success) {
        // Cleared so that a non-zero errno after the write belongs to this write.
        errno = 0;
        const qint64 n = device_.write(buffer_.constData(), used_);
        if (n != used_) {
            // A file device does not always keep the system's reason (a full disk, a file too
            // large): then the reason is the system's own.
            const int reason = errno;
            result_ = DxfResult::WriteFailed;
            error_ = device_.errorString();
            if (reason != 0 && (error_.isEmpty() || error_ == QLatin1String("Unknown error")))
                error_ = qt_error_string(reason);
        } else {
            written_ += n;
        }
    }
    // Reset on failure too, so bytes after a failed write are dropped.
    used_ = 0;
    return result_;
}

} // namespace tambril
