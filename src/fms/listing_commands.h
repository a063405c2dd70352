// The main-menu commands that act on the loaded listing as a whole, and
// the start-up set-up of expanded memory. The command table calls them.
#pragma once

// Makes sure a listing is loaded: loads CurFile when none is, or tells
// "No Directory Specified.  Use New FMS Prompt" when there is no name.
// False when the command that asked must be abandoned.
bool EnsureLoaded();

// Files > New FMS: with an unwritten listing loaded, asks first.
void NewFmsCommand();
// Before a tool unloads the listing: when the loaded listing holds changes
// made since it was loaded or last written, asks as New FMS does (Enter
// goes on, any other key beeps). True to go on.
bool ConfirmUnloadChanges();
// Files > Write File: writes the listing, then asks whether to keep it.
void WriteFileCommand();
// Files > Unload Curr File.
void UnloadFileCommand();
// The listing part of Files > Exit Save: writes a loaded listing and gives
// back the expanded-memory pages. False when the write failed: the program
// must then keep running so that the listing is not lost.
bool ExitSaveListing();
// The listing part of Files > EXit: asks when the loaded listing was not
// written; gives back the pages when the program ends. True to end.
bool ExitConfirmed();
// Start-up: when UseEms is on, sets up expanded memory and sets
// EmsStoreInUse when pages were allocated.
void SetUpExpandedMemory();
// Lines of the loaded listing (0 when none is loaded), for Set BJump.
int LoadedLineCount();
