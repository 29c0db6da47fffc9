/*
 * Fills a temporary folder with a link to a program and copies of repository files, and lets tests
 * write, read and remove entries in it by relative name.
 */
#include "TInstallTree.h"

#include <filesystem>

namespace VantorTesting {

namespace fs = std::filesystem;

TInstallTree::TInstallTree(const std::string& program) {
  fs::create_symlink(program, ExePath());
  fs::copy(SourceFile("Support"), File("Support"), fs::copy_options::recursive);
  for (const char* name : {"Vantor2002.ENG", "Vantor2002.ITA", "Ortivex.ini"})
    fs::copy_file(SourceFile(std::string("Vantor2002/data/") + name), File(name));
}

void TInstallTree::Write(std::string_view name, const std::string& bytes) const {
  // Makes the parent folders first, so a test can name a file in a subfolder the tree lacks.
  fs::create_directories(fs::path(File(name)).parent_path());
  OrtivexTest::WriteBytes(File(name), bytes);
}

std::string TInstallTree::Read(std::string_view name) const { return OrtivexTest::ReadBytes(File(name)); }

void TInstallTree::Remove(std::string_view name) const { fs::remove_all(File(name)); }

std::string SourceFile(std::string_view name) { return (fs::path(ORTIVEX_SOURCE_ROOT) / name).string(); }

} // namespace VantorTesting
