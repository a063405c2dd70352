// A fresh sample board for a test: made by the project's generator in a new
// scratch directory and removed at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class SampleBoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* source = std::getenv("TARN_SOURCE_DIR");
        ASSERT_NE(source, nullptr) << "TARN_SOURCE_DIR names the source tree";
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarn-sample-board-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
        board_ = scratch_ + "/board";
        std::string cmd =
            std::string(source) + "/scripts/make-sample-board.sh '" + board_ + "' >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    void TearDown() override {
        if (!scratch_.empty()) std::filesystem::remove_all(scratch_);
    }
    // The bytes of a file of the board.
    std::string Read(const std::string& name) const {
        std::ifstream in(board_ + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string scratch_, board_;
};
