#!/usr/bin/env python3
"""Builds the sample TARN board in an empty directory.

    sample_board.py DIR

DIR must exist and be empty (make-sample-board.sh checks and creates it).
Everything is generated from the tables below with fixed dates, so two runs
give the same bytes and the same file stamps. The layout:

    DIR/TARN-MGR.CFG      configuration (listing DIR01.FMS, dated inserts)
    DIR/ALPHA.CFG         second configuration (ALPHA.FMS, alphabetical, EMS)
    DIR/BROKEN.CFG        copy whose first line still says TARN-MGR.CFG
    DIR/DIR01.FMS         main listing, chained to DIR02.FMS by its header
    DIR/DIR02.FMS         games and graphics listing
    DIR/ALPHA.FMS         uploads listed by name, descending
    DIR/DIR.CAT           category file
    DIR/BBS/USERS         users file, 128-byte records with MBF counters
    DIR/BBS/MESSAGES      message file: checkpoint, headers, text records
    DIR/BBS/CALLERS       callers log, 64-byte records
    DIR/BBS/COMMENTS      comments to the sysop (text)
    DIR/drive_d/...       drive D: (download directories and the import one)
    DIR/board.env         export TARN_DRIVE_D=DIR/drive_d

Only the standard library is used; the archives are written with zipfile so
that no tool-specific extra fields (owner ids, host time stamps) end up in
them.
"""

import os
import re
import shlex
import struct
import sys
import time
import zipfile
import zlib

DESC = 44           # description length of every sample listing
WIDTH = DESC + 36   # visible width of a listing line
RECORD = DESC + 38  # bytes per listing line on disk, CR LF included

# --------------------------------------------------------------------------
# Listing lines


def dos_date(ymd):
    """MM-DD-YY of a (year, month, day) tuple."""
    y, m, d = ymd
    return "%02d-%02d-%02d" % (m, d, y % 100)


def entry_line(name, size, date, desc, code, tagged=False):
    """A file entry: name 1-13, size 14-21, date 24-31, description, code."""
    assert len(name) <= 13 and not name.startswith(" "), name
    assert len(desc) <= DESC, (name, len(desc))
    assert len(code) <= 3
    digits = str(size)
    size_field = "{" + digits + "}" if tagged else digits
    assert len(size_field) <= 8, name
    date_field = dos_date(date) if date else " " * 8
    line = (name.ljust(13) + size_field.rjust(8) + "  " + date_field + "  " +
            desc.ljust(DESC) + code.ljust(3))
    assert len(line) == WIDTH
    return line


def extended_line(text):
    """An extended description line: two blanks, text, the "  ." mark."""
    assert len(text) <= DESC + 31, text
    return "  " + text.ljust(DESC + 31) + "  ."


def marked_line(text):
    """A header ("\\") or comment ("*") line with "." in the last column."""
    assert text[0] in "\\*" and len(text) <= DESC + 33, text
    return text.ljust(DESC + 33) + "  ."


def listing_bytes(lines):
    for line in lines:
        assert len(line) == WIDTH, repr(line)
    return "".join(line + "\r\n" for line in lines).encode("ascii")


# --------------------------------------------------------------------------
# Deterministic content for archive members


def pseudo_bytes(seed, count):
    """Bytes from a small linear congruential generator (stand-in program code)."""
    out = bytearray()
    x = seed & 0xFFFFFFFF
    for _ in range(count):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        out.append((x >> 16) & 0xFF)
    return bytes(out)


def doc_text(title, lines, repeat=1):
    body = [title, "=" * len(title), ""]
    for _ in range(repeat):
        body.extend(lines)
        body.append("")
    return "\r\n".join(body).encode("ascii") + b"\r\n"


def file_id(desc):
    return (desc + "\r\n").encode("ascii")


# An archive is a list of members: (name, data, (y, m, d, H, M, S), method).
STORED = zipfile.ZIP_STORED
DEFLATED = zipfile.ZIP_DEFLATED


def program_archive(base, desc, when, size, seed, extra_docs=()):
    """A typical upload: the program (stored), its docs and FILE_ID.DIZ."""
    y, m, d = when
    members = [
        (base + ".EXE", pseudo_bytes(seed, size), (y, m, d, 10, 0, 0), STORED),
        (base + ".DOC", doc_text(base + " - " + desc, [
            "Installation: copy the files to a directory of their own and",
            "run " + base + ".EXE.  Type " + base + " /? for the options.",
            "This program is shareware; see REGISTER.TXT for details.",
        ], repeat=3 + seed % 5), (y, m, d, 10, 2, 0), DEFLATED),
        ("FILE_ID.DIZ", file_id(desc), (y, m, d, 10, 4, 0), DEFLATED),
    ]
    for name, text in extra_docs:
        members.append((name, text, (y, m, d, 10, 6, 0), DEFLATED))
    return members


def low_crc_member(name, text, when):
    """A text member whose CRC-32 is below 0x10000000 (7 hex digits shown)."""
    n = 0
    while True:
        data = text + (b"\r\n" if n == 0 else ("rev %d\r\n" % n).encode("ascii"))
        if zlib.crc32(data) < 0x10000000:
            return (name, data, when, DEFLATED)
        n += 1


def font_archive(when):
    y, m, d = when
    members = []
    for i in range(24):
        name = "FONT%02d.FNT" % (i + 1)
        members.append((name, pseudo_bytes(100 + i, 4096 if i % 3 else 3584),
                        (y, m, d, 8, i, 0), STORED if i % 2 else DEFLATED))
    members.append(("FONTS.DOC", doc_text("FONTS - 24 screen fonts", [
        "Load a font with FONTLOAD FONTnn.FNT; FONTLOAD /R restores the ROM font.",
    ]), (y, m, d, 9, 0, 0), DEFLATED))
    return members


def write_zip(path, members):
    with zipfile.ZipFile(path, "w") as zf:
        for name, data, when, method in members:
            info = zipfile.ZipInfo(name, date_time=when)
            info.compress_type = method
            info.create_system = 0  # MS-DOS
            info.external_attr = 0x20  # archive bit
            zf.writestr(info, data)


# --------------------------------------------------------------------------
# The download areas (drive D:) and the listings that describe them
#
# Each file: (area, name, disk stamp (y, m, d, H, M), content builder).
# Each listed entry refers to a file by name and gives its listed date; the
# listed size is the file's real size unless the entry says otherwise.


def area_files():
    """Every file of drive D:, as {(area, name): (stamp, bytes)}."""
    files = {}

    def add(area, name, stamp, data):
        files[(area, name)] = (stamp, data)

    def prog(area, name, desc, stamp, size, seed, docs=()):
        base = name.split(".")[0][:8]
        add(area, name, stamp, ("zip", program_archive(base, desc, stamp[:3], size, seed, docs)))

    def text(area, name, stamp, title, lines, repeat=1):
        add(area, name, stamp, ("raw", doc_text(title, lines, repeat)))

    # General area
    text("GENERAL", "BBSLIST.TXT", (1992, 9, 1, 20, 15), "Local boards, September 1992", [
        "TARN Sample Board     (555) 555-0142  2400/9600  24 hours",
        "Riverside Exchange    (555) 555-0187  2400       nights only",
        "The Lighthouse        (555) 555-0133  9600 HST   24 hours",
        "Basement Tapes BBS    (555) 555-0110  1200/2400  weekends",
    ], repeat=6)
    add("GENERAL", "PKZ110.EXE", (1991, 2, 10, 1, 10), ("raw", pseudo_bytes(7, 55104)))
    prog("GENERAL", "LISTVIEW.ZIP", "Text file viewer with search and hex mode",
         (1991, 3, 2, 18, 40), 9200, 11)
    text("GENERAL", "README.TXT", (1991, 3, 15, 12, 0), "Read this first", [
        "Files are listed by date in DIR01.FMS and DIR02.FMS.  Off-line files",
        "are marked with braces around their size; ask the sysop for them.",
        "Uploads go to the upload area and are listed after the sysop checks them.",
    ], repeat=2)
    prog("GENERAL", "QMODEM45.ZIP", "Terminal program, Zmodem and script language",
         (1991, 4, 20, 21, 5), 30210, 12)
    prog("GENERAL", "SYSUTIL.ZIP", "Sysop utilities: user purge, log trim",
         (1991, 5, 1, 9, 0), 12880, 13)
    prog("GENERAL", "DISKCHK.ZIP", "Disk surface checker and bad sector mapper",
         (1991, 5, 1, 16, 45), 14336, 14)
    text("GENERAL", "ZMODEM.DOC", (1991, 7, 4, 11, 30), "Zmodem tips", [
        "Zmodem recovers an interrupted download: start it again with the same",
        "name and the transfer goes on where it stopped.",
    ], repeat=8)
    prog("GENERAL", "HEXEDIT.ZIP", "Hex file editor with undo", (1991, 9, 9, 22, 10), 18000, 15)
    prog("GENERAL", "ANSIDRAW.ZIP", "ANSI screen editor for bulletins and menus",
         (1991, 10, 11, 19, 0), 21000, 16,
         docs=[("DOC/MANUAL.DOC", doc_text("ANSIDRAW manual", [
             "F1 help, F2 colours, F3 block, F10 saves the screen as .ANS.",
         ], repeat=12))])
    prog("GENERAL", "DOORKIT.ZIP", "Door programming kit with sample doors",
         (1991, 11, 2, 15, 20), 16500, 17)
    prog("GENERAL", "READMORE.ZIP", "Readme file browser for .DOC/.TXT in ZIPs",
         (1991, 11, 30, 13, 13), 8800, 18)
    text("GENERAL", "MODEMDOC.TXT", (1992, 2, 29, 10, 0), "AT command reference", [
        "ATZ reset   ATDT dial   ATH hang up   ATS0=1 answer on first ring",
    ], repeat=20)
    prog("GENERAL", "SPELL.ZIP", "Spelling checker with 80,000 word list",
         (1992, 3, 14, 17, 25), 40000, 19)
    prog("GENERAL", "CATALOG.ZIP", "Disk cataloguer for floppy collections",
         (1992, 4, 1, 8, 30), 11000, 20)
    text("GENERAL", "OLDNEWS.TXT", (1992, 5, 5, 23, 59), "Board news 1991", [
        "03-91  New 2400 baud line installed.",
        "09-91  Echomail areas added; see bulletin 4.",
        "12-91  Hard disk upgraded to 120 MB.",
    ], repeat=3)
    prog("GENERAL", "KEYGEN.ZIP", "Registration key maker for the board",
         (1992, 7, 7, 7, 7), 6000, 21)
    # Listed as 08-18-92; the file was touched again when it was re-packed.
    prog("GENERAL", "MEMINFO.ZIP", "Shows conventional, EMS and XMS memory use",
         (1992, 10, 2, 14, 0), 9900, 22)
    text("GENERAL", "READ.ME", (1993, 1, 3, 9, 5), "Notes on this file area", [
        "January 1993: the games moved to their own listing, DIR02.FMS.",
    ], repeat=4)
    y, m, d = 1993, 1, 3
    arc = program_archive("ARCVIEW", "ZIP/ARC/LZH archive viewer and extractor", (y, m, d), 26000, 23)
    arc[2] = low_crc_member("FILE_ID.DIZ", b"ZIP/ARC/LZH archive viewer and extractor",
                            (y, m, d, 14, 30, 0))
    add("GENERAL", "ARCVIEW.ZIP", (1993, 1, 3, 14, 30), ("zip", arc))
    prog("GENERAL", "SCRNSAVE.ZIP", "Screen blanker TSR with 12 patterns",
         (1993, 2, 14, 0, 10), 7000, 24)
    prog("GENERAL", "WORDPAD.ZIP", "Small word processor with mail merge",
         (1993, 3, 15, 20, 45), 52000, 25)

    # Upload area: new uploads, most of them listed only in ALPHA.FMS
    text("UPLOADS", "README.TXT", (1991, 3, 15, 12, 0), "Read this first", [
        "Files are listed by date in DIR01.FMS and DIR02.FMS.  Off-line files",
        "are marked with braces around their size; ask the sysop for them.",
        "Uploads go to the upload area and are listed after the sysop checks them.",
    ], repeat=2)
    prog("UPLOADS", "NETMAIL.ZIP", "Echomail tosser and scanner for the board",
         (1992, 6, 21, 2, 30), 33000, 26)
    # Listed with another date and size than the file has now.
    prog("UPLOADS", "COMMTEST.ZIP", "Serial port and UART tester", (1993, 3, 9, 19, 19), 12000, 27)
    for i, (name, desc) in enumerate(ALPHA_FILES):
        prog("UPLOADS", name, desc, (1993, 2, 1 + i, 12 + i % 8, 5 * i), 4000 + 700 * i, 40 + i)
    prog("UPLOADS", "NEWUTIL.ZIP", "Directory sorter and file finder", (1993, 3, 18, 21, 2), 8100, 60)
    prog("UPLOADS", "BBSDOOR.ZIP", "Trivia door with 2,000 questions", (1993, 3, 19, 23, 48), 15500, 61)
    add("UPLOADS", "EMPTY.ZIP", (1993, 3, 19, 23, 50), ("zip", []))
    # A name that does not fit 8.3: listings and wildcard searches never see it.
    text("UPLOADS", "upload_in_progress.tmp", (1993, 3, 20, 8, 1), "partial upload", ["..."])

    # Games area (DIR02.FMS)
    # Listed with a smaller size than the archive now has.
    prog("GAMES", "CHESS.ZIP", "Chess with 10 levels and opening book", (1991, 4, 2, 20, 0), 61000, 30)
    # Listed as 06-30-91; the file's stamp says 07-14-91.
    prog("GAMES", "GAMEPAK.ZIP", "Five card games", (1991, 7, 14, 18, 30), 47000, 31)
    add("GAMES", "FONTS.ZIP", (1991, 9, 12, 9, 0), ("zip", font_archive((1991, 9, 12))))
    prog("GAMES", "SPACEWAR.ZIP", "Arcade space battle for 2 players", (1992, 1, 20, 16, 0), 38000, 32)
    prog("GAMES", "FLIGHT.ZIP", "Flight simulator with small airfields", (1992, 5, 17, 13, 0), 90000, 33)
    prog("GAMES", "GIFVIEW.ZIP", "GIF picture viewer for VGA", (1992, 8, 8, 8, 8), 15000, 34)
    # Off-line tagged in DIR02.FMS, but the sysop has restored the file.
    prog("GAMES", "TETRIX.ZIP", "Falling blocks game", (1992, 10, 31, 23, 0), 20000, 35)
    add("GAMES", "PKZ110.EXE", (1991, 2, 10, 1, 10), ("raw", pseudo_bytes(7, 55104)))
    prog("GAMES", "PAINT.ZIP", "Paint program with mouse support", (1993, 2, 20, 10, 30), 44000, 36)

    # Import area (the configuration's default directory)
    prog("IMPORT", "PROMPT.ZIP", "DOS prompt editor with colours", (1993, 3, 21, 9, 0), 5000, 62)
    prog("IMPORT", "UNDELETE.ZIP", "Recovers deleted files on FAT disks", (1993, 3, 21, 9, 30), 9000, 63)
    # A host name in mixed case: the board sees it as NOTES.TXT.
    text("IMPORT", "Notes.txt", (1993, 3, 21, 10, 0), "Import notes", [
        "PROMPT.ZIP and UNDELETE.ZIP came in on the Sunday file echo.",
    ])
    return files


ALPHA_FILES = [
    ("ZIPCODE.ZIP", "US zip code lookup with county names"),
    ("VIRSCAN.ZIP", "Virus scanner, signatures of 02-93"),
    ("TERMINAL.ZIP", "Small terminal program for 2400 baud"),
    ("NOTEPAD.ZIP", "Pop-up notepad TSR, 4K resident"),
    ("MIDI.ZIP", "MIDI file player for sound cards"),
    ("LABELS.ZIP", "Mailing label printer, dot matrix and laser"),
    ("GRAPHS.ZIP", "Bar and pie charts from text files"),
    ("DBASE.ZIP", "Card file database with reports"),
    ("CALC.ZIP", "Pop-up calculator with tape"),
    ("ABC.ZIP", "Alphabet teaching game for children"),
]

# The text file of ready-made FMS lines that Import Formated Lines reads:
# the uploader's descriptions of two new files of the upload area.
NEWFILES = [
    ("entry", "NEWUTIL.ZIP", "UPLOADS", (1993, 3, 18), "Directory sorter and file finder", "UTL",
     {"ext": ["Finds files by name or date on every drive and sorts",
              "directories in place.  Registered version has no nag screen."]}),
    ("entry", "BBSDOOR.ZIP", "UPLOADS", (1993, 3, 19), "Trivia door with 2,000 questions", "BBS",
     {"ext": ["2,000 questions in 12 categories, scores kept per caller."]}),
]

# Main listing. Each item is one of:
#   ("header", text) / ("comment", text)
#   ("entry", name, area, listed date, description, code, options)
# Options: ext=[lines above the entry, top first], tagged=True, level=N,
# size=N (listed size when the file is absent or the listing is stale).
DIR01 = [
    ("header", "\\ TARN Sample Board - General Files          (DIR02.FMS)"),
    ("comment", "* Files are listed by date, oldest first.  Sizes in braces are"),
    ("comment", "* off-line: the sysop restores them from tape on request."),
    ("entry", "BBSLIST.TXT", "GENERAL", (1991, 1, 5), "List of local boards, area code 555", "TXT", {}),
    ("entry", "PKZ110.EXE", "GENERAL", (1991, 2, 10), "PKZIP/PKUNZIP 1.10 archive utilities", "UTL",
     {"ext": ["Self-extracting: run it in an empty directory.",
              "Needed for almost every file on this board."]}),
    ("entry", "LISTVIEW.ZIP", "GENERAL", (1991, 3, 2), "Text file viewer with search and hex mode", "UTL", {}),
    ("entry", "README.TXT", "GENERAL", (1991, 3, 15), "Read this first: how the file areas work", "TXT", {}),
    ("entry", "QMODEM45.ZIP", "GENERAL", (1991, 4, 20), "Terminal program, Zmodem and script language",
     "COM", {"ext": ["Dialing directory of 200 entries, host mode for remote access."]}),
    ("entry", "SYSUTIL.ZIP", "GENERAL", (1991, 5, 1), "Sysop utilities: user purge, log trim", "SYS",
     {"level": 100}),
    ("entry", "DISKCHK.ZIP", "GENERAL", (1991, 5, 1), "Disk surface checker and bad sector mapper", "DSK", {}),
    ("entry", "TAPEBAK.ZIP", None, (1991, 6, 12), "Tape backup driver for QIC-40 drives", "DSK",
     {"tagged": True, "size": 48213}),
    ("entry", "ZMODEM.DOC", "GENERAL", (1991, 7, 4), "Zmodem protocol description and tips", "COM", {}),
    ("entry", "OLDDOOR.ZIP", None, (1991, 8, 19), "Door game kit for older board versions", "BBS",
     {"size": 20480}),
    ("entry", "HEXEDIT.ZIP", "GENERAL", (1991, 9, 9), "Hex file editor with undo", "UTL", {"size": 17152}),
    ("comment", "* ---- Uploads of autumn 1991 ----"),
    ("entry", "ANSIDRAW.ZIP", "GENERAL", (1991, 10, 11), "ANSI screen editor for bulletins and menus", "BBS",
     {"ext": ["Draws with the line and block characters, saves .ANS and .ASC;",
              "the manual is in the archive's DOC directory."]}),
    ("entry", "DOORKIT.ZIP", "GENERAL", (1991, 11, 2), "Door programming kit with sample doors", "BBS", {}),
    ("entry", "READMORE.ZIP", "GENERAL", (1991, 11, 30), "Readme file browser for .DOC/.TXT in ZIPs", "UTL", {}),
    ("entry", "TAXFORM.ZIP", None, (1992, 1, 15), "1991 tax form templates for spreadsheets", "GEN",
     {"tagged": True, "size": 233472}),
    ("entry", "MODEMDOC.TXT", "GENERAL", (1992, 2, 29), "AT command reference for 2400 baud modems", "COM", {}),
    ("entry", "SPELL.ZIP", "GENERAL", (1992, 3, 14), "Spelling checker with 80,000 word list", "TXT", {}),
    ("entry", "CATALOG.ZIP", "GENERAL", (1992, 4, 1), "Disk cataloguer for floppy collections", "XYZ", {}),
    ("entry", "OLDNEWS.TXT", "GENERAL", (1992, 5, 5), "Board news archive 1991", "", {}),
    ("entry", "NETMAIL.ZIP", "UPLOADS", (1992, 6, 21), "Echomail tosser and scanner for the board", "BBS",
     {"ext": ["Tosses and scans FidoNet-style echomail for up to 50 areas.",
              "Reads ARCmail and ZIPmail bundles, keeps duplicates out",
              "with a 2000-message history file.",
              "Setup: run NMSETUP once, then call NETMAIL from the event file.",
              "Tested with the 2400 and 9600 baud lines of this board."]}),
    ("entry", "KEYGEN.ZIP", "GENERAL", (1992, 7, 7), "Registration key maker for the board", "SYS",
     {"level": 20}),
    ("entry", "MEMINFO.ZIP", "GENERAL", (1992, 8, 18), "Shows conventional, EMS and XMS memory use", "UTL", {}),
    ("entry", "BBSLIST.TXT", "GENERAL", (1992, 9, 1), "Updated list of local boards, Sept 1992", "TXT", {}),
    ("comment", "* ---- 1993 ----"),
    ("entry", "READ.ME", "GENERAL", (1993, 1, 3), "Notes on this file area, see readme first", "TXT", {}),
    ("entry", "ARCVIEW.ZIP", "GENERAL", (1993, 1, 3), "ZIP/ARC/LZH archive viewer and extractor", "UTL",
     {"ext": ["Lists, tests and extracts members; shows the CRC of each."]}),
    ("entry", "SCRNSAVE.ZIP", "GENERAL", (1993, 2, 14), "Screen blanker TSR with 12 patterns", "UTL", {}),
    ("entry", "COMMTEST.ZIP", "UPLOADS", (1993, 3, 2), "Serial port and UART tester", "COM", {"size": 11264}),
    ("entry", "WORDPAD.ZIP", "GENERAL", (1993, 3, 15), "Small word processor with mail merge", "TXT", {}),
]

DIR02 = [
    ("header", "\\ TARN Sample Board - Games and Graphics"),
    ("comment", "* Games need EGA or VGA unless the description says otherwise."),
    ("entry", "CHESS.ZIP", "GAMES", (1991, 4, 2), "Chess with 10 levels and opening book", "GAM", {"size": 60416}),
    ("entry", "GAMEPAK.ZIP", "GAMES", (1991, 6, 30), "Five card games: solitaire, hearts and more", "GAM", {}),
    ("entry", "FONTS.ZIP", "GAMES", (1991, 9, 12), "24 screen fonts for EGA/VGA text mode", "GRA", {}),
    ("entry", "SPACEWAR.ZIP", "GAMES", (1992, 1, 20), "Arcade space battle for 2 players", "ARC",
     {"ext": ["Two ships, one star, lots of torpedoes.",
              "Joystick or keyboard; CGA version included."]}),
    ("entry", "FLIGHT.ZIP", "GAMES", (1992, 5, 17), "Flight simulator with small airfields", "SIM", {}),
    ("entry", "GIFVIEW.ZIP", "GAMES", (1992, 8, 8), "GIF picture viewer for VGA", "GRA", {}),
    ("entry", "TETRIX.ZIP", "GAMES", (1992, 10, 31), "Falling blocks game, 10 speeds", "ARC", {"tagged": True}),
    ("entry", "MAZES.ZIP", None, (1992, 12, 24), "Maze generator and printer", "GAM", {"size": 30720}),
    ("entry", "PKZ110.EXE", "GAMES", (1993, 1, 10), "PKZIP 1.10, also in the general area", "UTL", {}),
    ("entry", "PAINT.ZIP", "GAMES", (1993, 2, 20), "Paint program with mouse support", "GRA",
     {"ext": ["Needs a Microsoft-compatible mouse driver."]}),
]


def alpha_listing():
    items = [("header", "\\ TARN Sample Board - Uploads by name")]
    for i, (name, desc) in enumerate(ALPHA_FILES):
        opts = {"ext": ["Uploaded 02-%02d-93, checked by the sysop." % (1 + i)]} if i % 3 == 0 else {}
        items.append(("entry", name, "UPLOADS", (1993, 2, 1 + i), desc, "UTL" if i % 2 else "GEN", opts))
    return items


def render_listing(items, files):
    lines = []
    for item in items:
        if item[0] in ("header", "comment"):
            lines.append(marked_line(item[1]))
            continue
        _, name, area, date, desc, code, opts = item
        for text in opts.get("ext", []):
            lines.append(extended_line(text))
        if "size" in opts:
            size = opts["size"]
        else:
            size = len(files[(area, name)])
        level = opts.get("level")
        if level is not None:
            name = "=" + name
            desc = "%d %s" % (level, desc)
        lines.append(entry_line(name, size, date, desc, code, tagged=opts.get("tagged", False)))
    return listing_bytes(lines)


# --------------------------------------------------------------------------
# Category file


CATEGORIES = [
    ("GENERAL", "GEN", "General files"),
    ("UTILS", "UTL,DSK", "Utilities and disk tools"),
    ("COMMS", "COM", "Communications and modems"),
    ("TEXT", "TXT", "Text files and documents"),
    ("BBS", "BBS", "BBS utilities and doors"),
    ("SYSOP", "SYS", "Sysop only"),
    ("GAMES", "GAM,ARC,SIM", "Board and arcade games and simulators"),
    ("GRAPHICS", "GRA", "Graphics fonts and pictures"),
]


def category_bytes():
    # The description runs to the line end; keep commas out of it so that
    # readers that split every field at commas see the same three fields.
    out = []
    for name, codes, desc in CATEGORIES:
        assert "," not in desc
        field = '"%s"' % codes if "," in codes else codes
        out.append("%s,%s,%s" % (name, field, desc))
    return ("\r\n".join(out) + "\r\n").encode("ascii")


# --------------------------------------------------------------------------
# Users file: 128-byte records


def mbf_single(value):
    """4-byte Microsoft Binary Format single of a float."""
    bits = struct.unpack("<I", struct.pack("<f", value))[0]
    sign, exp, frac = bits >> 31, (bits >> 23) & 0xFF, bits & 0x7FFFFF
    if exp == 0:
        return b"\0\0\0\0"
    assert exp < 254
    return bytes([frac & 0xFF, (frac >> 8) & 0xFF, ((frac >> 16) & 0x7F) | (sign << 7), exp + 2])


def packed_date(y, m, d):
    return bytes([(y - 1980) * 2 + m // 8, (m % 8) * 32 + d])


def text_field(text, width):
    assert len(text) <= width, text
    return text.ljust(width).encode("ascii")


def user_record(u):
    rec = bytearray()
    rec += text_field(u["name"], 31)
    rec += text_field(u["password"], 15)
    rec += struct.pack("<hhh", u["security"], u["times"], u["last_msg"])
    rec += u["protocol"].encode("ascii")
    rec += bytes([u["graphics"]])
    rec += struct.pack("<hH", u["margin"], u["prefs"])
    rec += packed_date(*u["subscribed"])
    rec += bytes([u["page"]])
    rec += u["echo"].encode("ascii")
    rec += text_field(u["city"], 24)
    rec += b"   "  # spare
    for key in ("dl_today", "dl_bytes_today", "dl_bytes", "ul_bytes"):
        rec += mbf_single(float(u[key]))
    rec += text_field(u["last_on"], 14)
    rec += bytes(u["dir_list"])
    rec += struct.pack("<hhh", u["dl_files"], u["ul_files"], u["minutes"])
    assert len(rec) == 128
    return bytes(rec)


def deleted_record():
    """A record as the user editor leaves it after Delete."""
    rec = bytearray()
    rec += text_field("deleted user", 31)
    rec += b" " * 15
    rec += struct.pack("<h", -1000)
    block = bytearray(b" " * 14)
    block[0:4] = b"\0\0\0\0"          # times logged on, last message read
    block[10:12] = bytes([20, 33])    # subscription date 01-01-90
    rec += block
    rec += b" " * 24 + b" " * 3 + b" " * 16 + b" " * 14
    rec += b"\0\0\0"
    rec += b"\0" * 6
    assert len(rec) == 128
    return bytes(rec)


USERS = [
    dict(name="TARN SYSOP", password="ORCHID", security=100, times=412, last_msg=108,
         protocol="Z", graphics=2, margin=80, prefs=0b0000010110110011, subscribed=(1990, 1, 1),
         page=24, echo="N", city="SPRINGFIELD, IL", dl_today=0, dl_bytes_today=0,
         dl_bytes=1234567, ul_bytes=9999999, last_on="03-21-93 10:02", dir_list=(93, 3, 21),
         dl_files=312, ul_files=87, minutes=45),
    dict(name="MARY JONES", password="TULIP7", security=5, times=57, last_msg=103,
         protocol="X", graphics=0, margin=72, prefs=0b0000000000010001, subscribed=(1991, 6, 3),
         page=23, echo="Y", city="SMITHTOWN, NY", dl_today=2, dl_bytes_today=61440,
         dl_bytes=845000, ul_bytes=120000, last_on="03-19-93 19:44", dir_list=(93, 3, 19),
         dl_files=41, ul_files=6, minutes=31),
    dict(name="JOHN SMITH", password="BLUEBIRD", security=5, times=133, last_msg=104,
         protocol="Z", graphics=1, margin=79, prefs=0b1010000010000011, subscribed=(1991, 2, 14),
         page=24, echo="N", city="RIVERSIDE, CA", dl_today=0, dl_bytes_today=0,
         dl_bytes=12345678, ul_bytes=2250000, last_on="03-20-93 21:14", dir_list=(93, 3, 20),
         dl_files=288, ul_files=19, minutes=58),
    None,  # a deleted caller
    dict(name="CARLOS RIVERA", password="MANGO", security=10, times=22, last_msg=105,
         protocol="Y", graphics=2, margin=80, prefs=0b0000100000001001, subscribed=(1992, 11, 30),
         page=25, echo="N", city="EL PASO, TX", dl_today=1, dl_bytes_today=38000,
         dl_bytes=10000000, ul_bytes=0, last_on="03-18-93 23:05", dir_list=(93, 3, 18),
         dl_files=77, ul_files=0, minutes=12),
    dict(name="LINDA PARK", password="KESTREL", security=5, times=9, last_msg=106,
         protocol="Z", graphics=0, margin=40, prefs=0b0000000100000101, subscribed=(1993, 1, 9),
         page=20, echo="Y", city="PORTLAND, OR", dl_today=0, dl_bytes_today=0,
         dl_bytes=152000, ul_bytes=44000, last_on="03-17-93 07:50", dir_list=(93, 3, 17),
         dl_files=11, ul_files=2, minutes=20),
    dict(name="BOB WILLIAMS", password="ANVIL", security=50, times=301, last_msg=107,
         protocol="Z", graphics=1, margin=80, prefs=0b0000111111111111, subscribed=(1990, 8, 20),
         page=24, echo="N", city="SPRINGFIELD, IL", dl_today=0, dl_bytes_today=0,
         dl_bytes=2400000, ul_bytes=3100000, last_on="03-21-93 08:15", dir_list=(93, 3, 21),
         dl_files=190, ul_files=140, minutes=37),
    dict(name="NEW CALLER", password="FIRSTTIME", security=0, times=1, last_msg=0,
         protocol="X", graphics=0, margin=80, prefs=0, subscribed=(1993, 3, 20),
         page=24, echo="N", city="DAYTON, OH", dl_today=0, dl_bytes_today=0,
         dl_bytes=0, ul_bytes=0, last_on="03-20-93 16:40", dir_list=(93, 3, 20),
         dl_files=0, ul_files=0, minutes=5),
]


def users_bytes():
    return b"".join(deleted_record() if u is None else user_record(u) for u in USERS)


# --------------------------------------------------------------------------
# Message file: checkpoint, then a header and text records per message

LINE_END = b"\xe3"  # the byte that separates the lines of a message text

MESSAGES = [
    (101, "TARN SYSOP", "ALL", "Welcome to the new board", "01-02-93", "09:00:12", 225, "", 0, None, [
        "Welcome to the TARN Sample Board!",
        "",
        "The file areas are open to every caller with security 5 or more.",
        "New callers get 30 minutes a day until the sysop validates them.",
        "",
        "Please read the bulletins before you upload, and tell me about",
        "files that do not work: leave a comment at logoff.",
        "",
        "Areas:",
        "  1  General files      DIR01.FMS",
        "  2  Games and graphics DIR02.FMS",
        "  3  New uploads        by name",
        "",
        "Have fun, and be kind to the 2400 baud line.",
        "                                        -- the sysop",
    ]),
    (102, "JOHN SMITH", "TARN SYSOP", "Upload ratio question", "01-04-93", "21:14:07", 225, "", 5,
     (1, 4, 93, 22, 30, 0), [
         "Is the ratio counted in files or in bytes?  I uploaded two big",
         "archives last week and still get the ratio warning.",
     ]),
    (103, "MARY JONES", "ALL", "For sale: 2400 baud modem", "01-04-93", "23:02:55", 226, "", 5,
     (1, 10, 93, 8, 5, 0), [
         "External 2400 baud modem, with cable, $40 or best offer.",
     ]),
    (104, "TARN SYSOP", "JOHN SMITH", "Re: Upload ratio question", "01-05-93", "07:45:00", 225, "RATIO", 5,
     (1, 5, 93, 21, 9, 0), [
         "Bytes.  Your uploads were credited on the 4th; the warning is",
         "gone since this morning.",
     ]),
    (105, "CARLOS RIVERA", "ALL", "Door game high scores", "02-11-93", "23:31:40", 225, "", 5, None, [
        "High scores in the trivia door this month (callers who played more than ten games, sorted by points):",
        "  1. BOB WILLIAMS     18,400",
        "  2. CARLOS RIVERA    15,950",
        "  3. LINDA PARK        9,210",
    ]),
    (106, "LINDA PARK", "TARN SYSOP", "Cannot download FONTS.ZIP", "03-01-93", "07:12:03", 225, "", 5,
     (3, 1, 93, 9, 41, 0), [
         "The transfer of FONTS.ZIP stops at 80% every time, with Xmodem",
         "and with Zmodem.  Other files are fine.",
     ]),
    (107, "BOB WILLIAMS", "ALL", "Echomail is back up", "03-10-93", "18:20:18", 225, "", 5, None, [
        "The echomail link is working again after the storm.",
        "Messages from the last four days came in tonight.",
    ]),
    (108, "TARN SYSOP", "ALL", "Board down Sunday 2-4 am", "03-19-93", "12:00:00", 225, "", 5, None, [
        "The board will be down on Sunday from 2 to 4 am for disk maintenance.",
    ]),
]


def message_records(msg):
    number, frm, to, subject, date, tstamp, status, password, security, last_read, text = msg
    body = LINE_END.join(line.encode("ascii") for line in text) + LINE_END
    blocks = (len(body) + 127) // 128
    body = body.ljust(blocks * 128, b" ")
    head = bytearray()
    head += b"*" if password else b" "      # ReadOnly
    head += text_field(str(number), 4)
    head += text_field(frm, 31)
    head += text_field(to, 22)
    head += text_field(tstamp, 8)
    head += b" "
    head += text_field(date, 8)
    head += text_field(subject, 25)
    head += text_field(password, 15)
    head += bytes([status])
    head += text_field(str(blocks + 1), 4)
    head += struct.pack("<h", security)
    head += bytes(last_read) if last_read else b"\0" * 6
    assert len(head) == 128
    # The editor finds headers by the number in bytes 1-4 of a record; a text
    # record must not look like one there.
    for i in range(0, len(body), 128):
        assert text_number(body[i + 1:i + 5]) == 0, (number, body[i:i + 8])
    return bytes(head) + body


def text_number(field):
    """The number the board reads from a text field: blanks skipped, sign, digits."""
    digits = field.replace(b" ", b"")
    m = re.match(rb"[-+]?(\d*)", digits)
    return int(m.group(1) or b"0")


def checkpoint_record(first, next_free, last_record, last_number):
    rec = bytearray(b" " * 128)

    def put(offset, width, text):
        rec[offset:offset + width] = text_field(text, width)

    put(0, 8, str(last_number))
    rec[8:10] = struct.pack("<h", 5)
    put(10, 10, "4512")
    put(62, 5, str(len(USERS)))
    put(67, 7, str(first))
    put(74, 7, str(next_free))
    put(81, 7, str(last_record))
    put(88, 7, "300")
    put(126, 2, "1")
    return bytes(rec)


def messages_bytes():
    first = 2
    records = b"".join(message_records(m) for m in MESSAGES)
    next_free = first + len(records) // 128
    last = max(m[0] for m in MESSAGES)
    return checkpoint_record(first, next_free, next_free - 1, last) + records


# --------------------------------------------------------------------------
# Callers log: 64-byte text records, oldest first


CALLS = [
    ("JOHN SMITH", "03-15-93", "21:02:11", "2400", 23,
     ["Read bulletin 3", "README.TXT Downloaded Xmodem", "PKZ110.EXE Downloaded Zmodem"]),
    ("MARY JONES", "03-16-93", "19:30:45", "2400", 14, ["Left a comment for the sysop"]),
    ("BOB WILLIAMS", "03-17-93", "06:58:02", "9600", 31,
     ["NETMAIL.ZIP >> uploaded 33,418 bytes", "FONTS.ZIP Downloaded Zmodem",
      "GIFVIEW.ZIP Downloaded Zmodem"]),
    ("LINDA PARK", "03-17-93", "07:41:30", "1200", 9, ["FONTS.ZIP Downloaded Xmodem - aborted"]),
    ("CARLOS RIVERA", "03-18-93", "22:50:19", "2400", 12,
     ["Opened door TRIVIA", "CHESS.ZIP Downloaded Ymodem"]),
    ("TARN SYSOP", "03-19-93", "23:40:00", None, 18,
     ["BBSDOOR.ZIP >> uploaded 15,920 bytes", "NEWUTIL.ZIP >> uploaded 8,544 bytes"]),
    ("JOHN SMITH", "03-20-93", "21:14:07", "2400", 27,
     ["COMMTEST.ZIP >> uploaded 12,400 bytes", "ARCVIEW.ZIP Downloaded Zmodem",
      "WORDPAD.ZIP Downloaded Zmodem", "READ.ME Downloaded Ascii"]),
    ("NEW CALLER", "03-20-93", "16:35:12", "2400", 5, ["Answered the new-user questionnaire"]),
    ("BOB WILLIAMS", "03-21-93", "08:01:44", "9600", 14, ["SPELL.ZIP Downloaded Zmodem"]),
]


def caller_record(text):
    assert len(text) <= 64, text
    return text.ljust(64).encode("ascii")


def callers_bytes():
    out = []
    for name, date, clock, baud, minutes, events in CALLS:
        speed = ("%s BAUD,N,8,1" % baud) if baud else "LOCAL"
        out.append("%s on at %s  %s %s" % (name, date, clock, speed))
        out.extend("  " + e for e in events)
        out.append("} %s logged off, %d min used" % (name, minutes))
        out.append("  %s: %d min, security ok" % (name, minutes))
    return b"".join(caller_record(t) for t in out)


# --------------------------------------------------------------------------
# Comments file

COMMENTS = [
    ("JOHN SMITH", "03-15-93 21:24", [
        "Thanks for the new 2400 line, it connects on the first ring now.",
    ]),
    ("MARY JONES", "03-16-93 19:43", [
        "Could you add a file area for recipes?  I have about forty of them typed in",
        "and would upload them if there was a place for them.",
    ]),
    ("LINDA PARK", "03-17-93 07:50", [
        "FONTS.ZIP keeps failing at 80%.  I tried Xmodem and Zmodem, with the same result both times, on two different evenings.",
        "Other downloads are fine.",
    ]),
    ("CARLOS RIVERA", "03-18-93 23:03", [
        "The trivia door asked me the same question three times in a row.",
        "Also: the high score list does not sort ties by date.",
    ]),
    ("NEW CALLER", "03-20-93 16:40", [
        "Hello!  Found your number on the Riverside Exchange list.",
        "I am new to modems, is there a guide to Zmodem somewhere?",
    ]),
    ("JOHN SMITH", "03-20-93 21:41", [
        "Uploaded COMMTEST.ZIP, a UART tester I wrote.  Please list it in the",
        "communications area.",
    ]),
    ("BOB WILLIAMS", "03-21-93 08:15", [
        "Echomail packets from the weekend are in.  The hub asks if we can",
        "poll at 3 am instead of 4 am from next month on.",
    ]),
]


def comments_bytes():
    lines = []
    for who, when, text in COMMENTS:
        lines.append("From: %-30s %s" % (who, when))
        lines.extend("  " + t for t in text)
        lines.append("")
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


# --------------------------------------------------------------------------
# Configuration files

BOARD_FILES = [
    ("BBS\\MESSAGES", "the board's message file"),
    ("BBS\\CALLERS", "callers log"),
    ("BBS\\COMMENTS", "comments to the sysop"),
    ("BBS\\USERS", "users file"),
]


def config_bytes(first_line, header, values):
    """A configuration: comment lines, then one value per line with a note."""
    lines = ["; " + h for h in header] + [""]
    lines.append(first_line)
    for value, note in values:
        lines.append(("%-20s; %s" % (value, note)) if note else value)
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def main_config(first_line, header):
    values = [
        ("BAK", "extension of the backup copy"),
        ("YES", "back a listing up when it is written"),
        ("ZIP", "archive extension"),
        ("DATE", "new entries are placed by date"),
        ("NO", "file sharing"),
        (str(DESC), "description length: 80-column lines"),
        ("NO", "expanded memory"),
        ("DIR01.FMS", "the listing to start with"),
        ("DIR.CAT", "category codes"),
    ] + BOARD_FILES + [
        ("D:\\IMPORT", "default directory (imports)"),
        ("", None),
        ("; download directories, searched in this order", None),
        ("D:\\UPLOADS", None),
        ("D:\\GENERAL", None),
        ("D:\\GAMES", None),
        ("<ENDOFPARAMETERS>", None),
        ("", None),
        ("Free text after the parameters is not read.", None),
        ("TARN Sample Board - (555) 555-0142 - 2400/9600 baud, 24 hours", None),
    ]
    return config_bytes(first_line, header, values)


def alpha_config():
    values = [
        ("BAK", None), ("NO", "no backup copies"), ("ZIP", None),
        ("ALPHA", "new entries are placed by name"), ("YES", "file sharing on"),
        (str(DESC), None), ("YES", "listings in expanded memory"),
        ("ALPHA.FMS", None), ("DIR.CAT", None),
    ] + [(p, None) for p, _ in BOARD_FILES] + [
        ("D:\\IMPORT", None), ("D:\\UPLOADS", "the only download directory"),
        ("<EndOfParameters>", None),
    ]
    return config_bytes("ALPHA.CFG", [
        "Upload area listed by name (alphabetical inserts), kept in expanded memory.",
    ], values)


# --------------------------------------------------------------------------
# Writing

DEFAULT_STAMP = (1993, 3, 21, 10, 0)


def set_stamp(path, stamp):
    y, m, d, hh, mm = stamp
    t = time.mktime((y, m, d, hh, mm, 0, 0, 0, -1))
    os.utime(path, (t, t), follow_symlinks=False)


def write_file(path, data, stamp=DEFAULT_STAMP):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    set_stamp(path, stamp)


def build(top):
    drive_d = os.path.join(top, "drive_d")
    files = {}
    stamps = {}
    for (area, name), (stamp, (kind, content)) in sorted(area_files().items()):
        path = os.path.join(drive_d, area, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if kind == "zip":
            write_zip(path, content)
        else:
            with open(path, "wb") as f:
                f.write(content)
        set_stamp(path, stamp)
        with open(path, "rb") as f:
            files[(area, name)] = f.read()
        stamps[(area, name)] = stamp

    write_file(os.path.join(drive_d, "UPLOADS", "NEWFILES.TXT"), render_listing(NEWFILES, files),
               (1993, 3, 20, 8, 0))
    write_file(os.path.join(top, "DIR01.FMS"), render_listing(DIR01, files))
    write_file(os.path.join(top, "DIR02.FMS"), render_listing(DIR02, files))
    write_file(os.path.join(top, "ALPHA.FMS"), render_listing(alpha_listing(), files))
    write_file(os.path.join(top, "DIR.CAT"), category_bytes())
    write_file(os.path.join(top, "BBS", "USERS"), users_bytes())
    write_file(os.path.join(top, "BBS", "MESSAGES"), messages_bytes())
    write_file(os.path.join(top, "BBS", "CALLERS"), callers_bytes())
    write_file(os.path.join(top, "BBS", "COMMENTS"), comments_bytes())
    write_file(os.path.join(top, "TARN-MGR.CFG"), main_config("TARN-MGR.CFG", [
        "TARN-Manager configuration of the sample board.",
        "Lines starting with a semicolon are comments, blank lines are skipped,",
        "and anything after a semicolon on a value line is dropped.",
    ]))
    write_file(os.path.join(top, "ALPHA.CFG"), alpha_config())
    write_file(os.path.join(top, "BROKEN.CFG"), main_config("TARN-MGR.CFG", [
        "Copied from TARN-MGR.CFG without changing its first line: Load NewCfg",
        "refuses it because the first line must name the file itself.",
    ]))
    env = ("# Drive mapping of the sample board. Before starting tarn-mgr here:\n"
           "#   . ./board.env\n"
           "export TARN_DRIVE_D=%s\n" % shlex.quote(drive_d))
    write_file(os.path.join(top, "board.env"), env.encode("utf-8"))
    for d in ("BBS", "drive_d/UPLOADS", "drive_d/GENERAL", "drive_d/GAMES", "drive_d/IMPORT",
              "drive_d"):
        set_stamp(os.path.join(top, d), DEFAULT_STAMP)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: sample_board.py DIR\n")
        return 2
    top = os.path.abspath(argv[1])
    if not os.path.isdir(top) or os.listdir(top):
        sys.stderr.write("sample_board.py: %s must be an empty directory\n" % top)
        return 1
    build(top)
    print("sample board written to %s" % top)
    print("start it with:  cd %s && . ./board.env && tarn-mgr" % shlex.quote(top))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
