// The board's category file (CategoryFile, the board's DIR.CAT) and the
// category records read from it.
//
// The file is text, one record per line, three fields separated by commas:
//   1  a name                      kept as its first 8 characters
//   2  the code field: one to three codes of up to 3 characters, separated
//      by commas (in double quotes when it holds commas)
//                                  kept as its first 12 characters
//   3  the description, to the line end
// A field in double quotes runs to the closing quote; blanks before an
// unquoted field are not part of it. Blank lines hold no record.
//
// A category record is the text " " + name (8) + code field (12) +
// description: the name in columns 2-9, the code field in columns 10-21,
// the description from column 22.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

constexpr int MaxCategoryRecords = 100;
constexpr int CodeFieldCol = 10, CodeFieldWidth = 12;
constexpr int CategoryDescCol = 22;

// The category record of one line of the file (no line end); empty for a
// blank line.
std::string CategoryRecord(std::string_view line);

// What reading the category file met: the error number when it could not
// be opened (0 when it was read), and whether records beyond
// MaxCategoryRecords were passed over.
struct CategoryRead {
    int error = 0;
    bool cut = false;
};

// Reads the category file (CategoryFile) into `records`, at most
// MaxCategoryRecords, and returns the count; never draws or waits. A file
// that cannot be opened gives 0 with `read.error` set. The menu's reader
// that tells both on the screen is ReadCategories (category_codes.h).
int LoadCategoryRecords(std::vector<std::string>& records, CategoryRead& read);

// "** Check Paths - Cannot open **" and the category file's path; with
// the error of a file that is there but could not be read (not one that
// is missing), its notice after them.
std::string CategoryOpenNotice(int error = 0);

// The record's code field (columns 10-21) without its trailing blanks.
std::string RecordCodeField(std::string_view record);
// The record's description (column 22 on), blanks at both ends removed.
std::string RecordDescription(std::string_view record);

// The codes a listing line may carry: "***" and "  ." always, and every
// run of three characters in "***,  .," followed by each record's code
// field and "," (one empty field after the last record).
class ValidCodes {
  public:
    explicit ValidCodes(const std::vector<std::string>& records);
    // True when the 3-character code stands in the text; "?" in the code
    // matches any character.
    bool Knows(std::string_view code) const;
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
    std::unordered_set<unsigned> runs_; // every 3-character run of text_
};

