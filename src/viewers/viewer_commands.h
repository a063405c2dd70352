// The View menu's viewer commands of the main menu.
#pragma once

void CommentsCommand(); // the board's comments file in the text viewer
void ZipFileCommand();  // the ZIP directory viewer, asking for the archive
void AnyFileCommand();  // asks for a file name, then the text viewer
