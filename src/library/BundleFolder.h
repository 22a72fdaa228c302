#pragma once

#include <QString>

namespace library {

// The application folder of a program packaged as a macOS bundle: for an executable in
// ".../Name.app/Contents/MacOS", the folder that holds Name.app; any other folder is its own application
// folder. A rule over the path's text alone: nothing is asked of the file system.
QString bundleHolderFolder(const QString& executableFolder);

} // namespace library
