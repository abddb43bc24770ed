// The printer installer: installs or removes one printer driver and one printer of the same name,
// described by "PrnInst.inf" beside the program, through a Spooler.
#pragma once

#include "installer/spooler.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tambril::installer {

inline constexpr const char *messageTitle = "Print Installer Win 9x/2k";
inline constexpr const char *informationFileName = "PrnInst.inf";
// GetPrivateProfileSection's buffer for [Files].
inline constexpr std::size_t filesSectionBytes = 32767;
// OpenPrinter's access for the removal: PRINTER_ALL_ACCESS.
inline constexpr std::uint32_t printerAllAccess = 0xF000C;

// The Windows kind from GetVersion's value: 0 (Windows 4.0 family), 2, 3 (NT 5), 1, or -1.
int windowsKind(std::uint32_t version);
inline bool kindSupported(int kind) { return kind == 0 || kind == 3; }
// The spooler environment and driver version of a supported kind.
std::string kindEnvironment(int kind);

struct Options {
    bool report = false;     // -L or -R
    bool removeOnly = false; // -U
    bool help = false;       // -h, -?, --help or /?: the usage, and nothing changed
    std::string unknown;     // the first word that is an option the installer does not know
};
// Scans the command line (the arguments, without the program's name): a "-" followed by L or R
// asks for the report, by U for removal only (either case); other letters are ignored, and a "-"
// at the end of the line ends the scan. Besides, a word (between blanks) that starts with "-" is
// an option by the letter after that "-": L, R or U are the installer's, h or ? (or the word
// --help, or /?) ask for the usage, any other makes the word unknown.
Options scanCommandLine(std::string_view line);
// What the installer takes and gives: its options and exit codes.
std::string usageText();

// Why a [Files] entry is not a plain file name in the program's folder (a folder separator, a
// drive, "." or "..", nothing), or nullopt when it is one.
std::optional<std::string> refusedFileName(std::string_view name);

// The exit code of failed copies and deletions: -10 per copy, -200 per deletion.
int failureCode(int failedCopies, int failedDeletions);
// The report of failed copies and deletions ("3 files can't copy and 1 files can't delete").
std::string failureText(int failedCopies, int failedDeletions);

// The whole run: the exit code. Asked for the usage, or given an unknown option, it shows the
// usage and changes nothing (0; ERROR_INVALID_PARAMETER for the unknown option). An information
// file that cannot be read (a folder) ends the run with ERROR_ACCESS_DENIED, a DriverName that is
// not a plain name (a folder separator, a drive, "." or "..") with ERROR_INVALID_PRINTER_NAME,
// before anything is removed or installed.
int runInstaller(Spooler &spooler, std::string_view commandLine);

} // namespace tambril::installer
