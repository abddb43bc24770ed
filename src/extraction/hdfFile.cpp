/*
 * Reads HEC-RAS plan results stored as HDF5, through the HDF5 C library, into numbers,
 * fixed-length texts, record tables and text attributes. File owns one read-only file identifier;
 * each read opens what it needs through Id, which closes it on every way out, thrown errors
 * included. Every failure throws HdfError with the library's own reasons, which reason() collects
 * from its error stack and then empties; QuietErrors keeps the library from printing them itself.
 * Sizes the file claims are checked against kMostValues before memory is taken, and a failed
 * allocation becomes HdfError too. RecordTable keeps a compound dataset's raw bytes with each
 * field's offset, size and kind, and decodes one field of one row on demand.
 */
#include "extraction/hdfFile.h"

#include "base/text.h"

#include <hdf5.h>

#include <QFileInfo>
#include <cstring>
#include <new>
#include <type_traits>

namespace tambril::hdf {

// Id and File hold identifiers as hid_t and use -1 for none; the build stops if the library's
// identifier type is not 64-bit.
static_assert(std::is_same_v<hid_t, std::int64_t>, "identifiers of the HDF5 library are 64-bit");

namespace {

// More values than this in one dataset is not a HEC-RAS table but a damaged size field.
constexpr unsigned long long kMostValues = 200'000'000ULL;

// The library prints its errors to standard error unless told not to. Every failure's reasons are
// read from its error stack (reason()), so the printing stays off once the library is used: so is
// the note it prints at exit when it cannot take back memory it lost inside a damaged file.
class QuietErrors {
public:
    // Passing no handler turns automatic printing off for the default stack; nothing turns it back
    // on, so after the first use it stays off.
    QuietErrors() { H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr); }
    QuietErrors(const QuietErrors &) = delete;
    QuietErrors &operator=(const QuietErrors &) = delete;
};

// Walk callback: keeps each non-empty description once, in walk order; returning 0 lets the walk
// go on through the whole stack.
herr_t collectError(unsigned, const H5E_error2_t *e, void *out)
{
    auto *list = static_cast<QStringList *>(out);
    if (e->desc && *e->desc) {
        const QString text = QString::fromUtf8(e->desc);
        if (!list->contains(text))
            list->append(text);
    }
    return 0;
}

// The library's reasons for the last failure, innermost first, and the stack emptied.
QString reason()
{
    QStringList texts;
    H5Ewalk2(H5E_DEFAULT, H5E_WALK_DOWNWARD, collectError, &texts);
    // Clearing keeps these reasons from being reported again alongside a later, unrelated failure.
    H5Eclear2(H5E_DEFAULT);
    return texts.join(QStringLiteral("; "));
}

// Closes one identifier of the library when it goes out of scope.
class Id {
public:
    using Closer = herr_t (*)(hid_t);
    // A negative identifier, as the library returns on failure, is held but never closed, so an Id
    // can be built before valid() is checked.
    Id(hid_t id, Closer close) : id_(id), close_(close) {}
    ~Id()
    {
        if (id_ >= 0)
            close_(id_);
    }
    // Moving leaves -1 behind so only the new owner closes the identifier; this is what lets
    // openDataset return its named Id.
    Id(Id &&other) noexcept : id_(other.id_), close_(other.close_) { other.id_ = -1; }
    Id(const Id &) = delete;
    Id &operator=(const Id &) = delete;
    Id &operator=(Id &&) = delete;
    hid_t get() const { return id_; }
    bool valid() const { return id_ >= 0; }

private:
    hid_t id_;
    Closer close_;
};

QByteArray local(const QString &path)
{
    // Paths and names reach the library as UTF-8 bytes.
    return path.toUtf8();
}

// Text of a fixed-length string slot: up to the first NUL, trailing blanks removed. Text the file
// does not mark as UTF-8 is read as Windows text, as HEC-RAS writes its names.
QString slotText(const unsigned char *p, size_t size, bool utf8)
{
    // For an 8-byte slot "Ab \t\0xyz" the scan stops at the NUL (n = 4), and the trailing blanks
    // bring n to 2, giving "Ab"; a slot with no NUL uses all size bytes.
    size_t n = 0;
    while (n < size && p[n] != 0)
        ++n;
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t'))
        --n;
    const char *bytes = reinterpret_cast<const char *>(p);
    return utf8 ? QString::fromUtf8(bytes, qsizetype(n)) : fromCp1252(std::string_view(bytes, n));
}

bool isUtf8(hid_t stringType)
{
    return H5Tget_cset(stringType) == H5T_CSET_UTF8;
}

// The dimensions of a dataset of rank 1 or 2.
std::pair<size_t, size_t> shapeOf(hid_t dataset, const QString &path)
{
    Id space(H5Dget_space(dataset), H5Sclose);
    if (!space.valid())
        throw HdfError(QStringLiteral("%1: its shape cannot be read").arg(path), reason());
    const int rank = H5Sget_simple_extent_ndims(space.get());
    if (rank < 0)
        throw HdfError(QStringLiteral("%1: its shape cannot be read").arg(path), reason());
    if (rank > 2)
        throw HdfError(QStringLiteral("%1 has %2 dimensions, not one or two").arg(path).arg(rank), QString());
    // A scalar (rank 0) reads as 1 x 1 and a list as n x 1, so callers can count values as rows
    // times columns.
    hsize_t dims[2] = {1, 1};
    if (rank > 0 && H5Sget_simple_extent_dims(space.get(), dims, nullptr) < 0)
        throw HdfError(QStringLiteral("%1: its shape cannot be read").arg(path), reason());
    const unsigned long long rows = rank == 0 ? 1 : dims[0];
    const unsigned long long columns = rank == 2 ? dims[1] : 1;
    // The product is bounded without multiplying, so a damaged size cannot overflow: 20000 x 20000
    // fails because 20000 > 200000000 / 20000 = 10000. A zero column count means no values and
    // passes.
    if (rows > kMostValues || columns > kMostValues || (columns != 0 && rows > kMostValues / columns))
        throw HdfError(QStringLiteral("%1 claims %2 x %3 values, more than a plan results file holds").arg(path).arg(rows).arg(columns),
                       QString());
    return {size_t(rows), size_t(columns)};
}

Id openDataset(hid_t file, const QString &path)
{
    Id d(H5Dopen2(file, local(path).constData(), H5P_DEFAULT), H5Dclose);
    if (!d.valid())
        throw HdfError(QStringLiteral("%1 cannot be opened").arg(path), reason());
    return d;
}

// Reads a whole dataset into memory of the given type.
void readAll(hid_t dataset, hid_t memoryType, void *buffer, const QString &path)
{
    // H5S_ALL for both spaces reads every element, converted to memoryType, so the buffer must
    // hold all of them.
    if (H5Dread(dataset, memoryType, H5S_ALL, H5S_ALL, H5P_DEFAULT, buffer) < 0)
        throw HdfError(QStringLiteral("%1 cannot be read").arg(path), reason());
}

template <typename T>
std::vector<T> allocate(size_t count, const QString &path)
{
    // An allocation the process cannot make is reported like any other read failure, with the
    // dataset's path.
    try {
        return std::vector<T>(count);
    } catch (const std::bad_alloc &) {
        throw HdfError(QStringLiteral("%1 is too large to read").arg(path), QString());
    }
}

} // namespace

// ---- RecordTable -----------------------------------------------------------------------------------

bool RecordTable::hasField(const QString &name) const
{
    // Names are compared exactly, case included, in the file's member order.
    for (const Field &f : fields_)
        if (f.name == name)
            return true;
    return false;
}

const RecordTable::Field &RecordTable::field(const QString &name) const
{
    for (const Field &f : fields_)
        if (f.name == name)
            return f;
    throw HdfError(QStringLiteral("%1 has no field \"%2\"").arg(dataset_, name), QString());
}

QString RecordTable::text(size_t row, const QString &name) const
{
    const Field &f = field(name);
    if (f.kind != Field::Text)
        throw HdfError(QStringLiteral("%1: the field \"%2\" is not text").arg(dataset_, name), QString());
    // The row's record starts at row * recordSize_; row 3 of 48-byte records with the field at
    // offset 8 begins at byte 152. The caller keeps row below rows_.
    return slotText(bytes_.data() + row * recordSize_ + f.offset, f.size, f.utf8);
}

double RecordTable::number(size_t row, const QString &name) const
{
    const Field &f = field(name);
    const unsigned char *p = bytes_.data() + row * recordSize_ + f.offset;
    // memcpy copies the field's bytes into a value of the field's own type, so a member at any
    // offset is read without an aligned access and is then widened to double.
    const auto get = [p](auto v) {
        std::memcpy(&v, p, sizeof v);
        return double(v);
    };
    // Sizes other than those listed, and text or other kinds, fall through to the throw below.
    switch (f.kind) {
    case Field::Float:
        if (f.size == sizeof(float))
            return get(float());
        if (f.size == sizeof(double))
            return get(double());
        break;
    case Field::Signed:
        switch (f.size) {
        case 1: return get(std::int8_t());
        case 2: return get(std::int16_t());
        case 4: return get(std::int32_t());
        case 8: return get(std::int64_t());
        }
        break;
    case Field::Unsigned:
        switch (f.size) {
        case 1: return get(std::uint8_t());
        case 2: return get(std::uint16_t());
        case 4: return get(std::uint32_t());
        case 8: return get(std::uint64_t());
        }
        break;
    default:
        break;
    }
    throw HdfError(QStringLiteral("%1: the field \"%2\" is not a number").arg(dataset_, name), QString());
}

// ---- File --------------------------------------------------------------------------------------------

bool File::isHdf5(const QString &path)
{
    QuietErrors quiet;
    // A missing file and a negative probe both answer false; the stack is cleared so the probe
    // leaves no reasons behind.
    const bool yes = QFileInfo(path).isFile() && H5Fis_hdf5(local(path).constData()) > 0;
    H5Eclear2(H5E_DEFAULT);
    return yes;
}

File File::open(const QString &path)
{
    QuietErrors quiet;
    if (!QFileInfo(path).isFile())
        throw HdfError(QStringLiteral("%1 is not there").arg(path), QString());
    const QByteArray name = local(path);
    // H5Fis_hdf5 gives 0 for a file of another format and a negative value on error; both throw,
    // with whatever reasons the library left.
    const htri_t isHdf = H5Fis_hdf5(name.constData());
    if (isHdf <= 0) {
        const QString why = reason();
        throw HdfError(QStringLiteral("%1 is not an HDF5 file").arg(path), why);
    }
    // Closing the file closes whatever the library still holds open in it, also after a failure
    // inside a damaged file.
    Id access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    // If the property list cannot be made, the file opens with default access instead.
    if (access.valid())
        H5Pset_fclose_degree(access.get(), H5F_CLOSE_STRONG);
    const hid_t id = H5Fopen(name.constData(), H5F_ACC_RDONLY, access.valid() ? access.get() : H5P_DEFAULT);
    if (id < 0)
        throw HdfError(QStringLiteral("%1 cannot be opened as an HDF5 file").arg(path), reason());
    return File(id);
}

File::File(File &&other) noexcept : id_(other.id_)
{
    other.id_ = -1;
}

File &File::operator=(File &&other) noexcept
{
    // The file held before is closed first; assigning a File to itself leaves it as it is.
    if (this != &other) {
        if (id_ >= 0)
            H5Fclose(id_);
        id_ = other.id_;
        other.id_ = -1;
    }
    return *this;
}

File::~File()
{
    if (id_ >= 0) {
        // Errors from the close are neither printed nor left on the stack for a later reason().
        QuietErrors quiet;
        H5Fclose(id_);
        H5Eclear2(H5E_DEFAULT);
    }
}

bool File::exists(const QString &path) const
{
    QuietErrors quiet;
    QString at;
    // Each prefix is tested in turn, "Results" and then "Results/Unsteady", so a missing middle
    // group gives false; the leading slash is dropped and names are looked up from the file's
    // root.
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at += (at.isEmpty() ? QString() : QStringLiteral("/")) + part;
        if (H5Lexists(id_, local(at).constData(), H5P_DEFAULT) <= 0) {
            H5Eclear2(H5E_DEFAULT);
            return false;
        }
    }
    // An empty path or "/" has no parts and answers false.
    return !at.isEmpty();
}

File::Kind File::kindOf(const QString &path) const
{
    // The existence check comes first, so an absent path gives Missing instead of an open error.
    if (!exists(path))
        return Kind::Missing;
    QuietErrors quiet;
    Id object(H5Oopen(id_, local(path).constData(), H5P_DEFAULT), H5Oclose);
    if (!object.valid())
        throw HdfError(QStringLiteral("%1 cannot be opened").arg(path), reason());
    // Named datatypes and any other object types come back as Other.
    switch (H5Iget_type(object.get())) {
    case H5I_GROUP:
        return Kind::Group;
    case H5I_DATASET:
        return Kind::Dataset;
    default:
        return Kind::Other;
    }
}

bool File::isGroup(const QString &path) const
{
    return kindOf(path) == Kind::Group;
}

bool File::isDataset(const QString &path) const
{
    return kindOf(path) == Kind::Dataset;
}

QStringList File::members(const QString &groupPath) const
{
    QuietErrors quiet;
    Id group(H5Gopen2(id_, local(groupPath).constData(), H5P_DEFAULT), H5Gclose);
    if (!group.valid())
        throw HdfError(QStringLiteral("%1 cannot be opened").arg(groupPath), reason());
    H5G_info_t info;
    if (H5Gget_info(group.get(), &info) < 0)
        throw HdfError(QStringLiteral("%1: its members cannot be listed").arg(groupPath), reason());
    QStringList out;
    for (hsize_t i = 0; i < info.nlinks; ++i) {
        // Members are listed by name index in increasing order; the first call with no buffer
        // gives the length, the second fills n bytes plus the terminating NUL.
        const ssize_t n = H5Lget_name_by_idx(group.get(), ".", H5_INDEX_NAME, H5_ITER_INC, i, nullptr, 0, H5P_DEFAULT);
        if (n < 0)
            throw HdfError(QStringLiteral("%1: its members cannot be listed").arg(groupPath), reason());
        QByteArray name(qsizetype(n) + 1, '\0');
        H5Lget_name_by_idx(group.get(), ".", H5_INDEX_NAME, H5_ITER_INC, i, name.data(), size_t(n) + 1, H5P_DEFAULT);
        name.truncate(qsizetype(n));
        out << QString::fromUtf8(name);
    }
    return out;
}

std::optional<QString> File::textAttribute(const QString &objectPath, const QString &name) const
{
    QuietErrors quiet;
    // An empty path stands for the root group.
    const QByteArray object = local(objectPath.isEmpty() ? QStringLiteral("/") : objectPath);
    const QByteArray attr = local(name);
    // Existence is checked part by part first, so an absent object gives nothing rather than a
    // library error.
    if (objectPath != QLatin1String("/") && !objectPath.isEmpty() && !exists(objectPath))
        return std::nullopt;
    if (H5Aexists_by_name(id_, object.constData(), attr.constData(), H5P_DEFAULT) <= 0) {
        H5Eclear2(H5E_DEFAULT);
        return std::nullopt;
    }
    const QString what = QStringLiteral("The attribute \"%1\" of %2").arg(name, objectPath);
    Id a(H5Aopen_by_name(id_, object.constData(), attr.constData(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
    if (!a.valid())
        throw HdfError(what + QStringLiteral(" cannot be opened"), reason());
    Id type(H5Aget_type(a.get()), H5Tclose);
    // An attribute that is not text gives nothing, rather than an error.
    if (!type.valid() || H5Tget_class(type.get()) != H5T_STRING)
        return std::nullopt;
    Id space(H5Aget_space(a.get()), H5Sclose);
    const hssize_t count = space.valid() ? H5Sget_simple_extent_npoints(space.get()) : -1;
    // An attribute must hold at least one element and no more than kMostValues.
    if (count < 1 || count > hssize_t(kMostValues))
        throw HdfError(what + QStringLiteral(" cannot be read"), reason());
    // The library allocates each variable-length string; they are read in the attribute's own
    // character set and handed back with H5Dvlen_reclaim once the first is copied. Only the first
    // element is returned.
    if (H5Tis_variable_str(type.get()) > 0) {
        std::vector<char *> texts(size_t(count), nullptr);
        Id memory(H5Tcopy(H5T_C_S1), H5Tclose);
        H5Tset_size(memory.get(), H5T_VARIABLE);
        H5Tset_cset(memory.get(), H5Tget_cset(type.get()));
        if (H5Aread(a.get(), memory.get(), texts.data()) < 0)
            throw HdfError(what + QStringLiteral(" cannot be read"), reason());
        const QString first = texts[0] ? QString::fromUtf8(texts[0]).trimmed() : QString();
        H5Dvlen_reclaim(memory.get(), space.get(), H5P_DEFAULT, texts.data());
        return first;
    }
    const size_t size = H5Tget_size(type.get());
    // size bounds the slot width; all count slots are read, but only the first is decoded.
    if (size == 0 || size > 1'000'000)
        throw HdfError(what + QStringLiteral(" cannot be read"), reason());
    std::vector<unsigned char> bytes = allocate<unsigned char>(size * size_t(count), what);
    if (H5Aread(a.get(), type.get(), bytes.data()) < 0)
        throw HdfError(what + QStringLiteral(" cannot be read"), reason());
    return slotText(bytes.data(), size, isUtf8(type.get())).trimmed();
}

NumberTable File::numbers(const QString &path) const
{
    QuietErrors quiet;
    Id d = openDataset(id_, path);
    Id type(H5Dget_type(d.get()), H5Tclose);
    const H5T_class_t kind = type.valid() ? H5Tget_class(type.get()) : H5T_NO_CLASS;
    // Anything other than integer or floating-point data, or a type that cannot be read, throws.
    if (kind != H5T_FLOAT && kind != H5T_INTEGER)
        throw HdfError(QStringLiteral("%1 does not hold numbers").arg(path), reason());
    NumberTable t;
    std::tie(t.rows, t.columns) = shapeOf(d.get(), path);
    // Every numeric type is converted to double by the library during the read; values run row by
    // row, so row r, column c sits at r * columns + c.
    t.values = allocate<double>(t.rows * t.columns, path);
    // An empty dataset skips the read, so no zero-sized buffer is passed to the library.
    if (!t.values.empty())
        readAll(d.get(), H5T_NATIVE_DOUBLE, t.values.data(), path);
    return t;
}

QStringList File::texts(const QString &path) const
{
    QuietErrors quiet;
    Id d = openDataset(id_, path);
    Id type(H5Dget_type(d.get()), H5Tclose);
    // Variable-length text is refused here; only fixed-length slots are decoded.
    if (!type.valid() || H5Tget_class(type.get()) != H5T_STRING || H5Tis_variable_str(type.get()) > 0)
        throw HdfError(QStringLiteral("%1 does not hold fixed-length text").arg(path), reason());
    const auto [rows, columns] = shapeOf(d.get(), path);
    const size_t size = H5Tget_size(type.get());
    if (size == 0 || size > 1'000'000)
        throw HdfError(QStringLiteral("%1 cannot be read").arg(path), reason());
    const size_t count = rows * columns;
    std::vector<unsigned char> bytes = allocate<unsigned char>(count * size, path);
    if (count > 0)
        readAll(d.get(), type.get(), bytes.data(), path);
    QStringList out;
    for (size_t i = 0; i < count; ++i)
        out << slotText(bytes.data() + i * size, size, isUtf8(type.get()));
    return out;
}

RecordTable File::records(const QString &path) const
{
    QuietErrors quiet;
    Id d = openDataset(id_, path);
    Id fileType(H5Dget_type(d.get()), H5Tclose);
    if (!fileType.valid() || H5Tget_class(fileType.get()) != H5T_COMPOUND)
        throw HdfError(QStringLiteral("%1 is not a table of records").arg(path), reason());
    // Record size and member offsets come from the native memory layout, with members in ascending
    // order, which can differ from the file's layout.
    Id memory(H5Tget_native_type(fileType.get(), H5T_DIR_ASCEND), H5Tclose);
    if (!memory.valid())
        throw HdfError(QStringLiteral("%1: its records cannot be read").arg(path), reason());
    const auto [rows, columns] = shapeOf(d.get(), path);
    // Only a one-dimensional list of records, or a single scalar record, is accepted.
    if (columns != 1)
        throw HdfError(QStringLiteral("%1 is not a list of records").arg(path), QString());
    RecordTable t;
    t.dataset_ = path;
    t.rows_ = rows;
    t.recordSize_ = H5Tget_size(memory.get());
    const int members = H5Tget_nmembers(memory.get());
    if (t.recordSize_ == 0 || t.recordSize_ > 1'000'000 || members < 0)
        throw HdfError(QStringLiteral("%1: its records cannot be read").arg(path), reason());
    for (int i = 0; i < members; ++i) {
        RecordTable::Field f;
        char *name = H5Tget_member_name(memory.get(), unsigned(i));
        if (name) {
            f.name = QString::fromUtf8(name);
            H5free_memory(name);
        }
        f.offset = H5Tget_member_offset(memory.get(), unsigned(i));
        Id member(H5Tget_member_type(memory.get(), unsigned(i)), H5Tclose);
        f.size = member.valid() ? H5Tget_size(member.get()) : 0;
        switch (member.valid() ? H5Tget_class(member.get()) : H5T_NO_CLASS) {
        case H5T_STRING:
            // Variable-length strings are marked Other, so text() and number() both refuse them.
            f.kind = H5Tis_variable_str(member.get()) > 0 ? RecordTable::Field::Other : RecordTable::Field::Text;
            f.utf8 = isUtf8(member.get());
            break;
        case H5T_FLOAT:
            f.kind = RecordTable::Field::Float;
            break;
        case H5T_INTEGER:
            f.kind = H5Tget_sign(member.get()) == H5T_SGN_NONE ? RecordTable::Field::Unsigned : RecordTable::Field::Signed;
            break;
        default:
            f.kind = RecordTable::Field::Other;
            break;
        }
        // A field reaching past the end of the record would let text() and number() read beyond
        // it, so the table is rejected.
        if (f.offset + f.size > t.recordSize_)
            throw HdfError(QStringLiteral("%1: its records cannot be read").arg(path), QString());
        t.fields_.push_back(std::move(f));
    }
    // The byte total is held to kMostValues: with 48-byte records, more than 4166666 rows throw.
    if (rows > kMostValues / t.recordSize_)
        throw HdfError(QStringLiteral("%1 claims more records than a plan results file holds").arg(path), QString());
    t.bytes_ = allocate<unsigned char>(rows * t.recordSize_, path);
    if (rows > 0) {
        readAll(d.get(), memory.get(), t.bytes_.data(), path);
        // Variable-length members (HEC-RAS writes none) were given memory by the library.
        Id space(H5Dget_space(d.get()), H5Sclose);
        if (space.valid())
            H5Dvlen_reclaim(memory.get(), space.get(), H5P_DEFAULT, t.bytes_.data());
    }
    return t;
}

} // namespace tambril::hdf
