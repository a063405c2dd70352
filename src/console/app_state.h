// Layer 2 of 6 (platform, console, fms, tools/viewers, editor/board, shell): uses only
// platform.
//
// The program's shared state: mode flags, the attribute set, the
// configuration values and the shell's values. Every module reads these;
// each value has one owner that writes it (noted below).
#pragma once

#include <string>
#include <vector>

// StateFlags: 20 flags, 0 = false, -1 = true, all false at start-up.
enum StateFlag {
    RestoreBackdrop = 0,
    ImportEnded = 1, // cleared when an import ends; nothing reads it
    FmsLoaded = 2,
    ExtLinesPending = 3,
    LineMarked = 4,
    ShuntOn = 6,
    ReturnWithEntry = 7,
    FmsWritten = 8,
    MenuFromEditor = 9,
    CreateModePrompt = 10,
    LoadFailed = 11,
    DateSizePrompt = 12,
    FormPrefilled = 13,
    EntryPending = 14,
    FormEditsLine = 15,
    EmsStoreInUse = 16,
    EmsBlankLine = 17,
};
constexpr int StateFlagCount = 20;
extern int StateFlags[StateFlagCount];
inline bool Flag(StateFlag f) { return StateFlags[f] != 0; }
inline void SetFlag(StateFlag f, bool on) { StateFlags[f] = on ? -1 : 0; }

// Attributes by role, chosen once at start-up (owner: start-up).
struct AttributeSet {
    int Normal;     // menu bar, status line, text in boxes and lists
    int Frame;      // frames, current-file name, headings
    int Bold;       // prompts and warnings that must stand out
    int Disabled;   // menu items that cannot be chosen
    int Selection;  // selected pick-list line; hot key inside the highlighted item
    int HotKey;     // hot-key letters of menu titles and items
    int InputField; // fields being edited, some notices
};
extern AttributeSet Attr;
constexpr AttributeSet ColourAttributes{0x70, 0x74, 0x7F, 0x78, 0x0F, 0x74, 0x30};
constexpr AttributeSet MonoAttributes{0x70, 0x70, 0x70, 0x70, 0x0F, 0x7F, 0x70};
constexpr int ShadowAttr = 8;
constexpr int InteriorAttr = 7; // title background, viewer interiors, highlighted menu entries
constexpr int ShuntAttr = 0x40;

// The configuration values (owner: the configuration reader).
struct ManagerConfigValues {
    std::string BackupExt;
    bool AutoBackup = false;
    std::string ArchiveExt;
    int InsertMode = 1; // 1 by date, 2 alphabetical
    bool FileSharing = false;
    int DescLength = 44; // 42-46
    bool UseEms = false;
    std::string FmsFile;
    std::string CategoryFile;
    std::string MessageFile;
    std::string CallersFile;
    std::string CommentsFile;
    std::string UsersFile;
    std::string DefaultDir;
    std::vector<std::string> DownloadDirs;
};
extern ManagerConfigValues ManagerConfig;

// Shell values (owner: start-up and the main-menu commands).
extern std::string CurFile;   // the current listing's file name
extern std::string ShuntFile; // empty when Shunt is off
extern std::string CfgName;   // the configuration file's name
extern int BJumpLines;        // 200 at start-up

// Redraws row 25. The shell installs the routine at start-up; before that
// (and in tests of lower layers) it does nothing.
extern void (*StatusLineHook)();
inline void StatusLine() {
    if (StatusLineHook) StatusLineHook();
}
