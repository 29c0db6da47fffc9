// Dumpex reads no file: its outside input is the caller's model. This target turns bytes into model
// operations (any type code, texts with blanks and line ends of any length, any double, sub-entities
// nested and cloned), exports the project into a private folder and checks the file: the export
// succeeds, every line ends in CR LF, header and end line are in place, and the entity numbers are
// those the numbering rules give for the top-level entities.
#include "Dumpex/IDMPExporterImp.h"
#include "Dumpex/IEntityArc.h"
#include "Dumpex/IEntityExtrudedPolygon.h"
#include "Dumpex/IEntityImp.h"
#include "Dumpex/IEntityLine.h"
#include "Dumpex/IEntityPolygon.h"
#include "Dumpex/IEntityText.h"
#include "Dumpex/IEntityVertex.h"
#include "Dumpex/IProjectImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace OrtivexFuzz {
int DMPExport(const uint8_t* data, size_t size);
}

namespace {

using namespace Dumpex;
using Fundal::T_POINT3D;

// Bounds that keep one input cheap: cloning a subtree into its own parent doubles it.
constexpr size_t kMaxDepth = 24;
constexpr int kMaxClones = 6;

class TBytes {
public:
  TBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint32_t Word() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
    return value;
  }
  // Any bit pattern: NaNs, infinities and denormals included.
  double Real() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | Byte();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  T_POINT3D Point() { return {Real(), Real(), Real()}; }
  // A text of up to a few thousand characters: a short piece of the input, repeated. Blanks and
  // line ends are likely, a zero character ends it early.
  std::string Text() {
    static const char kAlphabet[] = {' ', '\r', '\n', 'a', 'Z', ';', '\\', '%'};
    const size_t units = Byte();
    const size_t length = units * (Byte() % 16 + 1);
    const size_t pieceLength = Byte() % 8 + 1;
    std::string piece;
    for (size_t i = 0; i < pieceLength; ++i) {
      const uint8_t b = Byte();
      piece += (b & 0x80) != 0 ? kAlphabet[b & 7] : static_cast<char>(b);
    }
    std::string text;
    while (text.size() < length) text += piece;
    return text;
  }

private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

template <class Kind>
Kind* As(IEntity* entity) {
  return entity != nullptr ? dynamic_cast<Kind*>(entity) : nullptr;
}

// Builds the model: a stack of entity lists, the top one being where new entities go.
class TModelBuilder {
public:
  explicit TModelBuilder(IProject& project) {
    IEntityList* list = nullptr;
    project.GetEntities(&list);
    lists_.push_back(Fundal::TRefPtr<IEntityList>::Adopt(list));
  }

  void Apply(TBytes& in) {
    IEntityList& list = *lists_.back().get();
    IEntity* last = LastOf(list);
    switch (in.Byte() % 16) {
    case 0: list.AddNewEntity(in.Byte(), nullptr); break;
    case 1: AddPlainEntity(list); break;
    case 2: SetAttribute(in, last); break;
    case 3:
      if (auto* text = As<IEntityText>(last)) text->SetText(in.Text().c_str());
      break;
    case 4:
      if (auto* text = As<IEntityText>(last)) text->SetFaceName(in.Text().c_str());
      break;
    case 5: SetTextValues(in, last); break;
    case 6: SetPoints(in, last); break;
    case 7:
      if (auto* polygon = As<IEntityPolygon>(last)) {
        const T_POINT3D p = in.Point();
        polygon->AddVertexPt(&p);
      }
      break;
    case 8:
      if (auto* polygon = As<IEntityPolygon>(last)) polygon->MakeClosed(in.Byte() & 1);
      break;
    case 9:
      if (auto* arc = As<IEntityArc>(last)) {
        const T_POINT3D pts[3] = {in.Point(), in.Point(), in.Point()};
        arc->From3Pts(pts);
      }
      break;
    case 10: SetPrism(in, last); break;
    case 11: Descend(last); break;
    case 12:
      if (lists_.size() > 1) lists_.pop_back();
      break;
    case 13: Clone(list); break;
    default: list.AddNewEntity(kEntityVertex + in.Byte() % 8, nullptr); break;
    }
  }

private:
  static IEntity* LastOf(IEntityList& list) {
    uint32_t count = 0;
    list.GetCount(&count);
    IEntity* entity = nullptr;
    if (count == 0 || list.GetEntityAtIdx(count - 1, &entity) != Fundal::kOk) return nullptr;
    entity->Release(); // the list keeps it alive
    return entity;
  }

  static void AddPlainEntity(IEntityList& list) {
    IEntityImp* plain = new IEntityImp();
    list.AddEntity(plain, nullptr);
    plain->Release();
  }

  static void SetAttribute(TBytes& in, IEntity* entity) {
    if (entity == nullptr) return;
    const uint8_t which = in.Byte() % 5;
    const uint32_t value = in.Word();
    if (which == 0) entity->SetColor(value);
    if (which == 1) entity->SetLineType(value);
    if (which == 2) entity->SetLineWidth(value);
    if (which == 3) entity->SetFillStyle(value);
    if (which == 4) entity->SetLayer(value);
  }

  static void SetTextValues(TBytes& in, IEntity* entity) {
    auto* text = As<IEntityText>(entity);
    if (text == nullptr) return;
    text->SetFontSize(in.Real());
    const uint32_t first = in.Word();
    text->SetAlignment(first, in.Word());
  }

  static void SetPoints(TBytes& in, IEntity* entity) {
    const uint32_t index = in.Byte() % 3;
    const T_POINT3D p = in.Point();
    if (auto* vertex = As<IEntityVertex>(entity)) vertex->SetPoint(&p);
    if (auto* line = As<IEntityLine>(entity)) line->SetPoint(index, &p);
    if (auto* text = As<IEntityText>(entity)) text->SetPoint(index, &p);
    if (auto* polygon = As<IEntityPolygon>(entity)) polygon->SetVertexPt(index, &p);
  }

  static void SetPrism(TBytes& in, IEntity* entity) {
    auto* prism = As<IEntityExtrudedPolygon>(entity);
    if (prism == nullptr) return;
    prism->SetBaseZ(in.Real());
    prism->SetHeight(in.Real());
    const T_POINT3D direction = in.Point();
    prism->SetDirection(&direction, in.Byte() & 1);
    prism->SetSolidFlag(in.Byte());
    T_POINT3D normal{};
    prism->GetNormal(&normal);
  }

  void Descend(IEntity* entity) {
    auto* imp = As<IEntityImp>(entity);
    if (imp == nullptr || lists_.size() >= kMaxDepth || imp->AcceptSubEntities() != Fundal::kOk) return;
    IEntityList* subs = nullptr;
    imp->GetSubEntities(&subs);
    lists_.push_back(Fundal::TRefPtr<IEntityList>::Adopt(subs));
  }

  void Clone(IEntityList& list) {
    EntityListNodeType_Dummy* node = nullptr;
    if (clones_ >= kMaxClones || list.GetLast(&node) != Fundal::kOk || node == nullptr) return;
    ++clones_;
    IEntity* clone = nullptr;
    if (list.CloneEntityAt(node, &clone) != Fundal::kOk) return;
    if (list.AddEntity(clone, nullptr) == Fundal::kOk) {
      clone->Release();
    } else {
      Fundal::StdClassFree(clone);
    }
  }

  std::vector<Fundal::TRefPtr<IEntityList>> lists_;
  int clones_ = 0;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "DMPExport: %s\n", what);
  std::abort();
}

// The entity numbers the rules give the top-level list: from 4, one per entity, three for a prism.
std::vector<int32_t> ExpectedNumbers(IEntityList& list) {
  std::vector<int32_t> numbers;
  uint32_t counter = 4, count = 0;
  list.GetCount(&count);
  for (uint32_t i = 0; i < count; ++i, ++counter) {
    IEntity* entity = nullptr;
    list.GetEntityAtIdx(i, &entity);
    uint32_t type = 0;
    entity->GetTypeID(&type);
    entity->Release();
    if (type == kEntityLine || type == kEntityText || type == kEntityPolygon || type == kEntityArc ||
        type == kEntityCircle) {
      numbers.push_back(static_cast<int32_t>(counter));
    } else if (type == kEntityExtrudedPolygon) {
      for (int k = 0; k < 3; ++k) numbers.push_back(static_cast<int32_t>(counter + k));
      counter += 2;
    }
  }
  return numbers;
}

// The numbers of the " <n> ENT" lines. No text can forge one: a text's blanks become line breaks,
// so a line that comes from a text holds at most its leading blank.
std::vector<int32_t> WrittenNumbers(const std::string& bytes) {
  std::vector<int32_t> numbers;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) Fail("the file does not end with CR LF");
    const std::string line = bytes.substr(start, end - start);
    if (line.find_first_of("\r\n") != std::string::npos) Fail("a bare CR or LF");
    if (line.size() > 5 && line[0] == ' ' && line.ends_with(" ENT")) {
      numbers.push_back(static_cast<int32_t>(std::strtol(line.c_str() + 1, nullptr, 10)));
    }
    start = end + 2;
  }
  return numbers;
}

void CheckFile(const std::string& bytes, IEntityList& list) {
  const std::string header = std::string("\r\n new       (DATA-BASE NAME)\r\n/*>>DOC VER 14.0\r\n/*ENDOC")
                                 .append(74, '*')
                                 .append("\r\n");
  if (bytes.compare(0, header.size(), header) != 0) Fail("header");
  if (!bytes.ends_with("\r\n\\END\r\n")) Fail("end line");
  if (WrittenNumbers(bytes) != ExpectedNumbers(list)) Fail("entity numbers");
}

} // namespace

int OrtivexFuzz::DMPExport(const uint8_t* data, size_t size) {
  std::string folder = (std::filesystem::temp_directory_path() / "dumpex-fuzz-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return 0;
  {
    Fundal::TOwnedPtr<IProjectImp> project(new IProjectImp());
    {
      TModelBuilder builder(*project);
      TBytes in(data, size);
      while (!in.Empty()) builder.Apply(in);
    }
    const std::string name = folder + "/out.dmp";
    Fundal::TOwnedPtr<IDMPExporterImp> exporter(new IDMPExporterImp());
    exporter->SetFilename(name.c_str());
    exporter->SetProject(project.get());
    if (exporter->Execute() != Fundal::kOk) Fail("the export failed");
    std::ifstream file(name, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    IEntityList* list = nullptr;
    project->GetEntities(&list);
    CheckFile(bytes, *list);
    list->Release();
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
