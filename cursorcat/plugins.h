// The plug-ins as the host loads them, and their open of the input.
#ifndef VRIX_PLUGINS_H
#define VRIX_PLUGINS_H

#include <memory>
#include <string>

#include "inprocess_host.h"
#include "input/spool.h"
#include "options.h"

namespace cursorcat {

// Loads the plug-in of the settings' format as the host does; null after
// saying why.
std::unique_ptr<inprocess::Plugin> LoadPlugin(const Settings &settings);

// Opens the input through the plug-in's registered method; null after
// saying why the plug-in refused it.
std::unique_ptr<inprocess::Cursor> OpenInput(inprocess::Plugin *plugin, const Settings &settings,
                                             const Input &input);

}  // namespace cursorcat

#endif
