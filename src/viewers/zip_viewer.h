// The ZIP directory viewer: lists the members of an archive (name, size,
// time, date, CRC-32, method) in the viewer window, 20 to a group.
#pragma once

#include <string>

// View > Zip File at the main level: asks for the archive's path.
void ViewZipFile();
// View > Zip File inside the FMS editor: the archive named by the file-name
// field of `line`, looked up in the board's directories.
void ViewZipForListingLine(const std::string& line);

// The number (from 1) of the download directory holding a file of that
// name, DefaultDirFound for the default directory, 0 when none holds it.
// Shows "Searching Directory #" and the number on row 25 while it looks.
constexpr int DefaultDirFound = 999;
int FindInBoardDirectories(const std::string& name);
