#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "PrintArgs.h"
#include "platform/Paths.h"

#include "platform/Text.h"

// A fresh folder per test, removed afterwards. Its name holds blanks and a non-ASCII letter, so
// that every path built on it needs quoting.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A clock reading in the name keeps two runs on one machine apart.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        // Parameterised names hold "/", which would make a folder inside a folder that the
        // clean-up below never removes.
        std::string name =
            std::to_string(stamp) + " " + info->test_suite_name() + "." + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        root_ = std::filesystem::temp_directory_path() /
                std::filesystem::path(prefix_ + platform::fromUtf8Lossy(name));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Path of a name in the folder, as the code under test takes it.
    std::u16string path(const std::u16string& name) const { return (root_ / name).u16string(); }
    std::u16string folder() const { return root_.u16string() + platform::kSeparator; }

    void writeFile(const std::u16string& name, const std::string& bytes) const {
        std::ofstream(root_ / name, std::ios::binary) << bytes;
    }
    std::string readFile(const std::u16string& name) const {
        std::ifstream in(root_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::u16string& name) const { return std::filesystem::exists(root_ / name); }

    std::filesystem::path root_;
    std::u16string prefix_ = u"obnova test složka ";
};

