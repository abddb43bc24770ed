// The pairs of an ASCII DXF file: a group code line, then a value line, each ended by LF or
// CR LF. The scanner walks the bytes in place and knows the line it is on.
#pragma once

#include <QByteArray>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace tambril::drawing {

class DxfScanner {
public:
    explicit DxfScanner(std::string_view text)
        : text_(text)
    {
    }

    // Reads the next pair. False at the end of the text, or when the code line is not a number
    // (bad() then tells).
    bool next()
    {
        pairBegin_ = pos_;
        pairLine_ = line_ + 1;
        std::string_view codeLine;
        if (!readLine(codeLine))
            return false;
        // A code line is a whole number, blanks around it allowed.
        size_t b = 0, e = codeLine.size();
        while (b < e && (codeLine[b] == ' ' || codeLine[b] == '\t'))
            ++b;
        while (e > b && (codeLine[e - 1] == ' ' || codeLine[e - 1] == '\t'))
            --e;
        int c = 0;
        const auto r = std::from_chars(codeLine.data() + b, codeLine.data() + e, c);
        if (b == e || r.ec != std::errc() || r.ptr != codeLine.data() + e) {
            bad_ = true;
            return false;
        }
        if (!readLine(value_)) {
            truncated_ = true;
            return false;
        }
        code_ = c;
        return true;
    }
    // Steps back before the pair just read, so that the next call reads it again.
    void unread()
    {
        pos_ = pairBegin_;
        line_ = pairLine_ - 1;
    }

    int code() const { return code_; }
    std::string_view value() const { return value_; }
    // The value without the blanks around it.
    std::string_view trimmedValue() const
    {
        size_t b = 0, e = value_.size();
        while (b < e && (value_[b] == ' ' || value_[b] == '\t'))
            ++b;
        while (e > b && (value_[e - 1] == ' ' || value_[e - 1] == '\t'))
            --e;
        return value_.substr(b, e - b);
    }
    bool valueIs(std::string_view s) const { return trimmedValue() == s; }
    // A number value; false when the value is not one.
    bool number(double &out) const
    {
        std::string_view v = trimmedValue();
        if (!v.empty() && v.front() == '+')
            v.remove_prefix(1);
        const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
        return r.ec == std::errc() && r.ptr == v.data() + v.size();
    }
    bool integer(long long &out) const
    {
        std::string_view v = trimmedValue();
        if (!v.empty() && v.front() == '+')
            v.remove_prefix(1);
        const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
        if (r.ec == std::errc() && r.ptr == v.data() + v.size())
            return true;
        // Some writers put a point after whole numbers ("70" "1.0").
        double d = 0;
        if (number(d) && d == std::floor(d) && std::abs(d) < 9e18) {
            out = (long long)d;
            return true;
        }
        return false;
    }
    // Offsets into the text: where the current pair starts, where the next one starts.
    qsizetype pairBegin() const { return qsizetype(pairBegin_); }
    qsizetype offset() const { return qsizetype(pos_); }
    // Line number (1-based) of the current pair's code line.
    int line() const { return pairLine_; }
    // The line the scanner stopped at.
    int lastLine() const { return line_; }
    bool bad() const { return bad_; }
    bool truncated() const { return truncated_; }
    bool atEnd() const { return pos_ >= text_.size(); }

private:
    bool readLine(std::string_view &out)
    {
        if (pos_ >= text_.size())
            return false;
        const char *start = text_.data() + pos_;
        const size_t left = text_.size() - pos_;
        const void *nl = std::memchr(start, '\n', left);
        size_t len = nl ? size_t(static_cast<const char *>(nl) - start) : left;
        pos_ += nl ? len + 1 : len;
        if (len > 0 && start[len - 1] == '\r')
            --len;
        ++line_;
        out = std::string_view(start, len);
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
    size_t pairBegin_ = 0;
    int line_ = 0;
    int pairLine_ = 0;
    int code_ = 0;
    std::string_view value_;
    bool bad_ = false;
    bool truncated_ = false;
};

} // namespace tambril::drawing
