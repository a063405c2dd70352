// The callers log viewer: the board's callers log read backwards, newest
// record first, in six views (every record, uploads, downloads, the uploads
// or downloads of one caller by call, and one summary line per logon),
// page by page. It only reads the log.
#pragma once

// Runs the viewer on ManagerConfig.CallersFile.
void CallersViewer();
