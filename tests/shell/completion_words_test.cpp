// The bash completion's word lists say what the command table says: every
// command word, each command's own options and the common ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "shell/batch_table.h"

namespace {

// NAME="words" lines of the completion script, by NAME.
std::map<std::string, std::set<std::string>> WordLists() {
    const char* source = std::getenv("TARN_SOURCE_DIR");
    // Without TARN_SOURCE_DIR the script is looked for under the current directory.
    std::ifstream in(std::string(source ? source : ".") + "/packaging/tarn-mgr.bash-completion");
    EXPECT_TRUE(in.good());
    std::map<std::string, std::set<std::string>> lists;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t eq = line.find("=\"");
        if (line.rfind("_tarn_mgr_", 0) != 0 || eq == std::string::npos) continue;
        // The words lie between the opening quote and the line's last one: for _tarn_mgr_x="a b",
        // eq is 11 and the last quote 16, so 3 characters are taken from 13.
        std::istringstream words(line.substr(eq + 2, line.rfind('"') - eq - 2));
        std::set<std::string>& list = lists[line.substr(0, eq)];
        for (std::string w; words >> w;)
            list.insert(w);
    }
    return lists;
}

TEST(Completion, WordsFollowTheCommandTable) {
    auto lists = WordLists();
    std::set<std::string> commands{"help"}, common;
    for (const BatchCommand& c : BatchCommands()) {
        commands.insert(c.name);
        std::set<std::string> own;
        // Table entries without a leading dash are not expected in the script's list.
        for (const BatchOption& o : c.options)
            if (o.name[0] == '-') own.insert(o.name);
        // Shell variable names cannot hold "-", so a command a-b has its list in
        // _tarn_mgr_opts_a_b.
        std::string key = std::string("_tarn_mgr_opts_") + c.name;
        for (char& ch : key)
            if (ch == '-') ch = '_';
        // A missing list reads as an empty set, so it fails only for a command that has dash
        // options.
        EXPECT_EQ(lists[key], own) << c.name;
        // Checked lists are removed, so that whatever remains at the end belongs to no command.
        lists.erase(key);
    }
    for (const CommonOption& o : CommonOptions())
        common.insert(o.name);
    EXPECT_EQ(lists["_tarn_mgr_commands"], commands);
    EXPECT_EQ(lists["_tarn_mgr_common"], common);
    lists.erase("_tarn_mgr_commands");
    lists.erase("_tarn_mgr_common");
    for (const auto& [name, words] : lists)
        ADD_FAILURE() << name << " names no command";
}

} // namespace
