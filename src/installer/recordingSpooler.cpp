/*
 * Implements the test spooler over a control file in profile format. Settings come from its
 * [Spooler] section and the error each call should give comes from [Errors]; both are read afresh
 * on every call through readProfileString. Each spooler call appends a line to the log and then
 * answers as the control file says, so the log shows every call in order, including the ones that
 * fail. File copies, deletions and messages are handed to PosixSpooler, so they really happen, and
 * their outcome is logged. main adds the exit code with recordExit after runInstaller returns.
 */
#include "installer/recordingSpooler.h"

#include "installer/profileReader.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace tambril::installer {

namespace {

// Setting values longer than 4095 characters are cut, since readProfileString keeps bufferSize -
// 1.
constexpr std::size_t settingBytes = 4096;

std::string quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

// Gives upper-case hex with "0x": 8 gives "0x8". The largest 32-bit value needs 11 bytes with the
// zero, so 16 is room enough.
std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

const char *iconName(Icon icon)
{
    switch (icon) {
    case Icon::error: return "error";
    case Icon::warning: return "warning";
    case Icon::information: return "information";
    case Icon::none: break;
    }
    // Icon::none falls out of the switch and is logged as "ok".
    return "ok";
}

} // namespace

RecordingSpooler::RecordingSpooler(std::string controlFile)
    : control_(std::move(controlFile))
{
    // Read once, here. For the control file /t/c.ini the log is /t/c.ini.log unless Log is set.
    log_ = setting("Log", control_ + ".log");
}

std::string RecordingSpooler::setting(const std::string &key, const std::string &fallback)
{
    return readProfileString(control_, "Spooler", key, fallback, settingBytes);
}

std::uint32_t RecordingSpooler::errorOf(const std::string &call)
{
    const std::string value = readProfileString(control_, "Errors", call, "0", settingBytes);
    // Base 0 lets strtoul take decimal, 0x hex or octal with a leading 0. A missing key gives "0",
    // which means success, and so does text that is not a number.
    return static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
}

void RecordingSpooler::record(const std::string &line)
{
    // The log is opened in append mode for each line, so earlier lines are already written if the
    // program stops. A stream that failed to open takes the line and writes nothing.
    std::ofstream(log_, std::ios::app) << line << '\n';
}

void RecordingSpooler::recordExit(int code)
{
    record("Exit " + std::to_string(code));
}

std::uint32_t RecordingSpooler::version()
{
    // strtoul with base 0 below, so the setting may be written in hex like the default.
    const std::string value = setting("Version", "0x08930005");
    record("GetVersion");
    return static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
}

std::optional<std::string> RecordingSpooler::modulePath()
{
    record("GetModuleFileName");
    const std::string value = setting("ModulePath", "");
    // "none" makes the call fail with nullopt; an empty or missing setting falls back to the real
    // /proc path.
    if (value == "none")
        return std::nullopt;
    if (value.empty())
        return PosixSpooler::modulePath();
    return value;
}

std::optional<std::string> RecordingSpooler::printerDriverDirectory()
{
    record("GetPrinterDriverDirectory");
    // Without a DriverFolder setting, the call reports that the spooler has no folder.
    const std::string value = setting("DriverFolder", "none");
    if (value == "none")
        return std::nullopt;
    return value;
}

std::uint32_t RecordingSpooler::openPrinter(const std::string &name, std::uint32_t access, const std::string &dataType,
                                            PrinterHandle &handle)
{
    record("OpenPrinter " + quoted(name) + " access=" + hex(access) + " datatype=" + quoted(dataType));
    const std::uint32_t e = errorOf("OpenPrinter");
    // Handle 1 stands for an opened printer and 2 for an added one, so the log shows which of the
    // two later Delete or Close calls get; any error gives 0.
    handle = e ? 0 : 1;
    return e;
}

std::uint32_t RecordingSpooler::deletePrinter(PrinterHandle handle)
{
    record("DeletePrinter " + std::to_string(handle));
    return errorOf("DeletePrinter");
}

std::uint32_t RecordingSpooler::closePrinter(PrinterHandle handle)
{
    record("ClosePrinter " + std::to_string(handle));
    return errorOf("ClosePrinter");
}

std::uint32_t RecordingSpooler::deletePrinterDriver(const std::string &name)
{
    record("DeletePrinterDriver " + quoted(name));
    return errorOf("DeletePrinterDriver");
}

std::uint32_t RecordingSpooler::addPrinterDriver(const DriverInfo3 &driver)
{
    std::string dependent;
    // The names are joined with '|': {"a.dll", "b.hlp"} gives "a.dll|b.hlp".
    for (const std::string &name : driver.dependentFiles)
        dependent += (dependent.empty() ? "" : "|") + name;
    record("AddPrinterDriver version=" + std::to_string(driver.version) + " name=" + quoted(driver.name) +
           " environment=" + quoted(driver.environment) + " driver=" + quoted(driver.driverPath) +
           " data=" + quoted(driver.dataFile) + " config=" + quoted(driver.configFile) +
           " help=" + quoted(driver.helpFile) + " dependent=" + quoted(dependent) +
           " monitor=" + quoted(driver.monitorName) + " datatype=" + quoted(driver.defaultDataType));
    return errorOf("AddPrinterDriver");
}

std::uint32_t RecordingSpooler::addPrinter(const PrinterInfo2 &printer, PrinterHandle &handle)
{
    record("AddPrinter name=" + quoted(printer.printerName) + " port=" + quoted(printer.portName) +
           " driver=" + quoted(printer.driverName) + " processor=" + quoted(printer.printProcessor) +
           " attributes=" + std::to_string(printer.attributes));
    const std::uint32_t e = errorOf("AddPrinter");
    handle = e ? 0 : 2;
    return e;
}

bool RecordingSpooler::copyFile(const std::string &from, const std::string &to)
{
    // The real copy runs first, so the log line can record whether it worked.
    const bool ok = PosixSpooler::copyFile(from, to);
    record("CopyFile " + quoted(from) + " " + quoted(to) + (ok ? " ok" : " failed"));
    return ok;
}

bool RecordingSpooler::deleteFile(const std::string &path)
{
    const bool ok = PosixSpooler::deleteFile(path);
    record("DeleteFile " + quoted(path) + (ok ? " ok" : " failed"));
    return ok;
}

void RecordingSpooler::message(const std::string &text, Icon icon)
{
    record(std::string("Message ") + iconName(icon) + " " + quoted(text));
    // The log line is written before the message reaches standard error.
    PosixSpooler::message(text, icon);
}

std::string RecordingSpooler::errorText(std::uint32_t code)
{
    // Always the fixed English text, so the output does not depend on the host's language.
    return windowsErrorText(code);
}

} // namespace tambril::installer
