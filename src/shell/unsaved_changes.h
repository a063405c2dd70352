// The loaded listing's unwritten changes when the program is asked to end
// from outside: Ctrl-C (SIGINT) and SIGTERM ask as EXit does; a hangup
// (SIGHUP, or the terminal gone), where nobody can answer, leaves the
// listing as it is and keeps the changes in a recovery file beside it,
// which the next start tells of.
#pragma once

#include <string>

// The recovery file of a listing: its name followed by ".unsaved"
// ("DIR01.FMS.unsaved").
std::string RecoveryFileName(const std::string& listing);

// The end-signal routine of the full-screen program (SetEndSignalRoutine).
// Without unwritten changes the program ends at once (128 + the signal).
// With them: SIGINT and SIGTERM show EXit's question ("Files Have NOT been
// Written To Disk.  [Enter] Exits Any Other Key Aborts."); Enter ends the
// program, any other key goes back to where the program was. A hangup, or
// a second signal while the question is open, writes the lines to the
// recovery file (the listing itself untouched) and ends the program; the
// line naming that file is shown once the terminal is given back.
void EndSignalRoutine(int sig);

// Start-up: when CurFile's recovery file exists, says so in a box at row
// 10 and waits for a key.
void TellRecoveryFile();
