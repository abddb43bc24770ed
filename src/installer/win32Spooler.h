// The installer's spooler on Windows: the Win32 spooler, private-profile, file and message-box
// calls, in their wide-character forms so that names outside the ANSI code page come through.
#pragma once

#include "installer/spooler.h"

namespace tambril::installer {

std::string toUtf8(const wchar_t *text);
std::wstring toWide(const std::string &text);

class Win32Spooler : public Spooler {
public:
    std::uint32_t version() override;
    std::optional<std::string> modulePath() override;
    std::vector<std::string> profileSection(const std::string &file, const std::string &section,
                                            std::size_t bufferSize) override;
    std::string profileString(const std::string &file, const std::string &section, const std::string &key,
                              const std::string &fallback, std::size_t bufferSize) override;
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
    // The same volume and file index.
    bool sameFile(const std::string &a, const std::string &b) override;
    std::string unreadableFile(const std::string &path) override;
    void message(const std::string &text, Icon icon) override;
    std::string errorText(std::uint32_t code) override;
};

} // namespace tambril::installer
