/*
 * Implements the installer's Spooler calls over a CUPS scheduler by running lpstat and lpadmin and
 * by keeping driver files in a per-user data folder. A driver exists only on disk:
 * addPrinterDriver stages copies plus a driver.inf record under installed/<name>, addPrinter reads
 * that record's DriverFile to hand the kept PPD to lpadmin, and deletePrinterDriver removes the
 * folder. Printers are tracked by handles mapped to queue names in printers_; openPrinter or
 * addPrinter issues them and only closePrinter releases them. Every failing call goes through
 * fail, which keeps a detail that errorText appends to the Windows message.
 */
#include "installer/cupsSpooler.h"

#include "installer/profileReader.h"
#include "installer/toolRun.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace tambril::installer {

namespace fs = std::filesystem;

namespace {

// The only environment addPrinterDriver accepts, and only together with driver version 3.
constexpr const char *environmentNT = "Windows NT x86";
// Name of the record written into each installed driver's folder; deletePrinterDriver and
// addPrinter treat a driver as installed only when this record is present.
constexpr const char *recordName = "driver.inf";

// Strips trailing newlines, carriage returns and spaces so that tool output joins the error text
// without a dangling line break; inner lines are kept, and all-blank input becomes empty.
std::string lastLines(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// What lpadmin's or lpstat's failure means in Windows terms.
std::uint32_t toolError(const ToolOutcome &run)
{
    // A tool that did not start or timed out counts as an unreachable scheduler. Otherwise the
    // output is matched by substring in this order, so text holding both "Unable to connect" and
    // "Forbidden" yields the server error, and unmatched text falls to the generic failure.
    if (!run.started || run.timedOut)
        return winerror::rpcServerUnavailable;
    const std::string &text = run.output;
    if (text.find("Unable to connect") != std::string::npos || text.find("Bad file descriptor") != std::string::npos)
        return winerror::rpcServerUnavailable;
    if (text.find("Forbidden") != std::string::npos || text.find("not authorized") != std::string::npos ||
        text.find("Unauthorized") != std::string::npos)
        return winerror::accessDenied;
    if (text.find("does not exist") != std::string::npos)
        return winerror::invalidPrinterName;
    return winerror::genFailure;
}

// True only when the first line starts with the PPD signature; rfind at position 0 is a prefix
// test. A missing or empty file reads an empty line and so gives false.
bool isPpd(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::string first;
    std::getline(in, first);
    return first.rfind("*PPD-Adobe:", 0) == 0;
}

} // namespace

// The data root must be an absolute path: an XDG_DATA_HOME that is unset, empty or relative falls
// back to HOME. With HOME=/home/ann and no XDG_DATA_HOME the result is
// /home/ann/.local/share/prninst; with neither usable there is no folder and the driver calls
// fail.
std::optional<fs::path> CupsSpooler::ownFolder()
{
    fs::path data;
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        data = xdg;
    else if (const char *home = std::getenv("HOME"); home && *home == '/')
        data = fs::path(home) / ".local" / "share";
    else
        return std::nullopt;
    return data / "prninst";
}

// Keeps the trimmed detail for errorText and returns the code, so callers can write return
// fail(...). Each failure replaces the previous detail, an empty detail clears it, and a success
// leaves it unchanged.
std::uint32_t CupsSpooler::fail(std::uint32_t code, std::string detail)
{
    detail_ = lastLines(std::move(detail));
    return code;
}

std::string CupsSpooler::errorText(std::uint32_t code)
{
    std::string text = windowsErrorText(code);
    if (!detail_.empty())
        text += "\n" + detail_;
    return text;
}

bool CupsSpooler::queueNameAllowed(const std::string &name)
{
    // A driver's name is also the name of its folder in the spooler's store: "." and ".." would
    // name the store itself or the folder above it.
    if (name.empty() || name.size() > 127 || name == "." || name == "..")
        return false;
    // Bytes are read unsigned, so c <= ' ' rejects the space and every control character, while
    // bytes of 128 and above pass.
    for (const unsigned char c : name)
        if (c <= ' ' || c == 127 || c == '/' || c == '\\' || c == '#' || c == '"' || c == '\'')
            return false;
    return true;
}

std::string CupsSpooler::deviceUri(const std::string &port)
{
    // Matches a port made of the prefix (compared case-insensitively against the upper-case
    // prefix), one or two digits and a trailing colon, and maps port N to device N-1. For "lpt2:"
    // the digits are "2" and the result is parallel:/dev/lp1; "LPT0:" and "LPT123:" give empty.
    const auto numbered = [&](const char *prefix, const char *device) -> std::string {
        const std::size_t n = std::char_traits<char>::length(prefix);
        // Leaves room for at least one digit and the colon after the prefix.
        if (port.size() < n + 2 || port.back() != ':')
            return {};
        for (std::size_t i = 0; i < n; ++i)
            if (std::toupper(static_cast<unsigned char>(port[i])) != prefix[i])
                return {};
        const std::string digits = port.substr(n, port.size() - n - 1);
        // With at most two digits the value fits easily, so stoi cannot throw here.
        if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos)
            return {};
        const int number = std::stoi(digits);
        return number < 1 ? std::string() : std::string(device) + std::to_string(number - 1);
    };
    if (std::string uri = numbered("LPT", "parallel:/dev/lp"); !uri.empty())
        return uri;
    if (std::string uri = numbered("COM", "serial:/dev/ttyS"); !uri.empty())
        return uri;
    const std::size_t colon = port.find(':');
    if (colon != std::string::npos && colon > 0 && port.compare(colon, 2, ":/") == 0)
        return port;
    return {};
}

std::optional<std::string> CupsSpooler::printerDriverDirectory()
{
    const std::optional<fs::path> own = ownFolder();
    if (!own)
        return std::nullopt;
    const fs::path drivers = *own / "drivers";
    std::error_code ec;
    // Created on demand; the call also fails when the path exists but is not a directory.
    fs::create_directories(drivers, ec);
    if (ec || !fs::is_directory(drivers))
        return std::nullopt;
    return drivers.string();
}

std::uint32_t CupsSpooler::schedulerReached()
{
    // The scheduler counts as reached only when lpstat -r ran to completion and printed the
    // running message; its exit status is not consulted.
    const ToolOutcome run = runTool({"lpstat", "-r"});
    if (run.started && !run.timedOut && run.output.find("scheduler is running") != std::string::npos)
        return 0;
    return fail(winerror::rpcServerUnavailable, run.output.empty() ? "lpstat -r: no answer" : run.output);
}

bool CupsSpooler::queueExists(const std::string &name)
{
    const ToolOutcome run = runTool({"lpstat", "-p", name});
    return run.started && !run.timedOut && run.status == 0;
}

// Access and data type are accepted but not used. The name is checked before any tool runs, then
// the scheduler, then the queue. Handles start at 1 and only grow, so 0 never names a printer and
// is what handle holds after any failure.
std::uint32_t CupsSpooler::openPrinter(const std::string &name, std::uint32_t, const std::string &, PrinterHandle &handle)
{
    handle = 0;
    if (!queueNameAllowed(name))
        return fail(winerror::invalidPrinterName, "\"" + name + "\" cannot name a CUPS queue");
    if (const std::uint32_t e = schedulerReached())
        return e;
    if (!queueExists(name))
        return fail(winerror::invalidPrinterName, "CUPS has no queue \"" + name + "\"");
    handle = nextHandle_++;
    printers_[handle] = name;
    return 0;
}

std::uint32_t CupsSpooler::deletePrinter(PrinterHandle handle)
{
    const auto printer = printers_.find(handle);
    if (printer == printers_.end())
        return fail(winerror::invalidHandle, {});
    // Removes the CUPS queue; the handle stays in printers_ until closePrinter.
    const ToolOutcome run = runTool({"lpadmin", "-x", printer->second});
    if (!run.started || run.timedOut || run.status != 0)
        return fail(toolError(run), run.output);
    return 0;
}

std::uint32_t CupsSpooler::closePrinter(PrinterHandle handle)
{
    if (printers_.erase(handle) == 0)
        return fail(winerror::invalidHandle, {});
    return 0;
}

std::uint32_t CupsSpooler::deletePrinterDriver(const std::string &name)
{
    const std::optional<fs::path> own = ownFolder();
    if (!own || !queueNameAllowed(name))
        return fail(winerror::unknownPrinterDriver, {});
    // The folder is removed only when its record is present, so a stray folder, or a name that
    // fails queueNameAllowed, is reported as an unknown driver instead of being deleted.
    const fs::path kept = *own / "installed" / name;
    std::error_code ec;
    if (!fs::is_regular_file(kept / recordName, ec))
        return fail(winerror::unknownPrinterDriver, "no driver \"" + name + "\" is installed");
    fs::remove_all(kept, ec);
    if (ec)
        return fail(winerror::accessDenied, kept.string() + ": " + ec.message());
    return 0;
}

// Checks run in an order that leaves the disk untouched until every input is valid: data folders,
// name, environment with version 3, a driver file, every listed file present, then the PPD
// signature.
std::uint32_t CupsSpooler::addPrinterDriver(const DriverInfo3 &driver)
{
    const std::optional<std::string> folder = printerDriverDirectory();
    const std::optional<fs::path> own = ownFolder();
    if (!folder || !own)
        return fail(winerror::pathNotFound, "no data folder (neither XDG_DATA_HOME nor HOME)");
    if (!queueNameAllowed(driver.name))
        return fail(winerror::invalidParameter, "\"" + driver.name + "\" cannot name a CUPS driver and queue");
    if (driver.environment != environmentNT || driver.version != 3)
        return fail(winerror::invalidEnvironment, {});
    if (driver.driverPath.empty())
        return fail(winerror::invalidParameter, "the driver names no driver file (a PPD)");

    // The files the driver is made of: its own paths, then the dependent files of the driver folder.
    std::vector<fs::path> files;
    // Driver, data, config and help paths are used as given, and empty ones are skipped; dependent
    // files are names resolved against the driver folder.
    for (const std::string *path : {&driver.driverPath, &driver.dataFile, &driver.configFile, &driver.helpFile})
        if (!path->empty())
            files.emplace_back(*path);
    for (const std::string &name : driver.dependentFiles)
        files.push_back(fs::path(*folder) / name);
    std::error_code ec;
    for (const fs::path &file : files)
        if (!fs::is_regular_file(file, ec))
            return fail(winerror::fileNotFound, file.string() + " is missing");
    if (!isPpd(driver.driverPath))
        return fail(winerror::unknownPrinterDriver, driver.driverPath + " is not a PPD file");

    // The spooler's own copies, complete before they replace an older installation of the driver.
    const fs::path installed = *own / "installed";
    const fs::path kept = installed / driver.name;
    // The staging folder shares the parent of kept, so the final rename stays within one
    // directory, and the name rule forbids "/" so it cannot leave installed. A leftover from an
    // earlier run is cleared first.
    const fs::path staging = installed / ("." + driver.name + ".new");
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    if (ec)
        return fail(winerror::accessDenied, staging.string() + ": " + ec.message());
    for (const fs::path &file : files) {
        // Copies land under their file name only. A file listed both as a driver path and among
        // the dependent files reaches the same target twice, which overwrite_existing lets
        // succeed.
        fs::copy_file(file, staging / file.filename(), fs::copy_options::overwrite_existing, ec);
        if (ec) {
            // A failed copy discards the whole staging folder, so no partial installation is left.
            fs::remove_all(staging, ec);
            return fail(winerror::accessDenied, file.string() + ": " + ec.message());
        }
    }
    {
        // The record names the driver file by its bare file name, which addPrinter joins with the
        // kept folder to find the PPD. A failed flush becomes an I/O error, so the install is
        // abandoned.
        std::ofstream record(staging / recordName, std::ios::binary);
        record << "[Driver]\nName=" << driver.name << "\nEnvironment=" << driver.environment
               << "\nVersion=" << driver.version << "\nDriverFile=" << fs::path(driver.driverPath).filename().string()
               << "\nDefaultDataType=" << driver.defaultDataType << "\n";
        if (!record.flush())
            ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) {
        // The old installation is removed only after the new copy is complete, and the staging
        // folder is then renamed into its place; between these two steps no installation of that
        // name exists.
        fs::remove_all(kept, ec);
        if (!ec)
            fs::rename(staging, kept, ec);
    }
    if (ec) {
        // Cleanup errors are ignored, so the error that stopped the install is the one reported.
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        return fail(winerror::accessDenied, kept.string() + ": " + ec.message());
    }
    return 0;
}

std::uint32_t CupsSpooler::addPrinter(const PrinterInfo2 &printer, PrinterHandle &handle)
{
    // Checks go from the cheap ones to those that run tools: queue name, installed driver record,
    // print processor, port, then the scheduler and an existing queue.
    handle = 0;
    if (!queueNameAllowed(printer.printerName))
        return fail(winerror::invalidPrinterName, "\"" + printer.printerName + "\" cannot name a CUPS queue");
    const std::optional<fs::path> own = ownFolder();
    const fs::path kept = own ? *own / "installed" / printer.driverName : fs::path();
    // The driver name is validated before it becomes part of a path. Without a data folder, with a
    // refused name, or with a record lacking DriverFile, the driver counts as not installed.
    const std::string driverFile = own && queueNameAllowed(printer.driverName)
                                       ? readProfileString((kept / recordName).string(), "Driver", "DriverFile", "", 4096)
                                       : std::string();
    if (driverFile.empty())
        return fail(winerror::unknownPrinterDriver, "no driver \"" + printer.driverName + "\" is installed");
    if (printer.printProcessor != "WinPrint")
        return fail(winerror::unknownPrintProcessor, {});
    const std::string uri = deviceUri(printer.portName);
    if (uri.empty())
        return fail(winerror::unknownPort, "\"" + printer.portName + "\" is not a port CUPS knows");
    if (const std::uint32_t e = schedulerReached())
        return e;
    if (queueExists(printer.printerName))
        return fail(winerror::printerAlreadyExists, {});
    // lpadmin gets the spooler's kept PPD rather than the copy in the driver folder, which the
    // installer may delete afterwards. The queue is not shared, and -E after -p enables it.
    const ToolOutcome run = runTool({"lpadmin", "-p", printer.printerName, "-v", uri, "-P", (kept / driverFile).string(),
                                     "-o", "printer-is-shared=false", "-E"});
    if (!run.started || run.timedOut || run.status != 0)
        return fail(toolError(run), run.output);
    // A new queue gets a handle just as openPrinter gives one, so the caller releases it with
    // closePrinter.
    handle = nextHandle_++;
    printers_[handle] = printer.printerName;
    return 0;
}

} // namespace tambril::installer
