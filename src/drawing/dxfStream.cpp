/*
 * Gathers lines in a 65536-byte buffer and hands them to the device only when a line would not
 * fit, on flush, or when the stream is destroyed. The first failure is kept in result_ and error_,
 * and from then on each flush discards its bytes instead of writing them, so written_ counts only
 * bytes the device accepted.
 */
#include "drawing/dxfStream.h"

#include "base/text.h"

#include <cerrno>

namespace tambril {

DxfStream::DxfStream(QIODevice &device)
    : device_(device)
{
    buffer_.resize(bufferSize);
    // A device not open for writing sets the result at once, so every later flush drops its bytes.
    if (!device_.isOpen() || !device_.isWritable()) {
        result_ = DxfResult::DeviceNotWritable;
        error_ = QStringLiteral("the DXF file is not open for writing");
    }
}

DxfStream::~DxfStream()
{
    flush();
}

void DxfStream::textLine(const QString &text)
{
    bool ascii = true;
    for (const QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        // Written straight into the buffer, a character a byte.
        const qsizetype n = text.size();
        // The two extra bytes are for CR LF: a 10-character line needs 12 bytes.
        if (used_ + n + 2 > buffer_.size())
            makeRoom(n + 2);
        char *at = buffer_.data() + used_;
        for (qsizetype i = 0; i < n; ++i)
            at[i] = char(text[i].unicode());
        at[n] = '\r';
        at[n + 1] = '\n';
        used_ += n + 2;
        return;
    }
    // escaped_ counts every escape written; the text is remembered only for the line that first
    // raises it from zero.
    const int before = escaped_;
    line(toCp1252Escaped(text, &escaped_));
    if (before == 0 && escaped_ > 0)
        firstEscaped_ = text;
}

void DxfStream::makeRoom(qsizetype bytes)
{
    flush();
    // After the flush used_ is 0, so the buffer need only hold this one line; it stays widened
    // afterwards.
    if (bytes > buffer_.size())
        buffer_.resize(bytes);
}

DxfResult DxfStream::flush()
{
    if (used_ == 0)
        return result_;
    if (result_ == DxfResult::Success) {
        // Cleared first so that a value left by an earlier call is not taken as this write's
        // reason.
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
    // Emptied after a failure too, so dropped lines do not pile up in the buffer.
    used_ = 0;
    return result_;
}

} // namespace tambril
