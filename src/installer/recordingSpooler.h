// A spooler for the tests: it writes every call to a log and does what a control file tells it,
// instead of talking to a print system; file copies and deletions are real. The installer uses it
// when the environment variable PRNINST_RECORDING_SPOOLER names the control file:
//
//   [Spooler]
//   Version=0x08930005        GetVersion's value (default: NT 5, kind 3)
//   DriverFolder=/some/path   the driver folder; "none" when the spooler cannot give one (default)
//   ModulePath=none           the program's path: "none", or a path; default the real one
//   Log=/some/file            where the calls go (default: the control file's path + ".log")
//   [Errors]
//   AddPrinterDriver=1797     the error a call gives (every call of that name); default 0
#pragma once

#include "installer/posixSpooler.h"

namespace tambril::installer {

inline constexpr const char *recordingSpoolerVariable = "PRNINST_RECORDING_SPOOLER";

class RecordingSpooler : public PosixSpooler {
public:
    explicit RecordingSpooler(std::string controlFile);

    std::uint32_t version() override;
    std::optional<std::string> modulePath() override;
    std::optional<std::string> printerDriverDirectory() override;
    std::uint32_t openPrinter(const std::string &name, std::uint32_t access, const std::string &dataType,
                              PrinterHandle &handle) override;
    std::uint32_t deletePrinter(PrinterHandle handle) override;
    std::uint32_t closePrinter(PrinterHandle handle) override;
    std::uint32_t deletePrinterDriver(const std::string &name) override;
    std::uint32_t addPrinterDriver(const DriverInfo3 &driver) override;
    std::uint32_t addPrinter(const PrinterInfo2 &printer, PrinterHandle &handle) override;
    bool copyFile(const std::string &from, const std::string &to) override;
    bool deleteFile(const std::string &path) override;
    void message(const std::string &text, Icon icon) override;
    std::string errorText(std::uint32_t code) override;

    // Ends the log with the exit code.
    void recordExit(int code);

private:
    std::string setting(const std::string &key, const std::string &fallback);
    std::uint32_t errorOf(const std::string &call);
    void record(const std::string &line);

    std::string control_;
    std::string log_;
};

} // namespace tambril::installer
