// Reading HDF5 files through the HDF5 library's C interface: groups, attributes, numeric tables and
// tables of records (compound datasets), read whole. Every failure is an HdfError naming the object
// inside the file and the library's reason; nothing the library reports is printed.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tambril::hdf {

class HdfError : public std::runtime_error {
public:
    // what: the object being read ("Geometry/Cross Sections/Attributes") and what went wrong;
    // reason: the library's own words, "" when the library said nothing.
    HdfError(const QString &what, const QString &reason)
        : std::runtime_error(what.toStdString()), what_(what), reason_(reason)
    {
    }
    const QString &text() const { return what_; }
    const QString &reason() const { return reason_; }

private:
    QString what_, reason_;
};

// A dataset of numbers as rows and columns (a one-dimensional dataset has one column).
struct NumberTable {
    size_t rows = 0, columns = 0;
    std::vector<double> values; // row after row
    double at(size_t row, size_t column) const { return values[row * columns + column]; }
};

// The records of a compound dataset, fields read by name.
class RecordTable {
public:
    size_t size() const { return rows_; }
    bool hasField(const QString &name) const;
    // The field's text (fixed-length strings: up to the first NUL, trailing blanks removed).
    // HdfError when the field is missing or is not text.
    QString text(size_t row, const QString &field) const;
    // The field as a number (integer or floating point fields). HdfError when missing or not a number.
    double number(size_t row, const QString &field) const;

private:
    friend class File;
    struct Field {
        QString name;
        size_t offset = 0, size = 0;
        enum Kind { Text, Signed, Unsigned, Float, Other } kind = Other;
        bool utf8 = false;
    };
    const Field &field(const QString &name) const;
    QString dataset_;
    size_t rows_ = 0, recordSize_ = 0;
    std::vector<Field> fields_;
    std::vector<unsigned char> bytes_;
};

class File {
public:
    // Whether the file begins as an HDF5 file does (it may still be cut short or damaged).
    static bool isHdf5(const QString &path);
    // Opens an existing file for reading. HdfError when it is not an HDF5 file or the library
    // cannot open it (truncated, damaged).
    static File open(const QString &path);
    File(File &&other) noexcept;
    File &operator=(File &&other) noexcept;
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    ~File();

    // Whether the object (group or dataset) at the path exists: every link along it is there.
    bool exists(const QString &path) const;
    // What the path leads to; HdfError when the link is there but the object behind it cannot be
    // opened (a damaged file).
    enum class Kind { Missing, Group, Dataset, Other };
    Kind kindOf(const QString &path) const;
    bool isGroup(const QString &path) const;
    bool isDataset(const QString &path) const;
    // The names of a group's members, in the library's order (by name).
    QStringList members(const QString &groupPath) const;

    // A text attribute of an object ("" for the root is "/"); nothing when it is not there.
    std::optional<QString> textAttribute(const QString &objectPath, const QString &name) const;

    // Whole datasets. HdfError when missing, of another kind, or unreadable.
    NumberTable numbers(const QString &datasetPath) const;
    QStringList texts(const QString &datasetPath) const; // fixed-length strings, one dimension
    RecordTable records(const QString &datasetPath) const;

private:
    explicit File(std::int64_t id) : id_(id) {}
    std::int64_t id_ = -1;
};

} // namespace tambril::hdf
