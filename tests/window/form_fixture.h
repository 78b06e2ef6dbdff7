/*
 * Gives each window test its own folder, clock and message box recorder, and builds the window
 * over them on the first call of Form(), so a test may prepare the environment before that.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/forms/environment.h"
#include "platform/forms/message_box.h"
#include "tests/forms/test_support.h"
#include "window/form1.h"

// A window over a temporary program folder and a clock fixed at 14:03:20 on 4 May 2008;
// message boxes are recorded, never shown.
class FormTest : public testing::Test {
protected:
    // Process id and test name keep parallel runs apart. The clock holds 14 * 3600 + 3 * 60 + 20 =
    // 50600 seconds since midnight.
    FormTest()
        : folder_(std::filesystem::temp_directory_path() /
                  ("uzh-window-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name())),
          environment_(folder_.string(), {"04.05.2008"}, {14 * 3600 + 3 * 60 + 20.0f}) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        environment_.set_pictures_folder((folder_ / "Pictures").string());
    }
    ~FormTest() override { std::filesystem::remove_all(folder_); }

    window::Form1& Form() {
        if (!form_)
            form_ = std::make_unique<window::Form1>(environment_);
        return *form_;
    }

    // Declaration order matters: members are destroyed in reverse, so the window goes before the
    // environment it was built with and the application object goes last.
    test_support::AppReady app_;
    std::filesystem::path folder_;
    forms::FixedEnvironment environment_;
    forms::MessageBoxRecorder boxes_;
    std::unique_ptr<window::Form1> form_;
};
