// The configuration file ("TARN-MGR.CFG", or any "*.CFG" chosen with
// Config > Load NewCfg).
//
// Format: plain text lines ending in CR LF. A line whose first character is
// ";" is a comment, and blank lines are ignored; neither counts. In any
// other line everything from the first ";" on is dropped and every blank
// outside double quotes removed; such a line counts even when nothing is
// left of it (an empty value). In paths, double quotes keep blanks
// together and are not part of the name. "<ENDOFPARAMETERS>" (any letter
// case) ends the parameters. The meaningful lines, counted from 0:
//    0  the file's own name (must match the name it was opened under)
//    1  BackupExt            2  AutoBackup ("YES" = on)
//    3  ArchiveExt           4  InsertMode ("DATE" = 1 by date, else 2)
//    5  FileSharing ("YES")  6  DescLength (42-46)
//    7  UseEms ("YES")       8  FmsFile (must exist)
//    9  CategoryFile        10  MessageFile        11  CallersFile
//   12  CommentsFile        13  UsersFile (9-13 must exist)
//   14  DefaultDir (not tested)
//   15 and on: the download directories, up to the end marker, skipping
//      lines that contain "<"; line 15 must name an existing file or
//      directory.
// At start-up a configuration the program cannot use ends the program with
// its message; at Load NewCfg it is refused and the one in use kept.
#pragma once

#include <string>
#include <vector>

#include "console/app_state.h"

// Why a configuration was refused: the text the program shows for it, and
// whether it is shown as a plain line (a read error) rather than a box.
struct ConfigFault {
    bool ok = false;
    bool plainLine = false;
    std::string text;
    // For a name not found: where it was looked for on the host, or the
    // drive mapping it lacks (LookedForLine).
    std::string hint;
};

// Where the DOS name `name` was looked for on the host ("D:\UPLOADS was
// looked for in /srv/d"), or, when its drive maps to no host directory,
// the variable that would map it and the README section that tells how.
std::string LookedForLine(const std::string& name);

// Reads and validates the file named CfgName without the screen: fills
// `cfg` and the file's meaningful lines (`lines`, at least 16), or returns
// the fault. Line 0 must be `ownName` (without regard to case).
ConfigFault ReadConfigValues(const std::string& ownName, ManagerConfigValues& cfg,
                             std::vector<std::string>& lines);

// Start-up: reads the file named CfgName, validates it, replaces
// ManagerConfig, sets CurFile and draws the configuration summary over
// rows 4-21. Returns only when the configuration is valid; every fault ends
// the program (non-zero status) after its message, and a name not found
// leaves its LookedForLine on the terminal after the end.
void ReadConfig();

// Config > Load NewCfg: a pick list of the "*.CFG" files of the current
// directory and "New FileSpec"; the chosen file is read as the
// configuration, Shunt goes off, and "<name> Loaded" is shown. Esc leaves
// everything as it was. A faulty configuration, or one whose description
// length differs from that of a loaded listing, is refused with its
// message and "<name> Not Loaded; Kept <old name>."; the configuration in
// use, CfgName, Shunt and the listing stay as they were.
void LoadNewConfig();

// The meaningful lines of a configuration text (lines already split, CR LF
// removed), up to the end marker: comments and blank lines dropped, each
// line cut at its first ";" and freed of blanks outside double quotes.
// `ended` tells whether the end marker was found.
std::vector<std::string> MeaningfulLines(const std::vector<std::string>& rawLines, bool& ended);
