// Help for the screen in front: every screen names the text of its keys
// with a ScreenHelp guard, and F1 read by any key wait (PollKey, WaitKey,
// NextKeyCode) while a help is named shows the innermost one in a shadowed
// box over the screen. Esc or F1 closes the box and puts back every cell
// and the cursor as they were; the wait then goes on as if F1 had never
// been pressed. With no help named, F1 is an ordinary key.
//
// A help text is one MessageTable text: its first line is the title, each
// further line a key and what it does, separated by '|'.
#pragma once

#include "console/message_table.h"

class ScreenHelp {
  public:
    // Names `help` for the keys read while the guard lives. With
    // `coversQuestions` the pick lists, Y/N questions and typed prompts asked
    // inside the guard keep this help instead of naming their general one
    // (a screen whose own list of commands is a pick list).
    explicit ScreenHelp(MessageId help, bool coversQuestions = false);
    ~ScreenHelp();
    ScreenHelp(const ScreenHelp&) = delete;
    ScreenHelp& operator=(const ScreenHelp&) = delete;

  private:
    int previous_;
    bool previousCovers_;
};

// The guard of the shared questions (pick list, Y/N, prompts): names
// `help` unless the screen asking has its questions covered.
class QuestionHelp {
  public:
    explicit QuestionHelp(MessageId help);
    ~QuestionHelp();
    QuestionHelp(const QuestionHelp&) = delete;
    QuestionHelp& operator=(const QuestionHelp&) = delete;

  private:
    bool named_;
    int previous_;
};

// The help of pull-down menu `menu` (0-6 from Files to Config); the keys
// of any pull-down for another number.
MessageId PullDownHelp(int menu);

// The help named now (kNoMessage when none).
MessageId CurrentHelp();

// Called by the key waits with each key taken: F1 while a help is named
// shows it until Esc or F1 and answers true (the key is used up); any other
// key, or F1 with no help named or while the help is open, answers false.
bool HelpTakesKey(int keyCode);

// Shows `help` over the screen until Esc or F1, then restores the screen.
void ShowScreenHelp(MessageId help);
