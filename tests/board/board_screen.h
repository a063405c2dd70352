// Shared pieces of the board screens' scenario tests: a scratch directory
// as the program's, a piece of a screen row, and moving in a pick list.
#pragma once

#include <string>

#include "console/keys.h"
#include "support/scenario.h"
#include "support/scratch_dir.h"

namespace board_test {

inline ScenarioOptions In(const ScratchDir& dir) {
    ScenarioOptions o;
    o.dir = dir.Path();
    o.env = {{"TARN_FREE_MEMORY", "654321"}};
    return o;
}

// `width` characters of a row from column `col`.
inline std::string At(const Scenario& s, int row, int col, int width) {
    return s.Row(row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(width));
}

// Moves a pick list from item `from` to item `to` and chooses it.
inline void Pick(Scenario& s, int from, int to) {
    for (int i = from; i < to; ++i)
        s.Key(Key::Down);
    for (int i = from; i > to; --i)
        s.Key(Key::Up);
    s.Key(Key::Enter);
}

} // namespace board_test
