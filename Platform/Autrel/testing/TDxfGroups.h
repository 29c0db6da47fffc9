// Reading back what a DXF writer wrote, for tests: the file's group pairs, its objects (each from one
// group 0 to the next) by section, and the audit of an independent reader (ezdxf, through
// /usr/bin/python3).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Autrel::Testing {

struct TDxfGroup {
  int code;
  std::string value; // as written, line end removed
};

// One object: its type (the value of its group 0) and every group after it up to the next group 0.
struct TDxfObject {
  std::string type;
  std::vector<TDxfGroup> groups;

  // The value of the first group with `code`, if any.
  std::optional<std::string> Find(int code) const;
  // Every value of `code`, in order.
  std::vector<std::string> All(int code) const;
  // The first value of `code` read as a double (NaN when missing or not a number).
  double Real(int code) const;
};

struct TDxfFile {
  std::vector<TDxfGroup> groups;

  // The objects of the section `name` (HEADER, TABLES, BLOCKS, ENTITIES, OBJECTS), in order.
  std::vector<TDxfObject> Section(std::string_view name) const;
  // The entries of the table `name` (its TABLE object not included).
  std::vector<TDxfObject> Table(std::string_view name) const;
  // The value of a header variable's first group.
  std::optional<std::string> HeaderValue(std::string_view variable) const;
};

// The file's pairs; a file that cannot be read or ends inside a pair fails the calling test.
TDxfFile ReadDxf(const std::string& path);

// Runs ezdxf's strict reader and its recovering reader on every file and audits both documents.
// True when neither reader nor audit found an error or fixed anything; `report` gets their output.
bool EzdxfAuditIsClean(const std::vector<std::string>& paths, std::string* report);

} // namespace Autrel::Testing
