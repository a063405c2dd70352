// MessageTable: the program's numbered user-facing texts (1-396).
//
// Every text is kept exactly as the program shows it, leading and trailing
// blanks included, because callers place texts by column and build longer
// lines from several pieces. Code-page-437 characters are byte escapes:
// 0xFB the check mark of the Config toggles, 0x19 the down arrow of
// Mark Block, 0xCD the double line of the ZIP viewer titles. Numbers that
// are not listed have no text and read as an empty string.
#include "console/message_table.h"

#include <array>

namespace {

// One row of the source list: a message number paired with its wording. The rows are plain
// constant data, so the compiler can walk them in NumbersAscendWithinRange before the program
// runs; Texts later copies them into std::string objects, which is the form Msg hands out.
struct NumberedText {
    // Doubles as the array index in the run-time table, so it must lie between 1 and MessageCount.
    // Callers ask by this number, which means renumbering a row changes what every call using the
    // old number shows.
    int number;
    // Points at a string literal, which lives as long as the program, so nothing here is owned or
    // freed. The text is read up to its first zero byte when Texts copies it, so a literal with an
    // embedded zero would be cut off there.
    const char* text;
};

constexpr NumberedText kTexts[] = {
    // Start-up, main-menu commands, prompts, Add File form and imports
    {2, "No Valid Config"},
    {3, "No Directory Specified.  Use New FMS Prompt"},
    {4, "Currently Loaded FMS Must be Written to Disk to Save Changes.  [Enter] "
        "will Continue and lose File.  Any Other Key aborts."},
    {5, "Enter Filename at CurFile Prompt"},
    {6, "now on Disk"},
    {7, "[Enter] Retains File in Memory. Any Other key UnLoads."},
    {8, "No file loaded"},
    {9, "Unloaded from Memory"},
    {10, "Released all memory for handle"},
    {11, "Files Have NOT been Written To Disk.  [Enter] Exits Any Other Key Aborts."},
    {13, "Really Clear Filename and Return?"},
    {14, "Enter File to View.  Include Path if not in Current Directory."},
    {15, "Not Valid FileName"},
    {16, "File in First Line"},
    {17, "TARN-Manager 2.0"},
    {18, "File Does Not Exist"},
    {20, "First Date in File"},
    {21, "    2 Leading Spaces         Extended Line Edit            Code Area:"},
    {22, " Entry Appended to Current FMS"},
    {23, " File.ext       Size      Date"},
    {24, "  Description                   Cat"},
    {26, " TARN Manager FMSAdd File"},
    {27, "Tab/Shft-Tab between fields, ESC accepts all or aborts if blank filename."},
    {28, "Enter FileName to Import at CurFile: Prompt"},
    {29, "Cannot find"},
    {30, "200 line limit on Import"},
    {31, "Continue and Import?"},
    {32, "Use Default Import Dir?"},
    {33, "Enter Directory to Import at CurFile: Prompt"},
    {34, " is empty or cannot Locate"},
    {35, "Too Many Files. Not enough Free Memory to load."},
    {36, "Continue and Import?"},
    // Menu titles and items that are quoted by number
    {41, "Message Edit"},
    {42, "Users Edit"},
    {58, "ClipBoard"},
    {65, "Comments"},
    {66, "Callers"},
    {67, "Cat Codes"},
    {69, "Zip File"},
    {70, "AnyFile"},
    {72, "Reconcile FMS dsk/dir"},
    {73, "Make DownLoadable Text"},
    {74, "Format/Structure FMS..."},
    {75, "Date/Size FMS Check"},
    {78, "Sort FMS Dir"},
    {79, "List Offline Tagged"},
    {85, "BackUp   \xFB"},
    {86, "InsMode  \xFB"
         "d"},
    // Entry placement, Config toggles, configuration reader, listing store
    {88, "Error-First Letter of File Not in Directory"},
    {89, "File will be inserted here.  ENTER Accepts.  Any other key aborts."},
    {90, "BackUp   \xFB"},
    {91, "BackUp"},
    {92, "InsMode  \xFB"
         "d"},
    {93, "InsMode  \xFB"
         "a"},
    {94, "Shunt    \xFB"},
    {95, "Shunt"},
    {96, "Config FileName does not Match!"},
    {97, "Improper Description Length."},
    {98, "Backup Extension"},
    {99, "Auto Backup"},
    {100, "Archive Extension"},
    {101, "Insert Mode"},
    {102, "File Sharing"},
    {103, "Description Length"},
    {104, "Using Expanded Memory"},
    {105, " Download Directories Listed"},
    {106, " MmNeed"},
    {107, "Loading FMS Directory"},
    {108, "New FileSpec"},
    {109, "Enter New CFG at CurFile Prompt."},
    {110, "Enter New FMS at CurFile Prompt"},
    // FMS editor, search, file-name prompt, Set BJump, category codes
    {111, "String  not  found"},
    {112, "ClipBoard is Empty"},
    {113, "Lines To Delete Must be Marked"},
    {114, "Clipboard Lines Must be Marked"},
    {115, "File Exists Cannot Create"},
    {116, "Writing Current File"},
    {117, "You may set the number of lines that CTRL-PageDown and CTRL-PageUp move "
          "the cursor.  The default setting is 200.  Number of Lines To Jump?"},
    {118, "TARN Category Codes"},
    {119, "Alt-C Check Code"},
    {120, "Scroll Up/Dwn"},
    {121, "Checking FMS Catagorey Codes against actual DIR.CAT codes"},
    {123, "                          TARN Manager"},
    {124, "     CATAGOREY CODES IN FMS NOT LISTED IN DIR.CAT FILE"},
    {125, "                    ____________________"},
    {126, " No Check Performed. Matched FMSFile and Cfg must be loaded."},
    {127, "No Catagory Codes Found that are not in DIR.CAT"},
    {128, "Check Complete.  File CHCKCODE.DAT on disk with results."},
    // Expanded memory: driver check, EMM status texts, status window
    {129, "Cannot get a EMM Driver"},
    {130, "Invalid IOCtl subfunction"},
    {131, "Access to ICtl denied"},
    {132, "Invalid handle"},
    {133, "Don t have a clue"},
    {134, "Status ok"},
    {135, "Driver malfunction"},
    {136, "Hardware Malfunction"},
    {137, "Bad Handle"},
    {138, "Undefined function"},
    {139, "No Free Handles"},
    {140, "Page map context error"},
    {141, "Insuficient memory pages"},
    {142, "Not enough free pages"},
    {143, "Cannot allocate Zero pages stupid"},
    {144, "Logical page out of range"},
    {145, "Physical page out of range"},
    {146, "Page map hardware Ram full"},
    {147, "Page map already has a handle"},
    {148, "Page map not mapped to handle"},
    {149, "Undefined Subfunction Number"},
    {150, "Don t have a clue"},
    {151, "Memory Status"},
    {152, "EMS Driver is Installed"},
    {153, "Emm status ok"},
    {154, "EMS Driver version ="},
    {155, "Error - EMS version is earier than 3.2"},
    {156, "Total EMS pages ="},
    {157, "Unused EMS pages ="},
    {158, "Allocated 0 pgs to # 0"},
    // Category file, file services, ZIP viewer, callers log
    {161, "** Check Paths - Cannot open **"},
    {162, "Not Enough Available Memory to Load"},
    {163, " Can Not be Opened"},
    {164, "Searching Directory #"},
    {165, "Enter ZIP File to View. Full Pathname if required"},
    {166, "Error Reading ZIP Directory"},
    // ZIP viewer column titles joined by double horizontal lines (205).
    {167, "\xCD[FileName]\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD[Size]\xCD\xCD[Time]"
          "\xCD\xCD\xCD\xCD\xCD[Date]\xCD\xCD\xCD\xCD[CRC32]\xCD\xCD[Method]\xCD"},
    {168, "[ uffer]"},
    {169, "Continue? "},
    {170, "End Search "},
    {171, "Searching..."},
    {172, "No Baud Found"},
    {173, " AnyKey ..."},
    {174, ">> uploaded"},
    {175, "Downloaded"},
    {176, " Callers File Image"},
    {177, " Uploaded Files"},
    {178, " DownLoaded Files"},
    {179, " List Upload by Caller"},
    {180, " List Dwnload by Caller"},
    {181, " Statistics of Callers"},
    {182, "Enter Name to Search in Prompt Field"},
    // Message file editor (header labels, status words)
    {183, "Active"},
    {184, "Killed"},
    {185, "Message Number: "},
    {186, "ReadOnly: "},
    {187, "Indicator: "},
    {188, "From: "},
    {189, "Subject: "},
    {190, "PassWord: "},
    {191, "DateSent: "},
    {192, "TimeSent: "},
    {193, " Not Recieved "},
    {194, "Date Last Read: "},
    {195, "Security: "},
    {196, " Esc quits"},
    // Shell To DOS; command lists of the user and message editors
    {197, "Type EXIT to return to TARN Manager Demo"},
    {198, "  Next   "},
    {199, "  Prev   "},
    {200, "  First  "},
    {201, "  Last   "},
    {202, "  Search "},
    {203, "  Edit   "},
    {204, "  Delete "},
    // Message file checkpoint labels and commands
    {205, "Message CheckPoint Record"},
    {206, "Last Message #: "},
    {207, "Current Call #: "},
    {208, "# of User Records: "},
    {209, "Auto Add Security: "},
    {210, "Next Available Record for Message: "},
    {211, "Last Record #: "},
    {212, "# Messages Allowed: "},
    {213, "Number Of Nodes: "},
    {214, "Record # Messages Begin: "},
    {215, "Record Not Found"},
    {216, "Record Number to Locate ?"},
    {217, "Message will be marked Killed. Really Kill?     "},
    {218, "Invalid Record, No Change Made"},
    // Format and structure check
    {219, "Checks line length and corrects.  Descriptions will be per your Config "
          "choice.   FixFMS will reformat and check ALL fields."},
    {220, "Check All Fields ?             (Y)or[N]"},
    {221, "Checking Format/Structure"},
    {222, "Check/Reformat"},
    {223, "Writing New File(s)"},
    {224, "FMS has been Unloaded. NEWFORM.FMS is On Disk. Reload FMS to work on "
          "Unchanged origional or load new NEWFORM.FMS to view."},
    {225, "NEWFORM.FMS is On Disk. You may load new NEWFORM.FMS to view."},
    {226, "A 43 space Description yeilds 79 columns total - 44 space description = 80, etc."},
    // Reconcile
    {227, "Not Enough Free Memory to Load. Unload FMS if possible."},
    {228, "Write Result File To Disk ?    [Y]or[N]       "},
    {229, "Would you like to Search Chained Directories? "},
    {230, "Include Up to Three Chains [Y]or[N]       "},
    {231, "                          TARN Manager "},
    {232, "     FILES IN FMS LISTINGS THAT APPEAR MORE THAN ONCE"},
    {233, " has Multiple Copies in FMS directories"},
    {234, "No Multiple FileNames In FMS Directory(s)"},
    {235, "     FILES IN SUBDIRECTORIES THAT APPEAR MORE THAN ONCE"},
    {236, "**No matching files found. Check Path for Error: "},
    {237, " has been found in "},
    {238, " as a Multiple Filename."},
    {239, "No Multiple Filenames were found in Subdirectory(s)"},
    {240, " Check Each- Disk Directories and FMS Filenames "},
    {241, "      Continue and Cross Check  [Y]or[N]?       "},
    {242, "     FILES IN FMS LISTINGS THAT DO NOT APPEAR IN SUB DIRECTORIES"},
    {243, " in FMS Directories, does NOT appear in SubDirs"},
    {244, "No Files in FMS That Do Not Appear on Disk"},
    {245, "     FILES IN SUB DIRECTORIES THAT ARE NOT IN FMS LISTINGS"},
    {246, " does NOT appear in FMS listings"},
    {247, "No Files On Disk that are Not Listed in FMSs"},
    {248, " Check Complete.  View FILECOMP.DAT for Results "},
    {249, " Unloaded from Memory"},
    // Sort, tagged-files list, date/size check, downloadable listing
    {250, " Reading and Parsing Lines in FMS "},
    {252, "FMS Must Be Loaded"},
    {253, "Opps Endline error LstTag Ovl"},
    {254, "Scan Currently Loaded FMS for Tagged Files    "},
    {255, " -- TARN Manager Tagged File Listing. --"},
    {256, "List Complete.  File TAGGED.LST on disk."},
    {257, "<>"},
    {258, "Cannot Find Directory"},
    {259, "Cannot load, or directory empty. Directory "},
    {260, "Create DOWNLOAD.FMS File"},
    {261, " Use All Catagory Codes or Select         [A]ll    (S)elect"},
    {262, " Create Single File or File Per Catagory  [S]ingle (M)ultiple"},
    {263, " Include Extended Description Lines       [Y]es    (N)o"},
    {264, " Add Custom Header to each Category       [Y]es    (N)o"},
    {265, " Do NOT Include File Security = or above 1-999     [999]"},
    {266, "<Ok>"},
    {267, "<Redo>"},
    {268, "-TARN Manager 1.9-    Code                                                   "},
    {269, " Processing Line :        "},
    {270, "         Search on any Category Code to quickly find a section"},
    {272, "About to Process Currently loaded Fms.  No change to Origional, Sorted "
          "result written to file an      file."},
    {273, "Doing the actual Sort"},
    {274, "Writing SORTED.FMS to Disk"},
    {275, "FMS has been Unloaded. SORTED.FMS is On Disk. Reload FMS to work on "
          "Unchanged origional or load new SORTED.FMS to view."},
    {276, "File(s) Now on Disk. We re Done."},
    {277, "Changes will not be reflected in loaded Fms."},
    // User editor
    {278, "Save Any Changes?"},
    {279, "Continue and Search Next Find?     "},
    {280, "Not enough Memory to Load.  UnLoad FMS Directory."},
    {281, "Enter Value to search for.  All or Partial"},
    {282, "Really Delete Record?   "},
    {283, "Unable to Load. No FMS resident."},
    // User record labels, preference toggles and search fields
    {284, " First/Last Name"},
    {285, " City, State"},
    {286, "Rec # "},
    {287, " PassWord"},
    {288, " Security"},
    {289, " Files DnLoads Today"},
    {290, " Bytes Dnloads Today"},
    {291, " Bytes Dnload Total"},
    {292, " Bytes Upload Total"},
    {293, " Date Last On"},
    {294, " Date Last Dir List"},
    {295, " Files Dnload Total"},
    {296, " Files Upload Total"},
    {297, " Time Used Last On"},
    {298, " Times Logged On"},
    {299, " Last Message Read"},
    {300, " Protocol Preference"},
    {301, " Graphics Preference"},
    {302, " Subscription Date"},
    {303, "Margin Width"},
    {304, "Page Length"},
    {305, "Prompt Bell"},
    {306, "Expert"},
    {307, "Nulls"},
    {308, "Upper Case"},
    {309, "LineFeeds"},
    {310, "Bulletin Checking"},
    {311, "Skip Files at Logon"},
    {312, "AutoDownload"},
    {313, "Answer Questionaire"},
    {314, "MailWaiting"},
    {315, "HiLighting On"},
    {316, "TurboKey"},
    {317, "Who Echos"},
    {318, "Name"},
    {319, "City/St"},
    {320, "PassWord"},
    {321, "Security"},
    {322, "Alt-S adds Security when in FileName Field"},
    // Why the user editor refused a typed value (row 25)
    {323, "Not a number"},
    {324, "0-255"},
    {325, "1980-1999"},
    {326, "Too large to store"},
    {327, "0 or 1"},
    {328, "Month 01-12"},
    {329, "Day 01-31"},
    {330, " is a link; left alone"},
    {331, " is not a regular file; left alone"},
    {332, " bytes do not fit the size field"},
    {333, " changed on disk since the check read it; the check stops"},
    // Changes kept at a hangup, a refused configuration, where a name was looked for
    {334, " holds the changes that were not written to "},
    {335, "Rename it over the listing to keep them, or delete it."},
    {336, " Not Loaded; Kept "},
    {337, " was looked for in "},
    {338, " is not mapped: set TARN_DRIVE_"},
    {339, " to the host directory that holds the drive; see \"DOS paths on the host\" in the README."},
    // Loads and writes told by name, the category file's limits, work notices
    {340, " Not Written"},
    {341, " Not Loaded"},
    {342, " Loaded"},
    {343, " Remains in Memory"},
    {344, "Only the first 100 categories are read"},
    {345, "Only the first 100 category codes are used"},
    {346, " Changed on Disk Since Loaded.  Y Writes Over It"},
    {347, ".  Nothing Inserted"},
    {348, "Sorting ..."},
    {349, "; passed over"},
    // Help boxes (F1): the title, then one key|what line per key
    {350, " Esc or F1 closes "},
    {351, "Main Menu and Status Row\n"
         "Alt+letter|Opens the menu of that red letter (Files, Edit, ...)\n"
         "F10 or F9|Highlights the first menu title; Alt alone does too\n"
         "Left/Right|Moves the highlight to the next menu title\n"
         "Enter/Down|Opens the highlighted menu\n"
         "Esc|Leaves the highlighted bar\n"
         "Quit|Alt+F, then Exit Save or EXit and Enter\n"
         "F1|Shows the keys of the screen in front\n"
         "Row 25:\n"
         "CurFile:|The listing loaded (red), [+] when not yet written\n"
         "ExtD|The entry being added has extended lines\n"
         "FmsL|A listing is loaded\n"
         "Sht|Shunt is on: added entries also go to the shunt file\n"
         "Number|Free memory: bytes, or K or M past seven digits\n"
         "42-46|Description width of the listings (DescLength)\n"
         "1st letter|Backup extension's first letter (blank: no backup)\n"
         "2nd letter|Archive extension's first letter (Z for ZIP)\n"
         "D or A|New entries go in by Date or Alphabetically\n"
         "S or N|Files are opened Shared (deny write) or Not\n"
         "E|Listings are kept in expanded memory"},
    {352, "Pull-Down Menu\n"
         "Up/Down|Moves to the previous/next item\n"
         "Home/End|Moves to the first/last item\n"
         "Letter|Moves to the item of that red letter\n"
         "Enter|Runs the highlighted item (grey items cannot run)\n"
         "Left/Right|Opens the menu beside it (not from the FMS editor)\n"
         "Esc|Closes the menu and runs nothing"},
    {353, "FMS Editor\n"
         "Up/Down|Moves the cursor one line\n"
         "Wheel|Scrolls the lines, the cursor kept on its line\n"
         "PgUp/PgDn|Moves one screen of lines\n"
         "Ctrl+PgUp/PgDn|Jumps by the BJump count of lines\n"
         "Home/End|Goes to the first/last line\n"
         "Left/Right|Shifts the view one column (up to 3)\n"
         "Alt+S|Search menu: Find, Repeat Last Find\n"
         "Alt+E|Edit menu: Line Editor, Mark, Insert, Delete, ClipBoard\n"
         "Alt+V|View menu; its Zip File lists the archive at the cursor\n"
         "Ctrl+B|Marks a block (Up/Down size it, Enter marks)\n"
         "Tab or Ctrl+I|Pastes the marked or cut lines below the cursor\n"
         "Ctrl+L|Edits the line at the cursor\n"
         "Ctrl+T|Tags the entry off-line, or clears the tag\n"
         "Esc|Leaves the editor (Write File keeps the changes)"},
    {354, "Mark Block\n"
         "Down|Adds the next line (at most 6 lines)\n"
         "Up|Takes the last line off the block\n"
         "Enter|Marks the block; the Edit menu opens\n"
         "Esc|Cancels the marking"},
    {355, "Find\n"
         "Text|Up to 13 characters; ? matches any one character\n"
         "Enter|Takes the text; then Y or Enter ignores case\n"
         "Alt+C/Alt+R|Clears the text/brings it back\n"
         "Esc|Ends the search as not found"},
    {356, "Line Editor\n"
         "Typing|Inserts or overtypes (Ins switches)\n"
         "Left/Right|Moves the cursor; Home/End to the ends\n"
         "Del/Backspace|Deletes a character\n"
         "Alt+C/Alt+R|Clears the line/brings it back\n"
         "Enter|Takes the edited line (Esc does not leave)"},
    {357, "Add File Form\n"
         "Enter or Tab|Next field\n"
         "Shift+Tab|Previous field\n"
         "Esc|Finishes the form, keeping what was typed\n"
         "Empty name|Finishes the form and adds nothing\n"
         "Alt+S|In the name: inserts a security level\n"
         "Date|MM-DD-YY: digits; Left/Right move, Alt+C empties\n"
         "Alt+C/Alt+R|Clears the field/brings it back\n"
         "Ins|Switches insert and overtype\n"
         "Empty ext line|Enter or Tab there finishes the form"},
    {358, "Typed Answer\n"
         "Typing|Fills the field (letters become capitals)\n"
         "Left/Right|Moves the cursor; Home/End to the ends\n"
         "Del/Backspace|Deletes a character; Ins switches insert\n"
         "Alt+C/Alt+R|Clears the field/brings it back\n"
         "Enter or Tab|Takes the answer (a blank one is asked again)\n"
         "Esc|Cancels the question"},
    {359, "File Name\n"
         "Typing|The file's name, with its path when elsewhere\n"
         "Left/Right|Moves the cursor; Home/End to the ends\n"
         "Alt+C/Alt+R|Clears the field/brings it back\n"
         "Enter|Takes the name; a refused one shows why\n"
         "Esc|Cancels"},
    {360, "Question\n"
         "Y|Yes\n"
         "N|No\n"
         "Enter|The answer shown under the cursor\n"
         "Esc|Leaves the question (taken as No)"},
    {361, "Pick List\n"
         "Up/Down|Moves the highlight\n"
         "PgUp/PgDn|Moves by a window of items\n"
         "Home/End|First/last item\n"
         "Letter|Next item beginning with it\n"
         "Enter|Chooses the highlighted item\n"
         "Esc|Leaves the list"},
    {362, "Users Edit\n"
         "Up/Down|Moves in the command list\n"
         "Next/Prev|Shows the next/previous user record\n"
         "First/Last|Shows the first/last record\n"
         "Search|Finds a user by name, city, password or level\n"
         "Edit|Edits the record field by field\n"
         "Delete|Marks the user deleted (only Y deletes)\n"
         "Enter|Runs the highlighted command\n"
         "Esc|Leaves the users file"},
    {363, "Editing a User\n"
         "Enter/Tab/Down|Next field\n"
         "Shift+Tab or Up|Previous field\n"
         "Alt+C/Alt+R|Clears the field/brings it back\n"
         "Esc|Asks Save Any Changes? (Y or Enter saves)"},
    {364, "Message Edit\n"
         "Up/Down|Moves in the command list\n"
         "Next/Prev|Shows the next/previous message and its text\n"
         "First/Last|Shows the first/last message\n"
         "Search|Goes to a message by its number\n"
         "Edit|Changes nothing\n"
         "Delete|Marks the message killed (only Y kills)\n"
         "Enter|Runs the highlighted command\n"
         "Esc|Leaves the message file"},
    {365, "Message Text\n"
         "Up/Down|Scrolls one line\n"
         "Left/Right|Shifts the text one column\n"
         "Esc|Back to the command list"},
    {366, "Callers Log\n"
         "Up/Down|Chooses a view of the callers log\n"
         "Enter|Shows it, newest call first\n"
         "G|Calls in pictures: by hour, weekday and day\n"
         "Esc|Leaves the callers log\n"
         "At Continue?:\n"
         "Other keys|Next page\n"
         "N or Esc|Ends the view\n"
         "B|Shows the page before (whole log, statistics)\n"
         "Wheel|Down: next page; up: the page before"},
    {367, "Archive Members\n"
         "PgUp/PgDn|Previous/next group (20 members on 25 rows)\n"
         "Wheel|Previous/next group\n"
         "Home/End|First/last group\n"
         "Other keys|Leave the viewer"},
    {368, "Text Viewer\n"
         "Up/Down|Scrolls one line (the wheel, three)\n"
         "PgUp/PgDn|Scrolls one window\n"
         "Home/End g/G|Goes to the top/end of the file\n"
         "Left/Right|Shifts the text one column\n"
         "/ ?|Searches forward/backward for a text\n"
         "n N|The next match, the same way/the other way\n"
         "|Small letters match either case; a capital, only itself\n"
         "Esc q|Leaves the viewer"},
    {369, "Notice\n"
         "Any key|Closes the notice and goes on\n"
         "Esc|During a scan: stops it, or asks whether to"},
    {370, "One-Key Question\n"
         "Enter|The answer the question gives Enter\n"
         "Y|Yes, where the question offers it\n"
         "Other keys|The answer it gives any other key\n"
         "F1|Shows this help and answers nothing"},
    {371, "Category Codes\n"
         "Up/Down|Scrolls one code\n"
         "Home/End|First/last codes\n"
         "Left/Right|Shifts the text one column\n"
         "Alt+C|Checks the listing's codes against these\n"
         "Esc or Enter|Leaves the codes"},
    {372, "Categories to List\n"
         "Space|Selects or clears the code and moves on\n"
         "Up/Down|Moves to the previous/next code\n"
         "Enter or Esc|Takes the codes selected"},
    {373, "Files Menu\n"
         "FMS Add File|Adds an entry to the listing with the form\n"
         "FMS Editor|Edits the loaded listing line by line\n"
         "New FMS|Loads another listing (asks about unwritten changes)\n"
         "Message Edit|Pages the message file, marks messages killed\n"
         "Users Edit|Pages, finds and edits the users file\n"
         "Create File|Creates a new empty file of the name typed\n"
         "Write File|Writes the loaded listing to disk\n"
         "Unload Curr File|Drops the loaded listing from memory\n"
         "Exit Save|Writes the listing, then ends the program\n"
         "EXit|Ends the program (asks about unwritten changes)\n"
         "Keys|Up/Down or a red letter move, Enter runs, Esc closes\n"
         "Left/Right|The menu beside it (not from the FMS editor)"},
    {374, "Record Menu\n"
         "Return With|The Add File form again with the last entry\n"
         "Clear Return|The Add File form empty (asks first)\n"
         "Keys|Up/Down or a red letter move, Enter runs, Esc closes\n"
         "Left/Right|The menu beside it (not from the FMS editor)"},
    {375, "Edit Menu (in the FMS editor)\n"
         "Line Editor|Edits the line at the cursor (Ctrl+L)\n"
         "Mark Block|Marks up to 6 lines from the cursor (Ctrl+B)\n"
         "Insert|Pastes the marked or cut lines (Ctrl+I)\n"
         "Delete|Deletes the marked lines\n"
         "ClipBoard|Cuts the marked lines to the clipboard\n"
         "OffLine Tag|Tags the entry off-line, or clears it (Ctrl+T)\n"
         "Keys|Up/Down or a red letter move, Enter runs, Esc closes\n"
         "Left/Right|The menu beside it (not from the FMS editor)"},
    {376, "Search Menu (in the FMS editor)\n"
         "Find...|Asks for a text and finds the next line with it\n"
         "Repeat Last Find|Finds the next line with the same text\n"
         "Keys|Up/Down or a red letter move, Enter runs, Esc closes\n"
         "Left/Right|The menu beside it (not from the FMS editor)"},
    {377, "View Menu\n"
         "Comments|Shows the board's comments file\n"
         "Callers|Views the callers log, newest first\n"
         "Cat Codes|Shows the category codes; Alt+C checks them\n"
         "Clipboard|Shows the lines on the clipboard\n"
         "Zip File|Lists an archive's members\n"
         "AnyFile|Shows any text file\n"
         "Keys|Up/Down or a red letter move, Enter runs, Esc closes\n"
         "Left/Right|The menu beside it (not from the FMS editor)"},
    {378, "Tools Menu\n"
         "Reconcile|Compares the listings with the download dirs\n"
         "DownLoadable Text|Makes the listing callers download\n"
         "Format/Structure|Checks and reformats the listing's lines\n"
         "Date/Size Check|Compares dates and sizes with the files\n"
         "Import Lines|Adds formatted lines from a file\n"
         "Import Dir|Adds the files of a directory\n"
         "Sort FMS Dir|Sorts the listing\n"
         "List Offline|Lists the entries tagged off-line\n"
         "Shell To DOS|Runs a command shell; exit returns here\n"
         "Publish Web Pages|Writes the file areas and statistics as a web site\n"
         "Keys|Up/Down or a red letter move, Enter runs, Esc closes\n"
         "Left/Right|The menu beside it (not from the FMS editor)"},
    {379, "Config Menu\n"
         "Set BJump|Lines moved by Ctrl+PgUp/PgDn in the editor\n"
         "Load NewCfg...|Reads another configuration file\n"
         "BackUp|Keeps a backup copy on each write, or not\n"
         "InsMode|New entries by date (d) or alphabetically (a)\n"
         "Shunt|Also writes added entries to a shunt file\n"
         "Keys|Up/Down or a red letter move, Enter runs, Esc closes\n"
         "Left/Right|The menu beside it (not from the FMS editor)"},
    {380, "Pattern not found"},
    {381, "Search stopped"},
    {382, "Line"},
    {383, "/       Search forward for a text"},
    {384, "?       Search backward for a text"},
    {385, "n       The next match, the same way"},
    {386, "N       The next match, the other way"},
    {387, "g Home  Top of the file"},
    {388, "G End   End of the file"},
    {389, "q Esc   Leave the viewer"},
    {390, "Small letters match either case; a capital, only itself"},
    {391, "Descriptions from FILE_ID.DIZ?"},
    // The archive viewer's notices, after the format's name
    {392, " archive"},
    {393, ": damaged after member "},
    {394, ": encrypted after member "},
    {395, ": its directory cannot be read"},
    {396, ": encrypted directory: cannot be listed"},
    // The callers log in pictures
    {397, " Calls in Pictures "},
    {398, " Esc Leaves   F1 Help "},
    {399, "Counting calls..."},
    {400, "Calls per hour of the day"},
    {401, "Weekdays"},
    {402, "Calls per day, the 60 days to "},
    {403, "Calls per day, the last 60 days"},
    {404, "; most on "},
    {405, "Busiest hour "},
    {406, "Busiest day  "},
    {407, " calls"},
    {408, " logons, "},
    {409, " undated"},
    {410, "No dated logons in the callers log"},
    {411, "Sunday Monday Tuesday Wednesday Thursday Friday Saturday"},
    {412, "Calls in Pictures\n"
          "Top|Calls per hour of the day; beside it, per weekday\n"
          "Below|Calls per day over the 60 days to the newest logon\n"
          "Scale|The number at a chart's top is its tallest bar\n"
          "Bright|The busiest hour, weekday and day\n"
          "Esc|Leaves the pictures"},
};

// The table is read by number, so each number may appear once and only
// within range; keeping the list in ascending order makes both checkable.
constexpr bool NumbersAscendWithinRange() {
    // Starting from 0 lets the one comparison with the previous number also refuse zero and
    // negative numbers in the first row, so the lower bound needs no test of its own.
    int last = 0;
    for (const NumberedText& t : kTexts) {
        // The test is "not greater than the previous", so a repeated number fails just like one
        // out of order. After 11, the row 13 passes because 13 is greater than 11; a second 13, or
        // a 12 placed after it, would return false. Gaps are allowed, which is how 12 can be
        // absent.
        if (t.number <= last || t.number > MessageCount) return false;
        // Carries the number forward, so each row is compared only with its direct neighbour. That
        // is enough to rule out duplicates anywhere in the list, since a strictly rising sequence
        // cannot come back to an earlier value.
        last = t.number;
    }
    // Getting here means that every row's number is at least 1 and at most MessageCount, which is
    // exactly what the indexing in Texts relies on.
    return true;
}
// Runs during compilation and costs nothing at run time. A new row must go in at its numeric
// place, and one numbered above MessageCount needs that constant raised first; otherwise the build
// stops here. Without this check a duplicate would silently replace the earlier text, and a number
// that is too high would write past the end of the array in Texts.
static_assert(NumbersAscendWithinRange(), "message numbers must ascend within the table");

using Table = std::array<std::string, MessageCount + 1>;

// Builds the table on the first call and returns the same object afterwards. Because it is a local
// static, a call made while other files' global objects are still being initialised also finds it
// filled, whatever order those files start in.
const Table& Texts() {
    // The lambda is called on the spot and only once, as the initialiser of the static. This lets
    // the table be filled by a loop and still be const, so no code can change a text after it is
    // built. The language also makes concurrent first calls wait until the fill is finished.
    static const Table table = [] {
        // All strings start out empty, and the loop touches only the listed numbers. Slots without
        // a row, such as 1, 12 and 19, therefore stay empty, and so does slot 0, which exists only
        // so that a message number can be used as the index without subtracting 1.
        Table t;
        // Operator [] of std::array does not check its index; the static_assert above is what
        // keeps each write in this loop inside the array.
        for (const NumberedText& e : kTexts)
            t[e.number] = e.text;
        return t;
    }();
    return table;
}

} // namespace

// Returns a reference instead of a copy, and it stays valid after the call because both possible
// sources are static objects. A caller that wants to pad or alter the text works on its own
// string, as FileNamePrompt does with the result of PadRight. Text lengths matter to callers:
// AskChoice places the answer directly after the prompt, so a 10-character prompt such as 169,
// with its trailing blank, puts it 10 columns further right.
const std::string& Msg(int number) {
    // Has to be static because the function returns a reference; an ordinary local string would be
    // destroyed on return and leave the caller with a dangling one.
    static const std::string none;
    // Guards the unchecked index below: a negative number would turn into a huge unsigned index.
    // Zero is refused here as well, though its slot exists. An out-of-range number is not reported
    // in any way, and MessageBox, given the resulting empty text, opens no box.
    if (number < 1 || number > MessageCount) return none;
    // A number within range but without a row gives the empty string of its slot, so the caller
    // cannot tell it from an out-of-range number. The first call to get this far pays for building
    // the whole table; later ones are a plain array access.
    return Texts()[number];
}
