// Test harness: a temporary folder laid out as the build lays out the program - the built program
// (a link to it, so its version block is read), its message files and settings file, and Support/
// with the command tables, hatches, pictures and help - from the repository's files. Tests change
// files in it before the shell starts on it. Removed with everything in it when it goes.
#pragma once

#include <string>
#include <string_view>

#include "Vcl/tests/TempFolder.h"

namespace VantorTesting {

class TInstallTree {
public:
  // `program`: the file the program's path links to; the built program by default.
  explicit TInstallTree(const std::string& program = VANTOR_PROGRAM);

  // The program's path inside the tree, as the shell gets it.
  std::string ExePath() const { return folder_.File("Vantor2002"); }
  // The tree's folder with a trailing '/', what the shell's ExeDir becomes.
  std::string Dir() const { return folder_.Path().string() + "/"; }
  // `name` (relative to the tree) as a path.
  std::string File(std::string_view name) const { return folder_.File(name); }

  void Write(std::string_view name, const std::string& bytes) const;
  std::string Read(std::string_view name) const;
  void Remove(std::string_view name) const;

private:
  OrtivexTest::TTempFolder folder_;
};

// The repository's file `name` (relative to its root).
std::string SourceFile(std::string_view name);

} // namespace VantorTesting
