// The message editor: shows the message file's checkpoint, steps through
// the messages (next, previous, first, last, by number), shows each header
// with its text in a scrolling viewer, and marks messages killed. Marking
// killed (one byte of one header) is the only change it makes to the file.
#pragma once

// Runs the editor on ManagerConfig.MessageFile until Esc in its command list.
void MessageEditor();
