/*
 * Implements the spooler interface on Windows. Every UTF-8 text is converted to UTF-16 and passed
 * to the wide-character Win32 and winspool functions. Spooler calls return 0 on success and
 * otherwise the thread's last error; lastError turns a zero last error into winerror::genFailure,
 * so a failed call never reads as success. Texts that go into winspool structures are held in
 * WideBuffer objects, because the structures keep only pointers and those buffers must outlive the
 * call. File checks use file handles and attributes, and messages appear as message boxes titled
 * with messageTitle.
 */
#include "installer/win32Spooler.h"

#include "installer/installer.h"

#include <windows.h>
#include <winspool.h>

namespace tambril::installer {

namespace {

// A wide text the calls may write into (the Win32 structures take non-const pointers).
struct WideBuffer {
    // The converted text lives as long as the buffer; get points into it, so a structure filled
    // from it is valid only within the buffer's scope.
    explicit WideBuffer(const std::string &text) : text(toWide(text)) {}
    wchar_t *get() { return text.data(); }
    std::wstring text;
};

std::uint32_t lastError()
{
    const DWORD e = GetLastError();
    // A failing call that left no error code still gives a nonzero code, which keeps the rule that
    // 0 means success.
    return e ? static_cast<std::uint32_t>(e) : winerror::genFailure;
}

} // namespace

std::string toUtf8(const wchar_t *text)
{
    // A null or empty text gives an empty string without a conversion call.
    if (!text || !*text)
        return {};
    // -1 makes the count include the terminating zero, so L"ab" gives 3 and a two-character
    // string. A failed conversion gives 0, and both that and 1 give empty.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string result(static_cast<std::size_t>(size - 1), '\0');
    // The size bytes written include the zero, which lands on the string's own terminator.
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring toWide(const std::string &text)
{
    if (text.empty())
        return {};
    // As in toUtf8, the count includes the terminating zero, and the string is sized one shorter.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (size <= 1)
        return {};
    std::wstring result(static_cast<std::size_t>(size - 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, result.data(), size);
    return result;
}

std::uint32_t Win32Spooler::version()
{
    return static_cast<std::uint32_t>(GetVersion());
}

std::optional<std::string> Win32Spooler::modulePath()
{
    // 32768 wide characters is the longest path Windows accepts. A return equal to the buffer size
    // means the path was cut, so that case gives nullopt too.
    std::wstring path(32768, L'\0');
    const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (size == 0 || size >= path.size())
        return std::nullopt;
    path.resize(size);
    return toUtf8(path.c_str());
}

std::vector<std::string> Win32Spooler::profileSection(const std::string &file, const std::string &section,
                                                      std::size_t bufferSize)
{
    // bufferSize counts wide characters here, not bytes.
    std::wstring buffer(bufferSize, L'\0');
    const DWORD size = GetPrivateProfileSectionW(toWide(section).c_str(), buffer.data(), static_cast<DWORD>(bufferSize),
                                                 toWide(file).c_str());
    std::vector<std::string> lines;
    // The buffer holds zero-ended lines followed by an empty one. The loop stops at the returned
    // size or at the first empty line, whichever comes first.
    for (std::size_t start = 0; start < size && buffer[start];) {
        const std::size_t end = buffer.find(L'\0', start);
        lines.push_back(toUtf8(buffer.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return lines;
}

std::string Win32Spooler::profileString(const std::string &file, const std::string &section, const std::string &key,
                                        const std::string &fallback, std::size_t bufferSize)
{
    std::wstring buffer(bufferSize, L'\0');
    const DWORD size = GetPrivateProfileStringW(toWide(section).c_str(), toWide(key).c_str(), toWide(fallback).c_str(),
                                                buffer.data(), static_cast<DWORD>(bufferSize), toWide(file).c_str());
    // size does not count the terminating zero; the resize drops the unused zeros before the
    // conversion.
    buffer.resize(size);
    return toUtf8(buffer.c_str());
}

std::optional<std::string> Win32Spooler::printerDriverDirectory()
{
    wchar_t folder[MAX_PATH + 1] = {};
    DWORD needed = 0;
    // Null server and environment ask for the local machine's folder in the current environment.
    // The byte count leaves out one wchar_t, so the array always keeps a closing zero.
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder - sizeof(wchar_t),
                                    &needed))
        return std::nullopt;
    return toUtf8(folder);
}

std::uint32_t Win32Spooler::openPrinter(const std::string &name, std::uint32_t access, const std::string &dataType,
                                        PrinterHandle &handle)
{
    WideBuffer printer(name), type(dataType);
    PRINTER_DEFAULTSW defaults{};
    defaults.pDatatype = type.get();
    defaults.DesiredAccess = access;
    HANDLE h = nullptr;
    if (!OpenPrinterW(printer.get(), &h, &defaults)) {
        // On failure the handle is set to 0, so the caller is never left with an old value.
        handle = 0;
        return lastError();
    }
    handle = reinterpret_cast<PrinterHandle>(h);
    return 0;
}

std::uint32_t Win32Spooler::deletePrinter(PrinterHandle handle)
{
    return DeletePrinter(reinterpret_cast<HANDLE>(handle)) ? 0 : lastError();
}

std::uint32_t Win32Spooler::closePrinter(PrinterHandle handle)
{
    return ClosePrinter(reinterpret_cast<HANDLE>(handle)) ? 0 : lastError();
}

std::uint32_t Win32Spooler::deletePrinterDriver(const std::string &name)
{
    WideBuffer driver(name);
    return DeletePrinterDriverW(nullptr, nullptr, driver.get()) ? 0 : lastError();
}

std::uint32_t Win32Spooler::addPrinterDriver(const DriverInfo3 &driver)
{
    WideBuffer name(driver.name), environment(driver.environment), path(driver.driverPath), data(driver.dataFile),
        config(driver.configFile), help(driver.helpFile), dataType(driver.defaultDataType);
    // Zero-terminated names, ended by an empty name.
    std::wstring dependent;
    for (const std::string &file : driver.dependentFiles) {
        dependent += toWide(file);
        dependent += L'\0';
    }
    // This zero ends the list: {"a.dll"} becomes "a.dll", a zero, then this zero. With no files,
    // the list is one empty name.
    dependent += L'\0';
    WideBuffer monitor(driver.monitorName);

    DRIVER_INFO_3W info{};
    info.cVersion = driver.version;
    info.pName = name.get();
    info.pEnvironment = environment.get();
    info.pDriverPath = path.get();
    info.pDataFile = data.get();
    info.pConfigFile = config.get();
    info.pHelpFile = help.get();
    info.pDependentFiles = dependent.data();
    // An empty monitor name is passed as a null pointer, not as an empty text.
    info.pMonitorName = driver.monitorName.empty() ? nullptr : monitor.get();
    info.pDefaultDataType = dataType.get();
    // Level 3 tells the spooler that the structure is a DRIVER_INFO_3W.
    return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)) ? 0 : lastError();
}

std::uint32_t Win32Spooler::addPrinter(const PrinterInfo2 &printer, PrinterHandle &handle)
{
    WideBuffer name(printer.printerName), port(printer.portName), driver(printer.driverName),
        processor(printer.printProcessor);
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.get();
    info.pPortName = port.get();
    info.pDriverName = driver.get();
    info.pPrintProcessor = processor.get();
    info.Attributes = printer.attributes;
    // On success AddPrinterW returns a handle to the new printer, which is to be released with
    // closePrinter.
    const HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (!h) {
        handle = 0;
        return lastError();
    }
    handle = reinterpret_cast<PrinterHandle>(h);
    return 0;
}

bool Win32Spooler::copyFile(const std::string &from, const std::string &to)
{
    // FALSE for the fail-if-exists flag means an existing target is overwritten.
    return CopyFileW(toWide(from).c_str(), toWide(to).c_str(), FALSE) != 0;
}

bool Win32Spooler::deleteFile(const std::string &path)
{
    return DeleteFileW(toWide(path).c_str()) != 0;
}

namespace {

// The identity of an existing file: its volume and index; false when it cannot be opened.
bool fileIdentity(const std::string &path, BY_HANDLE_FILE_INFORMATION &info)
{
    // Access 0 with backup semantics opens folders as well as files that cannot be read, which is
    // enough to learn their identity.
    const HANDLE h = CreateFileW(toWide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
}

} // namespace

bool Win32Spooler::sameFile(const std::string &a, const std::string &b)
{
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    // The volume serial number and the 64-bit file index together name one file; links and other
    // names of the same file give the same values.
    return fileIdentity(a, first) && fileIdentity(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

std::string Win32Spooler::unreadableFile(const std::string &path)
{
    const std::wstring wide = toWide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD e = GetLastError();
        // A missing file or folder gives empty text, as in the POSIX version; other failures give
        // the system's reason.
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? std::string() : errorText(e);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return "it is a folder";
    // Opening for reading proves that the file can be read. Sharing read and write lets a file
    // that another program holds open still open here.
    const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return errorText(lastError());
    CloseHandle(h);
    return {};
}

void Win32Spooler::message(const std::string &text, Icon icon)
{
    // Icon::none keeps plain MB_OK, a box with no icon.
    UINT style = MB_OK;
    if (icon == Icon::error)
        style |= MB_ICONERROR;
    else if (icon == Icon::warning)
        style |= MB_ICONWARNING;
    else if (icon == Icon::information)
        style |= MB_ICONINFORMATION;
    MessageBoxW(nullptr, toWide(text).c_str(), toWide(messageTitle).c_str(), style);
}

std::string Win32Spooler::errorText(std::uint32_t code)
{
    wchar_t *text = nullptr;
    // The system allocates the text, which is freed with LocalFree below. LANG_USER_DEFAULT asks
    // for the user's language, and IGNORE_INSERTS leaves placeholders such as %1 as they are,
    // since no arguments are given.
    const DWORD size = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, LANG_USER_DEFAULT, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    // When the system has no text for the code (size 0), the fixed English text is used.
    std::string result = size ? toUtf8(text) : windowsErrorText(code);
    if (text)
        LocalFree(text);
    // The system's texts end in a line break, which is removed so the text fits inside a sentence.
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r'))
        result.pop_back();
    return result;
}

} // namespace tambril::installer
