// What the printer installer asks of the system it runs on: its own file's path, the private-profile
// reader, the print spooler, copies into the driver folder and the messages of the report option.
// Plain C++ without Qt, so that one installer builds for Windows (Win32Spooler) and elsewhere
// (CupsSpooler over the CUPS scheduler; RecordingSpooler for the tests).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tambril::installer {

// The folder separator of the system's paths.
#ifdef _WIN32
constexpr char folderSeparator = '\\';
#else
constexpr char folderSeparator = '/';
#endif

using PrinterHandle = std::uintptr_t;

// The Windows error codes the installer's spoolers give.
namespace winerror {
constexpr std::uint32_t fileNotFound = 2;
constexpr std::uint32_t pathNotFound = 3;
constexpr std::uint32_t accessDenied = 5;
constexpr std::uint32_t invalidHandle = 6;
constexpr std::uint32_t genFailure = 31;
constexpr std::uint32_t invalidParameter = 87;
constexpr std::uint32_t insufficientBuffer = 122;
constexpr std::uint32_t rpcServerUnavailable = 1722;
constexpr std::uint32_t unknownPort = 1796;
constexpr std::uint32_t unknownPrinterDriver = 1797;
constexpr std::uint32_t unknownPrintProcessor = 1798;
constexpr std::uint32_t invalidPrinterName = 1801;
constexpr std::uint32_t printerAlreadyExists = 1802;
constexpr std::uint32_t invalidEnvironment = 1805;
} // namespace winerror

// The English text Windows gives for the codes above ("Windows error N" for any other).
std::string windowsErrorText(std::uint32_t code);

// A printer driver as the spooler's level-3 description has it. Paths are full paths; dependent
// files are plain names in the driver folder.
struct DriverInfo3 {
    std::uint32_t version = 0;
    std::string name;
    std::string environment;
    std::string driverPath;
    std::string dataFile;
    std::string configFile;
    std::string helpFile;
    std::vector<std::string> dependentFiles;
    std::string monitorName;
    std::string defaultDataType;
};

// A printer as the spooler's level-2 description has it (the fields the installer sets).
struct PrinterInfo2 {
    std::string printerName;
    std::string portName;
    std::string driverName;
    std::string printProcessor;
    std::uint32_t attributes = 0;
};

enum class Icon { none, error, warning, information };

// Every text is UTF-8 (on Windows the implementation speaks the wide-character calls).
// The spooler calls give 0 on success, else the system's error code.
class Spooler {
public:
    virtual ~Spooler() = default;

    // The value of GetVersion: major version in the lowest byte, build bits above.
    virtual std::uint32_t version() = 0;
    // The full path of the program's own file; nullopt when it cannot be had.
    virtual std::optional<std::string> modulePath() = 0;

    // The lines of a section of a profile file, as "key=value" (or the bare line), within a buffer
    // of bufferSize bytes; empty when the file or the section is missing.
    virtual std::vector<std::string> profileSection(const std::string &file, const std::string &section,
                                                    std::size_t bufferSize) = 0;
    // The value of a key (fallback when missing), at most bufferSize - 1 characters.
    virtual std::string profileString(const std::string &file, const std::string &section, const std::string &key,
                                      const std::string &fallback, std::size_t bufferSize) = 0;

    // The printer driver folder of the local machine, without a separator at its end; nullopt
    // when the spooler cannot give it.
    virtual std::optional<std::string> printerDriverDirectory() = 0;
    virtual std::uint32_t openPrinter(const std::string &name, std::uint32_t access, const std::string &dataType,
                                      PrinterHandle &handle) = 0;
    virtual std::uint32_t deletePrinter(PrinterHandle handle) = 0;
    virtual std::uint32_t closePrinter(PrinterHandle handle) = 0;
    // Deletes a driver of the local machine for the current environment.
    virtual std::uint32_t deletePrinterDriver(const std::string &name) = 0;
    virtual std::uint32_t addPrinterDriver(const DriverInfo3 &driver) = 0;
    virtual std::uint32_t addPrinter(const PrinterInfo2 &printer, PrinterHandle &handle) = 0;

    // Copies a file, replacing the target; false when it failed.
    virtual bool copyFile(const std::string &from, const std::string &to) = 0;
    virtual bool deleteFile(const std::string &path) = 0;
    // Whether two paths name one existing file (through links, or the same folder by two names).
    virtual bool sameFile(const std::string &a, const std::string &b) = 0;
    // Why a file that is there cannot be read as a file ("it is a folder", the system's reason);
    // empty when it can, or when nothing is there.
    virtual std::string unreadableFile(const std::string &path) = 0;

    // A message to the person: a message box on Windows, a line on standard error elsewhere.
    virtual void message(const std::string &text, Icon icon) = 0;
    // The system's text for an error code, in the user's language where the system has it.
    virtual std::string errorText(std::uint32_t code) = 0;
};

} // namespace tambril::installer
