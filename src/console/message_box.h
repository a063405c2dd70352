// Message boxes, prompts and windows: the shared screen routines through
// which the program talks to the user.
#pragma once

#include "platform/text_basics.h"

#include <string>
#include <string_view>
#include <vector>

// Opens a centred box that word-wraps `text` into lines of at most `width`
// characters (at most 23 lines; a width above 76 counts as 76, the widest
// box the screen holds), with its top border on `topRow`. The rows it
// covers are saved first; CloseBox restores them. The box never waits: the
// caller waits (as a rule WaitKey) and then closes it. Only one box is open
// at a time; close a box before opening the next. An empty text opens none.
void MessageBox(std::string_view text, int width, int topRow);
// A box as wide as its text (width 0) or `width` wide, at `topRow`.
void ShowBox(std::string_view text, int topRow, int width = 0);
// Closes the open box and restores what it covered (nothing happens when
// no box is open).
void CloseBox();
// A box that waits for a key, then closes.
void NoticeAndWait(std::string_view text, int topRow, int width = 0);
// A box shown for `ticks` clock ticks, then closed.
void TimedNotice(std::string_view text, int topRow, int ticks);

// A typed answer on the prompt line: edits `text` padded to `width` at
// (row, col), upper-casing, in the input-field attribute. Enter or Tab with
// a non-blank text restores row 25 and returns the trimmed text; blank
// answers are asked again. Esc sets `cancelled` (callers clear it first) and
// returns an empty text, leaving row 25 as the field left it.
std::string PromptLine(std::string& text, bool numeric, int row, int col, int width,
                       bool& cancelled);

// Asks for a file name in a field of max(36, width) characters at
// (row, col). Enter accepts a valid name of an existing file, or, while
// the CreateModePrompt flag is set, of a file that does not exist yet;
// a refused name is replaced in the field by the reason and edited again.
// `key` comes back 13 (accepted) or 27 (Esc); `name` holds the trimmed
// field text either way. CreateModePrompt is cleared when the prompt ends.
void FileNamePrompt(std::string& name, int row, int col, int width, int& key);

// A one-key choice: shows `prompt` at (row, col) in `promptAttr`, the first
// character of `answer` after it in `answerAttr` under the cursor, and reads
// one key (type-ahead is taken). Letters count as capitals; Y or N becomes
// the new answer. `key` is the key code (the capital for letters). The
// answer is then shown in `promptAttr`. An empty answer is never changed.
void AskChoice(std::string& answer, std::string_view prompt, int& key, int promptAttr,
               int answerAttr, int row, int col);

// A frame (DrawFrame styles) with a shadow two columns wide on its right and
// one row below it; against the right screen edge (right column 79 or 80)
// the shadow is one column wide.
void ShadowFrame(int top, int left, int bottom, int right, int style, int attr, int shadowAttr);

// The full-screen viewer window: open saves rows 2-24 and draws a shadowed
// double frame over rows 2-23, columns 5-75, with rows 3-22, columns 6-74
// blank (on a taller screen the frame ends two rows above the last);
// close restores rows 2-24.
void ViewerFrame(bool open);
// After a change of the screen's size: what lay under the open viewer
// window, and the window blank again in the new size.
void RedrawViewerFrame();

// A vertical list in a double frame whose top border is on the cursor row
// and whose left border is on the cursor column. `items` are numbered from
// 1; an item that is exactly "-" is a separator line. Item rows end at most
// at `lowestRow` - 1 (0 or above 24 counts as 24); longer lists scroll.
// Keys: Up, Down, PgUp, PgDn, Home, End, and a character (33-122) jumps to
// the next item beginning with it (either case). Enter or Esc restore the
// covered area and return; `lastKey` holds that key and `selected` the
// chosen item (1 when it comes in as 0 or beyond the last item).
void PickList(const std::vector<std::string>& items, int& selected, int width, int lowestRow,
              int& lastKey);
// The same, where the keys of `endKeys` also end the list as Enter does
// (the list's own command keys, which no item begins with).
void PickList(const std::vector<std::string>& items, int& selected, int width, int lowestRow,
              int& lastKey, const std::vector<int>& endKeys);

// One-character activity indicator for long scans: acts on every fifth
// item number, cycling |, /, -, \ and a pause at (row, col).
void ProgressSpinner(long long itemNumber, int row, int col);
