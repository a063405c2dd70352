#include "console/line_reading.h"

#include "console/file_services.h"
#include "platform/dos_fs.h"

namespace {

// After the last piece of a line: true unless a read failed. The end of the
// file met after a line's first piece (a Ctrl-Z, line feeds) ends only it.
bool LineRead() {
    return !ErrorOccurred() || LastError() == DosErrInputPastEnd;
}

} // namespace

bool ReadLineCut(int handle, int width, std::string& line, std::string& rest) {
    ReadLine(handle, width, line);
    const int error = LastError();
    if (error == 0) return true; // the common case: a whole line
    if (error == DosErrInputPastEnd) return false;
    while (LastError() == DosErrBufferTooSmall)
        ReadLine(handle, width, rest);
    return LineRead();
}

bool ReadWholeLine(int handle, int width, std::string& line, std::string& piece, std::size_t keep) {
    ReadLine(handle, width, line);
    if (LastError() == DosErrInputPastEnd) return false;
    if (line.size() > keep) line.resize(keep);
    while (LastError() == DosErrBufferTooSmall) {
        ReadLine(handle, width, piece);
        if (line.size() < keep) line.append(piece, 0, keep - line.size());
    }
    return LineRead();
}
