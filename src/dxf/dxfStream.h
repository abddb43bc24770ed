// The open DXF file as the sheet writer sees it: lines appended to a QIODevice through a buffer,
// each ended by CR LF. A failed write is kept, later lines are dropped, and every writer hands the
// stream's result back, so a run checks once where it suits it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

namespace tambril {

enum class DxfResult {
    Success,
    DeviceNotWritable, // the device was not open for writing
    WriteFailed,       // the device refused bytes (disk full, closed ...)
};

class DxfStream {
public:
    explicit DxfStream(QIODevice &device);
    DxfStream(const DxfStream &) = delete;
    DxfStream &operator=(const DxfStream &) = delete;
    // Writes what is still buffered.
    ~DxfStream();

    // One line; CR LF is appended.
    void line(QByteArrayView bytes)
    {
        buffer_.append(bytes);
        buffer_.append("\r\n", 2);
        if (buffer_.size() >= flushSize)
            flush();
    }
    // A group code line followed by its value line.
    void pair(QByteArrayView code, QByteArrayView value)
    {
        line(code);
        line(value);
    }
    // A line of text from a person or a file, in the system code page (Windows-1252).
    void textLine(const QString &text);

    // Hands the buffered bytes to the device.
    DxfResult flush();
    DxfResult result() const { return result_; }
    QString errorString() const { return error_; }
    // Bytes accepted so far, buffered or written.
    qint64 size() const { return written_ + buffer_.size(); }

private:
    static constexpr qsizetype flushSize = 1 << 16;
    QIODevice &device_;
    QByteArray buffer_;
    qint64 written_ = 0;
    DxfResult result_ = DxfResult::Success;
    QString error_;
};

} // namespace tambril
