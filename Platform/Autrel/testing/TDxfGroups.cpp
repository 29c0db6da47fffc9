#include "Autrel/testing/TDxfGroups.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "Autrel/testing/TRunCommand.h"
#include "Fundal/testing/ShellWord.h"

namespace Autrel::Testing {

namespace {

std::string WithoutLineEnd(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

std::optional<std::string> TDxfObject::Find(int code) const {
  for (const TDxfGroup& g : groups)
    if (g.code == code) return g.value;
  return std::nullopt;
}

std::vector<std::string> TDxfObject::All(int code) const {
  std::vector<std::string> values;
  for (const TDxfGroup& g : groups)
    if (g.code == code) values.push_back(g.value);
  return values;
}

double TDxfObject::Real(int code) const {
  const std::optional<std::string> text = Find(code);
  double value = std::numeric_limits<double>::quiet_NaN();
  if (text) std::from_chars(text->data(), text->data() + text->size(), value);
  return value;
}

std::vector<TDxfObject> TDxfFile::Section(std::string_view name) const {
  std::vector<TDxfObject> objects;
  bool inside = false;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const TDxfGroup& g = groups[i];
    if (g.code == 0 && g.value == "SECTION") {
      inside = i + 1 < groups.size() && groups[i + 1].code == 2 && groups[i + 1].value == name;
      ++i;
      continue;
    }
    if (!inside) continue;
    if (g.code == 0 && g.value == "ENDSEC") break;
    if (g.code == 0)
      objects.push_back({g.value, {}});
    else if (!objects.empty())
      objects.back().groups.push_back(g);
    else
      objects.push_back({"", {g}}); // the header's variables precede any group 0
  }
  return objects;
}

std::vector<TDxfObject> TDxfFile::Table(std::string_view name) const {
  std::vector<TDxfObject> entries;
  bool inside = false;
  for (const TDxfObject& object : Section("TABLES")) {
    if (object.type == "TABLE") {
      inside = object.Find(2) == std::string(name);
    } else if (object.type == "ENDTAB") {
      inside = false;
    } else if (inside) {
      entries.push_back(object);
    }
  }
  return entries;
}

std::optional<std::string> TDxfFile::HeaderValue(std::string_view variable) const {
  for (std::size_t i = 0; i + 1 < groups.size(); ++i)
    if (groups[i].code == 9 && groups[i].value == variable) return groups[i + 1].value;
  return std::nullopt;
}

TDxfFile ReadDxf(const std::string& path) {
  TDxfFile file;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::string code;
  std::string value;
  while (std::getline(in, code)) {
    if (!std::getline(in, value)) {
      ADD_FAILURE() << path << " ends inside a pair";
      break;
    }
    const std::string trimmed = Trimmed(WithoutLineEnd(code));
    int number = 0;
    const auto parsed = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
    EXPECT_TRUE(parsed.ec == std::errc() && parsed.ptr == trimmed.data() + trimmed.size())
        << path << ": group code '" << trimmed << "'";
    file.groups.push_back({number, WithoutLineEnd(value)});
  }
  return file;
}

bool EzdxfAuditIsClean(const std::vector<std::string>& paths, std::string* report) {
  std::string command = "/usr/bin/python3 " + Fundal::Testing::ShellWord(AUTREL_DXF_AUDIT_SCRIPT);
  for (const std::string& path : paths) command += " " + Fundal::Testing::ShellWord(path);
  TRun run = RunCommand(command);
  *report = std::move(run.output);
  return run.status == 0;
}

} // namespace Autrel::Testing
