// Finding and loading the plug-ins, and the reason a refused file is given.
#include "plugins.h"

#include <stdio.h>

#include <filesystem>
#include <vector>

#include "checks/dbf_checks.h"

namespace cursorcat {

namespace {

// Where a plug-in is looked for when --plugin-dir names no folder, in this
// order: beside cursorcat, as in the build folder and a release package,
// then in the plug-in folder `cmake --install` made, found from its own.
std::vector<std::string> DefaultPluginDirs() {
  const std::filesystem::path self = inprocess::ExecutableDir();
  return {self.string(), (self / VRIX_PLUGIN_DIR_FROM_BIN).lexically_normal().string()};
}

}  // namespace

std::unique_ptr<inprocess::Plugin> LoadPlugin(const Settings &settings) {
  const std::string file_name = inprocess::PluginFileName(settings.format + "cursor");
  std::string dir = settings.plugin_dir;
  if (dir.empty()) {
    const std::vector<std::string> dirs = DefaultPluginDirs();
    std::error_code ec;
    for (const std::string &d : dirs)
      if (dir.empty() && std::filesystem::exists(std::filesystem::path(d) / file_name, ec))
        dir = d;
    if (dir.empty()) {
      fprintf(stderr, "cursorcat: no %s in %s nor in %s; give the plug-ins' folder "
              "with --plugin-dir\n", file_name.c_str(), dirs[0].c_str(), dirs[1].c_str());
      return nullptr;
    }
  }
  std::string library = (std::filesystem::path(dir) / file_name).string();
  std::string error;
  auto plugin = inprocess::Plugin::Load(
      library, inprocess::Plugin::Options{.call_main = true, .private_copy = false},
      &error);
  if (!plugin) fprintf(stderr, "cursorcat: %s\n", error.c_str());
  return plugin;
}

std::unique_ptr<inprocess::Cursor> OpenInput(inprocess::Plugin *plugin, const Settings &settings,
                                             const Input &input) {
  auto cursor = plugin->OpenCursor(input.path);
  if (cursor) return cursor;
  std::string why = input.read_error.empty() ? RefusalReason(input.path, settings.format)
                                             : "not readable: " + input.read_error;
  if (why.empty())
    fprintf(stderr, "cursorcat: cannot open %s as %s\n", settings.file.c_str(),
            settings.format == "dbf" ? "a dBase table" : "a CSV file");
  else
    fprintf(stderr, "cursorcat: cannot open %s: %s\n", settings.file.c_str(), why.c_str());
  return nullptr;
}

}  // namespace cursorcat
