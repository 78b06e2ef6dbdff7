#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The facts about the running program and the clock that the window reads: one small
// interface, so tests can give a temporary program folder and a fixed clock.
namespace forms {

class Environment {
public:
    virtual ~Environment() = default;
    // The folder that holds the program's file, UTF-8, without a trailing separator.
    virtual std::string ProgramFolder() const = 0;
    // Today's date in the short date form of the system's locale, read anew at each call.
    virtual std::string DateText() const = 0;
    // Seconds since local midnight, with the fraction.
    virtual float TimeOfDay() const = 0;
    // The user's picture folder: the desktop's PICTURES user folder, else ~/Pictures,
    // without a trailing separator; read anew at each call.
    virtual std::string PicturesFolder() const;
    // Whether `cmake --install` put this copy where it is: the install lays kInstallMark
    // beside the program's folder. Not the folder's name nor whether it can be written, as
    // an installed copy run by root can write its folder and a copy on a USB stick may not.
    bool Installed() const;
};

// What an install lays down for the program to know it was installed, relative to the
// program's folder (<prefix>/bin): <prefix>/share/uzhimchik/installed.
inline constexpr std::string_view kInstallMark = "../share/uzhimchik/installed";

// The real program folder (the executable's, unless overridden), the system locale's date
// and the local clock.
class SystemEnvironment final : public Environment {
public:
    SystemEnvironment() = default;
    explicit SystemEnvironment(std::string program_folder)
        : program_folder_(std::move(program_folder)) {}

    std::string ProgramFolder() const override;
    std::string DateText() const override;
    float TimeOfDay() const override;

private:
    std::string program_folder_;  // empty: the executable's folder
};

// Answers given values. Dates and times are handed out in turn, the last one repeating, so
// a test can let the clock pass midnight between two readings.
class FixedEnvironment final : public Environment {
public:
    FixedEnvironment(std::string program_folder, std::vector<std::string> dates,
                     std::vector<float> times)
        : program_folder_(std::move(program_folder)),
          dates_(std::move(dates)),
          times_(std::move(times)) {}

    std::string ProgramFolder() const override { return program_folder_; }
    std::string DateText() const override { return Next(dates_, next_date_, std::string()); }
    float TimeOfDay() const override { return Next(times_, next_time_, 0.0f); }

    // Empty, as at first: the desktop's picture folder.
    std::string PicturesFolder() const override {
        return pictures_folder_.empty() ? Environment::PicturesFolder() : pictures_folder_;
    }

    void set_program_folder(std::string folder) { program_folder_ = std::move(folder); }
    void set_pictures_folder(std::string folder) { pictures_folder_ = std::move(folder); }
    int date_readings() const { return int(next_date_); }

private:
    template <class T>
    static T Next(const std::vector<T>& values, std::size_t& next, T none) {
        if (values.empty())
            return none;
        const std::size_t at = next < values.size() ? next : values.size() - 1;
        ++next;
        return values[at];
    }

    std::string program_folder_;
    std::string pictures_folder_;
    std::vector<std::string> dates_;
    std::vector<float> times_;
    mutable std::size_t next_date_ = 0;
    mutable std::size_t next_time_ = 0;
};

}  // namespace forms
