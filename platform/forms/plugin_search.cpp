#include "platform/forms/plugin_search.h"

#include <QCoreApplication>
#include <QStringList>

namespace forms {

struct PluginSearchPause::Folders {
    QStringList paths;
};

PluginSearchPause::PluginSearchPause()
    : folders_(std::make_unique<Folders>(Folders{QCoreApplication::libraryPaths()})) {
    QCoreApplication::setLibraryPaths({});
}

PluginSearchPause::~PluginSearchPause() {
    Resume();
}

void PluginSearchPause::Resume() {
    if (!folders_)
        return;
    // Setting the paths makes every plugin loader read its folders again.
    QCoreApplication::setLibraryPaths(folders_->paths);
    folders_.reset();
}

}  // namespace forms
