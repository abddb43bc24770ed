// The open DXF file as the sheet writer sees it: lines appended to a QIODevice through a buffer,
// each ended by CR LF. A failed write is kept, later lines are dropped, and every writer hands the
// stream's result back, so a run checks once where it suits it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <cstring>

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
        const qsizetype n = bytes.size();
        if (used_ + n + 2 > buffer_.size())
            makeRoom(n + 2);
        char *at = buffer_.data() + used_;
        std::memcpy(at, bytes.data(), size_t(n));
        at[n] = '\r';
        at[n + 1] = '\n';
        used_ += n + 2;
    }
    // A line written as a literal: its length is known without looking for its end.
    template <size_t N>
    void line(const char (&literal)[N])
    {
        line(QByteArrayView(literal, qsizetype(N - 1)));
    }
    // A group code line followed by its value line.
    template <class Code, class Value>
    void pair(const Code &code, const Value &value)
    {
        line(code);
        line(value);
    }
    // A line of text from a person or a file, in the system code page (Windows-1252); characters
    // the code page cannot hold are written as "\U+XXXX", which CAD programs read as the character.
    void textLine(const QString &text);
    // Characters textLine wrote as "\U+XXXX", and the first text that held one.
    int escapedCharacters() const { return escaped_; }
    const QString &firstEscapedText() const { return firstEscaped_; }
    // Bytes as they are: lines already ended (records a drawing keeps as it read them).
    void raw(QByteArrayView bytes)
    {
        const qsizetype n = bytes.size();
        if (used_ + n > buffer_.size())
            makeRoom(n);
        std::memcpy(buffer_.data() + used_, bytes.data(), size_t(n));
        used_ += n;
    }

    // Hands the buffered bytes to the device.
    DxfResult flush();
    DxfResult result() const { return result_; }
    QString errorString() const { return error_; }
    // Bytes accepted so far, buffered or written.
    qint64 size() const { return written_ + used_; }

private:
    static constexpr qsizetype bufferSize = 1 << 16;
    // Flushes, and widens the buffer for a line longer than it.
    void makeRoom(qsizetype bytes);
    QIODevice &device_;
    QByteArray buffer_; // bufferSize bytes (or more), the first used_ of them filled
    qsizetype used_ = 0;
    qint64 written_ = 0;
    DxfResult result_ = DxfResult::Success;
    QString error_;
    int escaped_ = 0;
    QString firstEscaped_;
};

} // namespace tambril
