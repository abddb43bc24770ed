// The installer's spooler over the CUPS scheduler. The driver folder is a folder of the installer's
// own below the user's data folder ($XDG_DATA_HOME, else ~/.local/share): prninst/drivers. Adding a
// driver keeps the spooler's own copies of its files in prninst/installed/<driver>; adding a
// printer makes a CUPS queue of that driver's PPD with lpadmin, deleting it removes the queue with
// lpadmin -x. The scheduler is the one the CUPS tools reach (CUPS_SERVER, client.conf).
#pragma once

#include "installer/posixSpooler.h"

#include <filesystem>
#include <map>

namespace tambril::installer {

class CupsSpooler : public PosixSpooler {
public:
    // The value GetVersion gives on Windows 2000: CUPS keeps its own copy of what a queue uses, as
    // the NT spooler does, so the installer works as on an NT 5 system.
    static constexpr std::uint32_t versionValue = 0x08930005;

    std::uint32_t version() override { return versionValue; }
    std::optional<std::string> printerDriverDirectory() override;
    std::uint32_t openPrinter(const std::string &name, std::uint32_t access, const std::string &dataType,
                              PrinterHandle &handle) override;
    std::uint32_t deletePrinter(PrinterHandle handle) override;
    std::uint32_t closePrinter(PrinterHandle handle) override;
    std::uint32_t deletePrinterDriver(const std::string &name) override;
    std::uint32_t addPrinterDriver(const DriverInfo3 &driver) override;
    std::uint32_t addPrinter(const PrinterInfo2 &printer, PrinterHandle &handle) override;
    // The Windows text of the code, then what CUPS or its tools said about the last failure.
    std::string errorText(std::uint32_t code) override;

    // The device URI of a Windows port: "LPT1:" is parallel:/dev/lp0, "COM1:" serial:/dev/ttyS0, and
    // a text that is already a URI stands; empty for any other.
    static std::string deviceUri(const std::string &port);
    // Whether CUPS takes the name for a queue, and its folder in the store is its own: 1 to 127
    // printable characters, no blank, "/", "\\", "#", quote or apostrophe, and not "." or "..".
    static bool queueNameAllowed(const std::string &name);

private:
    std::optional<std::filesystem::path> ownFolder();
    std::uint32_t fail(std::uint32_t code, std::string detail);
    // 0 when the scheduler answers, else the error and its detail.
    std::uint32_t schedulerReached();
    bool queueExists(const std::string &name);

    std::map<PrinterHandle, std::string> printers_;
    PrinterHandle nextHandle_ = 1;
    std::string detail_;
};

} // namespace tambril::installer
