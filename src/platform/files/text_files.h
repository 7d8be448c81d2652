#pragma once

#include <QString>

// Sequential text files under file numbers 1..511, as the program's Open,
// Print #, Line Input #, EOF and Close statements use them. Text is UTF-8 on
// disk; lines end in CR LF. Paths are Windows paths (see drives.h).
//
// Errors: 52 for a number outside 1..511 or not open (or a bad path), 55 for
// a number already open or a file already open for output, 53 for input
// from a file that does not exist, 76 for a missing folder on the way, 70
// without permission, 75 when the path names a folder or the file cannot be
// opened otherwise, 54 for the wrong direction, 62 for reading past the end,
// 57 when writing fails, 68 for an unmapped drive.

namespace platform {

inline constexpr int FirstFileNumber = 1;
inline constexpr int LastFileNumber = 511;

// Open ... For Output: creates the file, or empties it when it exists.
void openForOutput(int fileNumber, const QString &windowsPath);

// Open ... For Input: the file must exist.
void openForInput(int fileNumber, const QString &windowsPath);

// Print #: writes the text and CR LF, handed to the system at once.
void printLine(int fileNumber, const QString &text);

// Line Input #: the next line without its end (CR LF, a lone LF or a lone
// CR). The last line needs no end. Invalid UTF-8 reads as replacement
// characters.
[[nodiscard]] QString lineInput(int fileNumber);

// EOF(): true when a file open for input has nothing left to read.
[[nodiscard]] bool eof(int fileNumber);

// Close: closes every open file.
void closeAllFiles();

} // namespace platform
