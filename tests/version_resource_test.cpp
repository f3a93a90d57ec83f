// The version resource of each Windows file we ship, read back the way
// Windows reads it: the project's version as numbers and as text, the
// product name and what the file is. Only the Windows build has these.
#if defined(_WIN32)
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdio.h>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

struct ShippedFile {
  const char *name;  // beside the test executable
  const char *description;
};

const ShippedFile kShippedFiles[] = {
    {"dbfcursor.dll", "dBase table cursor plug-in"},
    {"csvcursor.dll", "CSV file cursor plug-in"},
    {"cursorcat.exe", "Prints what the cursor plug-ins read from a file"},
};

// Names a case by its file in test listings.
void PrintTo(const ShippedFile &f, std::ostream *os) { *os << f.name; }

// The whole version resource of path; empty when it has none.
std::vector<char> VersionInfo(const std::string &path) {
  DWORD ignored;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  std::vector<char> info(size);
  if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, info.data())) info.clear();
  return info;
}

// One U.S. English string of the resource, or "(none)".
std::string VersionString(std::vector<char> &info, const std::string &key) {
  std::string query = "\\StringFileInfo\\040904B0\\" + key;
  char *value;
  UINT length;
  if (!VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void **>(&value), &length) ||
      length == 0)
    return "(none)";
  return std::string(value, strnlen(value, length));
}

class VersionResourceTest : public testing::TestWithParam<ShippedFile> {};

TEST_P(VersionResourceTest, CarriesTheProjectVersionNameAndDescription) {
  std::string path =
      (std::filesystem::path(inprocess::ExecutableDir()) / GetParam().name).string();
  std::vector<char> info = VersionInfo(path);
  ASSERT_FALSE(info.empty()) << path << " has no version resource";

  VS_FIXEDFILEINFO *fixed;
  UINT length;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void **>(&fixed), &length));
  ASSERT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  unsigned major, minor, patch;
  ASSERT_EQ(sscanf(VRIX_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
  EXPECT_EQ(fixed->dwFileVersionMS, major << 16 | minor);
  EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);

  EXPECT_EQ(VersionString(info, "FileVersion"), VRIX_VERSION);
  EXPECT_EQ(VersionString(info, "ProductVersion"), VRIX_VERSION);
  EXPECT_EQ(VersionString(info, "ProductName"), "vrixcursors");
  EXPECT_EQ(VersionString(info, "FileDescription"), GetParam().description);
  EXPECT_EQ(VersionString(info, "OriginalFilename"), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Shipped, VersionResourceTest, testing::ValuesIn(kShippedFiles));

}  // namespace
#endif
