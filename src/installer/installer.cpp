/*
 * Runs the printer installer against a Spooler. It parses the command line, maps the spooler's
 * version to a Windows kind and checks the information file beside the program. It then removes
 * any previous printer and driver of its DriverName and, unless only removal was asked, installs
 * them again. Installation copies each [Files] entry into the driver folder, adds a driver
 * described by [Files] and [Strings], then a local printer of the same name on LPT1:, and for kind
 * 3 deletes the installer's copies again. Results are Windows error codes or negative installer
 * codes, which the report functions turn into messages.
 */
#include "installer/installer.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace tambril::installer {

namespace {

// Buffer limit for driver names and [Files] values read from the information file.
constexpr std::size_t stringBytes = 32767;
constexpr std::size_t dataTypeBytes = 30; // at most 29 characters
constexpr const char *printerPort = "LPT1:";
constexpr const char *printProcessor = "WinPrint";
constexpr std::uint32_t localPrinter = 64; // PRINTER_ATTRIBUTE_LOCAL

// The program's folder, up to and including the last separator, or the result code for a path
// that cannot be had (first) or has no folder (second).
struct ProgramFolder {
    std::string folder;
    int error = 0;
};

// Strips the program file's name from the module path and keeps the trailing separator, so file
// names can be appended directly. The caller picks the codes: runInstaller passes -1 and -2,
// install -3 and -4, so the reports can tell which stage lost the path.
ProgramFolder programFolder(Spooler &spooler, std::pair<int, int> codes)
{
    const std::optional<std::string> path = spooler.modulePath();
    if (!path)
        return {{}, codes.first};
    const std::size_t end = path->rfind(folderSeparator);
    if (end == std::string::npos)
        return {{}, codes.second};
    return {path->substr(0, end + 1), 0};
}

// Compares byte by byte, ignoring case; strings of different lengths never match.
bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Only spaces and tabs are dropped, and only at the front: for the line "a= b.ppd " the value
// becomes "b.ppd " with its trailing blank.
std::string dropLeadingBlanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return std::string(text.substr(i));
}

// What removal and installation read from the information file.
struct Strings {
    std::string driverName;
    std::string dataType;
};

// DriverName defaults to empty and DefaultDataType to RAW; the data type is read with a 30-byte
// buffer.
Strings readStrings(Spooler &spooler, const std::string &informationFile)
{
    return {spooler.profileString(informationFile, "Strings", "DriverName", "", stringBytes),
            spooler.profileString(informationFile, "Strings", "DefaultDataType", "RAW", dataTypeBytes)};
}

// An information file that cannot be read, or whose DriverName is not a plain name, stops the run
// before anything is removed or installed: the spooler and the CUPS layer take the name as a part
// of their paths. The error code, or 0 (a missing program path is left to removal and
// installation, which have their own codes for it).
int refuseInformation(Spooler &spooler, const Options &options, const ProgramFolder &program)
{
    // A missing program path is not an error here; removePrevious and install report it with their
    // own codes.
    if (program.error)
        return 0;
    const std::string informationFile = program.folder + informationFileName;
    // unreadableFile gives a reason, or empty text when the file can be read.
    if (const std::string why = spooler.unreadableFile(informationFile); !why.empty()) {
        if (options.report)
            spooler.message(informationFile + " cannot be read (" + why + "); nothing was removed or installed",
                            Icon::error);
        return static_cast<int>(winerror::accessDenied);
    }
    const std::string name = readStrings(spooler, informationFile).driverName;
    // An empty DriverName passes here; sayMissingName only warns about it, and the spooler calls
    // are left to reject it.
    if (const std::optional<std::string> why = name.empty() ? std::nullopt : refusedFileName(name)) {
        if (options.report)
            spooler.message("DriverName \"" + name + "\" in [Strings] of " + informationFile +
                                " is not a plain name (" + *why + "); nothing was removed or installed",
                            Icon::error);
        return static_cast<int>(winerror::invalidPrinterName);
    }
    return 0;
}

void sayMissingName(Spooler &spooler, const Options &options, const Strings &strings, const std::string &informationFile)
{
    if (options.report && strings.driverName.empty())
        spooler.message("No DriverName in the [Strings] section of " + informationFile, Icon::warning);
}

// Removes the printer and the driver of a previous installation: 0, -1 or -2 (no program path),
// or the last Windows error.
int removePrevious(Spooler &spooler, const Options &options, const ProgramFolder &program)
{
    if (program.error)
        return program.error;
    const std::string informationFile = program.folder + informationFileName;
    const Strings strings = readStrings(spooler, informationFile);
    sayMissingName(spooler, options, strings, informationFile);

    std::uint32_t error = 0;
    PrinterHandle printer = 0;
    // Delete and close run only on an opened printer, and the close follows the delete even when
    // the delete fails. The driver is deleted whether or not a printer was found. Each later
    // failure overwrites the earlier one: with no queue but an installed driver, the open error is
    // returned even though the driver is removed.
    if (const std::uint32_t e = spooler.openPrinter(strings.driverName, printerAllAccess, strings.dataType, printer)) {
        error = e;
    } else {
        if (const std::uint32_t e2 = spooler.deletePrinter(printer))
            error = e2;
        if (const std::uint32_t e2 = spooler.closePrinter(printer))
            error = e2;
    }
    if (const std::uint32_t e = spooler.deletePrinterDriver(strings.driverName))
        error = e;
    return static_cast<int>(error);
}

// result is 0, a negative installer code, a positive Windows error, or the failureCode of the two
// counts.
struct Installation {
    int result = 0;
    int failedCopies = 0;
    int failedDeletions = 0;
};

Installation install(Spooler &spooler, int kind, const Options &options)
{
    Installation outcome;
    // No driver directory gives -1 and an empty one -2; a missing program path then gives -3 or
    // -4.
    const std::optional<std::string> driverDirectory = spooler.printerDriverDirectory();
    if (!driverDirectory) {
        outcome.result = -1;
        return outcome;
    }
    if (driverDirectory->empty()) {
        outcome.result = -2;
        return outcome;
    }
    const std::string driverFolder = *driverDirectory + folderSeparator;
    const ProgramFolder program = programFolder(spooler, {-3, -4});
    if (program.error) {
        outcome.result = program.error;
        return outcome;
    }
    const std::string informationFile = program.folder + informationFileName;

    // Every entry of [Files] is copied from the program's folder into the driver folder. Only plain
    // names are taken: nothing outside the driver folder is written or, later, deleted.
    std::vector<std::string> dependentFiles;
    std::vector<std::string> copied;
    for (const std::string &line : spooler.profileSection(informationFile, "Files", filesSectionBytes)) {
        // Lines without "=" are skipped, and the key is ignored: only the value after "=" names a
        // file.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = dropLeadingBlanks(std::string_view(line).substr(equals + 1));
        if (const std::optional<std::string> why = refusedFileName(name)) {
            if (options.report)
                spooler.message("\"" + name + "\" in [Files] of " + informationFile +
                                    " is not a plain file name in the program's folder (" + *why +
                                    "); it is not copied",
                                Icon::warning);
            // A refused name counts as a failed copy and is kept out of the driver's dependent
            // files.
            ++outcome.failedCopies;
            continue;
        }
        dependentFiles.push_back(name);
        // A kit kept in the driver folder itself (or reached from it through a link) is in place
        // already: it is neither copied onto itself nor, later, deleted as a copy.
        if (spooler.sameFile(program.folder + name, driverFolder + name))
            continue;
        if (spooler.copyFile(program.folder + name, driverFolder + name))
            copied.push_back(name);
        else
            ++outcome.failedCopies;
    }
    // Each driver path is a [Files] key's value joined to the driver folder; a missing or refused
    // value gives an empty path, which CupsSpooler rejects for the driver file.
    const auto driverPath = [&](const char *key) {
        const std::string name = spooler.profileString(informationFile, "Files", key, "", stringBytes);
        return name.empty() || refusedFileName(name) ? std::string() : driverFolder + name;
    };
    const Strings strings = readStrings(spooler, informationFile);

    DriverInfo3 driver;
    // The kind also serves as the driver version: kind 3 gives version 3 with "Windows NT x86",
    // and kind 0 gives version 0 with "Windows 4.0".
    driver.version = static_cast<std::uint32_t>(kind);
    driver.name = strings.driverName;
    driver.environment = kindEnvironment(kind);
    driver.driverPath = driverPath("DriverFile");
    driver.dataFile = driverPath("DataFile");
    driver.configFile = driverPath("ConfigFile");
    driver.helpFile = driverPath("HelpFile");
    driver.dependentFiles = dependentFiles;
    driver.defaultDataType = strings.dataType;

    // The printer is added only after its driver succeeds. Its handle is closed at once, and the
    // result of that close is ignored.
    std::uint32_t error = spooler.addPrinterDriver(driver);
    if (!error) {
        PrinterInfo2 printer;
        printer.printerName = strings.driverName;
        printer.portName = printerPort;
        printer.driverName = strings.driverName;
        printer.printProcessor = printProcessor;
        printer.attributes = localPrinter;
        PrinterHandle handle = 0;
        error = spooler.addPrinter(printer, handle);
        if (!error)
            spooler.closePrinter(handle);
    }
    // NT keeps its own copies of a driver's files: the installer's copies go again.
    if (kind == 3) {
        // Only files this run actually copied are deleted, so a kit already in the driver folder
        // is left alone; deletion happens even when adding the driver or the printer failed.
        for (const std::string &name : copied)
            if (!spooler.deleteFile(driverFolder + name))
                ++outcome.failedDeletions;
    }
    // A spooler error outranks file failures. With no error, 2 failed copies and 1 failed deletion
    // give -10*2 - 200*1 = -220.
    if (error)
        outcome.result = static_cast<int>(error);
    else if (outcome.failedCopies || outcome.failedDeletions)
        outcome.result = failureCode(outcome.failedCopies, outcome.failedDeletions);
    return outcome;
}

void reportRemoval(Spooler &spooler, int result)
{
    // -1 and -2 are the codes runInstaller passed to programFolder; any other non-zero value is a
    // Windows error.
    if (result == 0)
        spooler.message("Successfully uninstalled", Icon::none);
    else if (result == -1 || result == -2)
        spooler.message("Can't get module path", Icon::error);
    else
        spooler.message(spooler.errorText(static_cast<std::uint32_t>(result)), Icon::error);
}

void reportInstallation(Spooler &spooler, const Installation &outcome)
{
    const int result = outcome.result;
    // Negative results other than -1 to -4 are failureCode values; these are multiples of -10, so
    // they never collide with those codes, and they are shown as information rather than as an
    // error.
    if (result == 0)
        spooler.message("Successfully installed", Icon::none);
    else if (result == -3 || result == -4)
        spooler.message("Can't get module path", Icon::error);
    else if (result == -1 || result == -2)
        spooler.message("Can't get system folder for drivers path", Icon::error);
    else if (result > 0)
        spooler.message(spooler.errorText(static_cast<std::uint32_t>(result)), Icon::error);
    else
        spooler.message(failureText(outcome.failedCopies, outcome.failedDeletions), Icon::information);
}

} // namespace

std::string windowsErrorText(std::uint32_t code)
{
    switch (code) {
    case winerror::fileNotFound: return "The system cannot find the file specified.";
    case winerror::pathNotFound: return "The system cannot find the path specified.";
    case winerror::accessDenied: return "Access is denied.";
    case winerror::invalidHandle: return "The handle is invalid.";
    case winerror::genFailure: return "A device attached to the system is not functioning.";
    case winerror::invalidParameter: return "The parameter is incorrect.";
    case winerror::insufficientBuffer: return "The data area passed to a system call is too small.";
    case winerror::rpcServerUnavailable: return "The RPC server is unavailable.";
    case winerror::unknownPort: return "The specified port is unknown.";
    case winerror::unknownPrinterDriver: return "The printer driver is unknown.";
    case winerror::unknownPrintProcessor: return "The print processor is unknown.";
    case winerror::invalidPrinterName: return "The printer name is invalid.";
    case winerror::printerAlreadyExists: return "The printer already exists.";
    case winerror::invalidEnvironment: return "The environment specified is invalid.";
    // Codes that are not listed are shown by their decimal number.
    default: return "Windows error " + std::to_string(code);
    }
}

int windowsKind(std::uint32_t version)
{
    // The low byte is the major version, and bit 0x08000000 picks the family. Without that bit
    // only major 4 is supported (kind 0); with it, major 4 gives 2, major 5 gives 3 and any other
    // gives 1. CupsSpooler's 0x08930005 has the bit set and major 5, so it is kind 3.
    const std::uint32_t major = version & 0xFF;
    if ((version & 0x08000000u) == 0)
        return major == 4 ? 0 : -1;
    if (major == 4)
        return 2;
    if (major == 5)
        return 3;
    return 1;
}

std::string kindEnvironment(int kind)
{
    // Any kind other than 3 gets the Windows 4.0 environment.
    return kind == 3 ? "Windows NT x86" : "Windows 4.0";
}

Options scanCommandLine(std::string_view line)
{
    Options options;
    // First pass: every "-" anywhere, even inside a word, is read with the letter after it, so
    // "x-u" also asks for removal only.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '-')
            continue;
        // A "-" at the very end has no letter to read, so the pass ends.
        if (i + 1 == line.size())
            break;
        switch (line[i + 1]) {
        case 'L': case 'l': case 'R': case 'r': options.report = true; break;
        case 'U': case 'u': options.removeOnly = true; break;
        default: break;
        }
    }
    // Second pass: splits on spaces and tabs and judges whole words for help and unknown options;
    // letters already handled above are accepted here with no further effect.
    for (std::size_t start = 0; start < line.size();) {
        start = line.find_first_not_of(" \t", start);
        if (start == std::string_view::npos)
            break;
        // find_first_of yields npos for the last word, and min clamps that to the end of the line.
        const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
        const std::string_view word = line.substr(start, end - start);
        start = end;
        if (word == "/?" || equalNoCase(word, "--help")) {
            options.help = true;
            continue;
        }
        // A lone "-", or a word that does not start with "-", is neither help nor unknown.
        if (word.size() < 2 || word[0] != '-')
            continue;
        switch (word[1]) {
        case 'L': case 'l': case 'R': case 'r': case 'U': case 'u': break;
        case 'H': case 'h': case '?': options.help = true; break;
        default:
            // Only the first unknown word is kept: for "-q -z" it is "-q".
            if (options.unknown.empty())
                options.unknown = std::string(word);
        }
    }
    return options;
}

std::string usageText()
{
    return "usage: prninst [-L|-R] [-U]\n"
           "Installs the printer driver and the printer of the same name that PrnInst.inf beside the program\n"
           "describes, after removing a previous installation of them.\n"
           "  -L, -R      report the outcome\n"
           "  -U          only remove the printer and its driver\n"
           "  -h, --help  show this; nothing is removed or installed\n"
           "Exit codes: 0 done; -1 an unsupported Windows version; -1 to -4 no program path or no driver\n"
           "folder; a positive number is the system's error code; -10 per file not copied and -200 per file\n"
           "not deleted.";
}

std::optional<std::string> refusedFileName(std::string_view name)
{
    // The first matching reason is returned, so "a/.." reports the separator.
    if (name.empty())
        return "no name";
    if (name.find_first_of("/\\") != std::string_view::npos)
        return "it has a folder separator";
    if (name.find(':') != std::string_view::npos)
        return "it names a drive";
    if (name == "." || name == "..")
        return "it names a folder";
    return std::nullopt;
}

int failureCode(int failedCopies, int failedDeletions)
{
    // For 3 failed copies and 1 failed deletion: -30 - 200 = -230.
    return -10 * failedCopies - 200 * failedDeletions;
}

std::string failureText(int failedCopies, int failedDeletions)
{
    std::string text;
    // With nothing failed the text is empty; " and " appears only when both counts are non-zero.
    if (failedCopies)
        text += std::to_string(failedCopies) + " files can't copy";
    if (failedCopies && failedDeletions)
        text += " and ";
    if (failedDeletions)
        text += std::to_string(failedDeletions) + " files can't delete";
    return text;
}

int runInstaller(Spooler &spooler, std::string_view commandLine)
{
    const Options options = scanCommandLine(commandLine);
    // Help wins over an unknown option, and both return before the spooler is asked for anything.
    if (options.help) {
        spooler.message(usageText(), Icon::none);
        return 0;
    }
    if (!options.unknown.empty()) {
        spooler.message("Unknown option \"" + options.unknown + "\"; nothing was removed or installed.\n" + usageText(),
                        Icon::error);
        return static_cast<int>(winerror::invalidParameter);
    }
    const int kind = windowsKind(spooler.version());
    // Only kinds 0 and 3 go on; any other stops with -1 before the information file is read.
    if (!kindSupported(kind)) {
        if (options.report)
            spooler.message("Unsupported Windows version", Icon::error);
        return -1;
    }
    // The program's folder as removal looks for it (its own codes for a path that cannot be had).
    const ProgramFolder program = programFolder(spooler, {-1, -2});
    // The refusal comes before removal, so a bad information file leaves everything in place.
    if (const int refused = refuseInformation(spooler, options, program))
        return refused;
    const int removal = removePrevious(spooler, options, program);
    if (options.removeOnly) {
        if (options.report)
            reportRemoval(spooler, removal);
        return removal;
    }
    // Removal returns the open error when no earlier printer exists, so a first installation skips
    // this message but still installs.
    if (options.report && removal == 0)
        spooler.message("Previous driver of printer was succesfully uninstalled", Icon::none);
    const Installation outcome = install(spooler, kind, options);
    if (options.report)
        reportInstallation(spooler, outcome);
    return outcome.result;
}

} // namespace tambril::installer
