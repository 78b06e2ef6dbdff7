#pragma once

#include <optional>
#include <string>

#include "platform/forms/environment.h"

// What the drop benchmark gives the window in place of the system: a program folder of its
// own and a clock that moves on one second per drop, so no two drops share an auto-name.
namespace bench {

class BenchEnvironment final : public forms::Environment {
public:
    explicit BenchEnvironment(std::string program_folder)
        : program_folder_(std::move(program_folder)) {}

    std::string ProgramFolder() const override { return program_folder_; }
    // Today's date, as the program reads it.
    std::string DateText() const override { return system_.DateText(); }
    float TimeOfDay() const override { return float(seconds_); }

    // Moves the clock on by one second.
    void NextSecond() { ++seconds_; }

private:
    std::string program_folder_;
    forms::SystemEnvironment system_;
    int seconds_ = 3600;  // from 01:00, so that a thousand drops stay within the day
};

// The peak resident size of this process so far (VmHWM), in kB; -1 when unknown.
long PeakResidentKb();

// A folder made under the system's temporary folder and removed with all it holds.
class TemporaryFolder {
public:
    static std::optional<TemporaryFolder> Make();
    TemporaryFolder(TemporaryFolder&& other) noexcept : path_(std::move(other.path_)) {
        other.path_.clear();
    }
    TemporaryFolder& operator=(TemporaryFolder&&) = delete;
    ~TemporaryFolder();

    const std::string& path() const { return path_; }

private:
    explicit TemporaryFolder(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

}  // namespace bench
