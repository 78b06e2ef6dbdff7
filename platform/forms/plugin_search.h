#pragma once

#include <memory>

namespace forms {

// Keeps Qt from looking for plugins while the window is built, and lets it look again
// afterwards. Qt 6.4's menu bar reads an icon of its style through every image plugin
// installed (its reader asks each plugin before its own PNG reader), which loads a dozen
// libraries: more than the converter otherwise spends on a small picture. Once resumed,
// a plugin loads when a file needs it.
class PluginSearchPause {
public:
    PluginSearchPause();
    ~PluginSearchPause();
    PluginSearchPause(const PluginSearchPause&) = delete;
    PluginSearchPause& operator=(const PluginSearchPause&) = delete;

    // Gives Qt its folders back; the destructor does it if this was not called.
    void Resume();

private:
    struct Folders;
    std::unique_ptr<Folders> folders_;
};

}  // namespace forms
