// The callers log in pictures: calls per hour of the day and per weekday
// side by side, and calls per day over the 60 days up to the newest
// logon's date below them, drawn in the viewer window with the block and
// shade characters, each chart with its scale; the busiest hour and
// weekday are named beneath, and the busiest day in the day chart's
// heading.
//
// Grid rows of the window on 25 rows (interior rows 3-22):
//   3      headings: calls per hour (column 7), weekdays (column 61)
//   4-10   hour bars (two columns an hour from column 13); weekday bars
//          (columns 65-74) on the seven rows from 4
//   11     hour labels, the weekday scale
//   13     the day chart's heading
//   14-19  day bars (one column a day from column 13)
//   20     day labels
//   21-22  the busiest hour and weekday, the count of logons
// A taller screen gives the extra rows to the bars of both charts; on 24
// rows the day bars lose one row.
#pragma once

#include "board/callers_log.h"
#include "board/callers_stats.h"

// The days the day chart covers.
constexpr int PictureDays = 60;

// Draws the pictures of `stats` into the open viewer window, fitted to
// the screen's height.
void DrawCallersPictures(const CallersStats& stats);

// Opens the viewer window, counts the log in one pass, draws its pictures
// and waits for Esc (a change of the screen's size draws them again),
// then closes the window. Returns the first read error met (0: none); the
// pictures then show what could be read.
int CallersPicturesView(CallersLogReader& log);
