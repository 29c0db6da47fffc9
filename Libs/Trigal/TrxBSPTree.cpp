#include "Trigal/TrxBSPTree.h"

#include "Contara/TRecListAccess.h"
#include "Fundal/IStdInterface.h"
#include "Fundal/ResultCodes.h"

#include <cmath>
#include <limits>
#include <vector>

namespace Trigal {

using Contara::IRecList;
using Fundal::T_POINT2D;

namespace {

constexpr long double kBand = 1e-5L; // of the unnormalised side value

// A node waiting to be placed, with the ends of its whole segment and of its own part.
struct Item {
  TBSPTreeNode rec;
  T_POINT2D q1, q2; // the segment's vertices V1 and V2
};

struct Splitter {
  T_POINT2D p1;
  long double nx, ny; // left normal of p1 -> p2, not normalised

  explicit Splitter(const Item& s)
      : p1(s.q1), nx(static_cast<long double>(s.q1.y) - s.q2.y),
        ny(static_cast<long double>(s.q2.x) - s.q1.x) {}
  long double Side(long double x, long double y) const { return nx * (x - p1.x) + ny * (y - p1.y); }
};

T_POINT2D PointAt(const Item& item, double t) {
  const long double x = item.q1.x + t * (static_cast<long double>(item.q2.x) - item.q1.x);
  const long double y = item.q1.y + t * (static_cast<long double>(item.q2.y) - item.q1.y);
  return {static_cast<double>(x), static_cast<double>(y)};
}

// Where the splitter's line crosses the item's whole segment: false when parallel.
bool Crossing(const Splitter& s, const Item& item, long double* t) {
  const long double num = s.Side(item.q1.x, item.q1.y);
  const long double den = -(s.nx * (static_cast<long double>(item.q2.x) - item.q1.x) +
                            s.ny * (static_cast<long double>(item.q2.y) - item.q1.y));
  if (den == 0) return false;
  *t = num / den;
  return true;
}

// Whether the splitter cuts the part: its line crosses the part strictly inside, with both ends
// of the part clearly (outside the band) on opposite sides. A part that only touches the line, or
// crosses it within the band next to one of its ends (where an earlier splitter cut it at a point
// this one passes through too), is not cut: a cut there would leave a fragment of no length, and
// the part's end on the line would have no reliable side to place the rest by.
bool CutsInside(const Splitter& s, const Item& item, long double* t) {
  if (!Crossing(s, item, t) || !(item.rec.T0 < *t && *t < item.rec.T1)) return false;
  const T_POINT2D a = PointAt(item, item.rec.T0);
  const T_POINT2D b = PointAt(item, item.rec.T1);
  const long double sideA = s.Side(a.x, a.y);
  const long double sideB = s.Side(b.x, b.y);
  return (sideA > kBand && sideB < -kBand) || (sideA < -kBand && sideB > kBand);
}

// The side of a part the splitter does not cut: decided by its first end outside the band, else by
// its second end; with both ends inside the band, by the end farther from the line (front on a tie)
// so that every part gets a side and the build always ends.
bool IsFront(const Splitter& s, const Item& item) {
  const T_POINT2D a = PointAt(item, item.rec.T0);
  const T_POINT2D b = PointAt(item, item.rec.T1);
  const long double sideA = s.Side(a.x, a.y);
  if (sideA > kBand) return true;
  if (sideA < -kBand) return false;
  const long double sideB = s.Side(b.x, b.y);
  if (sideB > kBand) return true;
  if (sideB < -kBand) return false;
  return (std::fabs(sideA) >= std::fabs(sideB) ? sideA : sideB) >= 0;
}

// The candidate cutting fewest other parts; the earlier one on a tie.
size_t SelectSplitter(const std::vector<Item>& items) {
  size_t best = 0;
  size_t bestCount = std::numeric_limits<size_t>::max();
  for (size_t c = 0; c < items.size(); ++c) {
    const Splitter s(items[c]);
    size_t count = 0;
    long double t;
    for (size_t n = 0; n < items.size() && count < bestCount; ++n)
      if (n != c && CutsInside(s, items[n], &t)) ++count;
    if (count < bestCount) {
      bestCount = count;
      best = c;
    }
  }
  return best;
}

void Distribute(const std::vector<Item>& items, size_t splitter, std::vector<Item>& back,
                std::vector<Item>& front) {
  const Splitter s(items[splitter]);
  for (size_t n = 0; n < items.size(); ++n) {
    if (n == splitter) continue;
    const Item& item = items[n];
    long double t;
    if (!Crossing(s, item, &t)) {
      const T_POINT2D a = PointAt(item, item.rec.T0);
      (s.Side(a.x, a.y) >= 0 ? front : back).push_back(item);
    } else if (CutsInside(s, item, &t)) {
      Item first = item, second = item;
      first.rec.T1 = static_cast<double>(t);
      second.rec.T0 = static_cast<double>(t);
      // The part's first end lies clearly off the line, on the side of the first piece.
      const T_POINT2D a = PointAt(item, item.rec.T0);
      const bool firstInFront = s.Side(a.x, a.y) > 0;
      (firstInFront ? front : back).push_back(first);
      (firstInFront ? back : front).push_back(second);
    } else {
      (IsFront(s, item) ? front : back).push_back(item);
    }
  }
}

} // namespace

// -- Construction -------------------------------------------------------------------

TBSPTree::TBSPTree(TBSPTreeDataSource* source) : DataSource(source) {
  Lines = Contara::NewRecordList(static_cast<uint32_t>(sizeof(TBSPTreeLine)));
  Nodes = Contara::NewRecordList(static_cast<uint32_t>(sizeof(TBSPTreeNode)));
}

TBSPTree::~TBSPTree() {
  Fundal::StdClassFree(Nodes);
  Fundal::StdClassFree(Lines);
}

// -- Compilation ------------------------------------------------------------------------

bool TBSPTree::Compile() {
  UpdateBoundingBox();
  UpdateClipBox();
  return FillLineList() && CompileBSPTree();
}

void TBSPTree::UpdateBoundingBox() {
  BBox = {0, 0, 0, 0};
  if (DataSource == nullptr || DataSource->GetVertexCount() == 0) return;
  TBSPTreeVertex first{};
  DataSource->GetVertexAt(0, &first);
  BBox = {first.x, first.y, first.x, first.y};
  DataSource->EnumVertices(&BBoxUpdateProc, &BBox);
}

void TBSPTree::UpdateClipBox() {
  const double w = BBox.xMax - BBox.xMin;
  const double h = BBox.yMax - BBox.yMin;
  ClipBox = {BBox.xMin - 0.05 * w, BBox.yMin - 0.05 * h, BBox.xMax + 0.05 * w, BBox.yMax + 0.05 * h};
}

bool TBSPTree::FillLineList() {
  if (Lines == nullptr) return false;
  Lines->Clear(/*clear=*/1);
  if (DataSource == nullptr) return true;
  DataSource->EnumLines(&FillLineListProc, Lines);
  return true;
}

bool TBSPTree::CompileBSPTree() {
  if (Nodes == nullptr || Lines == nullptr) return false;
  Nodes->Clear(/*clear=*/1);

  std::vector<Item> all;
  IRecList::Node* node = nullptr;
  for (Lines->GetFirst(&node); node != nullptr; Lines->GetNext(node, &node)) {
    TBSPTreeLine line;
    Lines->CopyDataEx(node, &line);
    Item item{{reinterpret_cast<uintptr_t>(node), line.V1, line.V2, line.T0, line.T1, nullptr, nullptr},
              {}, {}};
    TBSPTreeVertex v;
    GetVertexPt(line.V1, &v);
    item.q1 = {v.x, v.y};
    GetVertexPt(line.V2, &v);
    item.q2 = {v.x, v.y};
    all.push_back(item);
  }
  if (all.empty()) return true;

  // Each part of the work is a set of items and the slot (a child link of a placed node, or the
  // root) that its sub-tree's splitter goes into. Placed records never move, so slots stay valid.
  struct Task {
    std::vector<Item> items;
    TBSPNodeHandle* slot;
  };
  TBSPNodeHandle root = nullptr;
  std::vector<Task> work;
  work.push_back({std::move(all), &root});
  while (!work.empty()) {
    Task task = std::move(work.back());
    work.pop_back();
    const size_t s = SelectSplitter(task.items);
    std::vector<Item> back, front;
    Distribute(task.items, s, back, front);
    TBSPTreeNode rec = task.items[s].rec;
    rec.Back = rec.Front = nullptr;
    if (Nodes->Append(&rec, task.slot) != Fundal::kOk) {
      Nodes->Clear(/*clear=*/1);
      return false;
    }
    TBSPTreeNode* placed = GetNode(*task.slot);
    if (!front.empty()) work.push_back({std::move(front), &placed->Front});
    if (!back.empty()) work.push_back({std::move(back), &placed->Back});
  }
  return AppendFrame(root);
}

bool TBSPTree::AppendFrame(TBSPNodeHandle root) {
  const TBSPTreeNode edges[] = {{1, 1, 2, 0, 1, nullptr, nullptr},  // bottom
                                {2, 3, 4, 0, 1, nullptr, nullptr},  // top
                                {3, 1, 3, 0, 1, nullptr, nullptr},  // left
                                {4, 2, 4, 0, 1, nullptr, nullptr}}; // right
  TBSPNodeHandle handles[4];
  for (int i = 0; i < 4; ++i) {
    if (Nodes->Append(&edges[i], &handles[i]) != Fundal::kOk) {
      Nodes->Clear(/*clear=*/1);
      return false;
    }
  }
  for (int i = 0; i < 4; ++i) GetNode(handles[i])->Back = i < 3 ? handles[i + 1] : root;
  return true;
}

// -- Access ---------------------------------------------------------------------------------

void TBSPTree::GetVertexPt(uint32_t id, TBSPTreeVertex* out) const {
  if (out == nullptr) return;
  if (id >= 1 && id <= 4) {
    out->Id = id;
    out->x = (id == 1 || id == 3) ? BBox.xMin : BBox.xMax;
    out->y = (id <= 2) ? BBox.yMin : BBox.yMax;
  } else if (DataSource != nullptr) {
    DataSource->GetVertex(id, out);
  }
}

TBSPNodeHandle TBSPTree::GetRoot() const {
  TBSPNodeHandle first = nullptr;
  if (Nodes != nullptr) Nodes->GetFirst(&first);
  // Without segments the list holds nothing; with them the root comes first.
  return first;
}

TBSPTreeNode* TBSPTree::GetNode(TBSPNodeHandle handle) const {
  void* record = nullptr;
  if (handle == nullptr || Nodes == nullptr || Nodes->GetDataEx(handle, &record) != Fundal::kOk)
    return nullptr;
  return static_cast<TBSPTreeNode*>(record);
}

int32_t TBSPTree::BBoxUpdateProc(TBSPTreeVertex* vertex, uint32_t, uint32_t, void* box) {
  auto* r = static_cast<Fundal::T_RECT2D*>(box);
  if (vertex == nullptr || r == nullptr) return Fundal::kInvalidArg;
  if (vertex->x < r->xMin) r->xMin = vertex->x;
  else if (vertex->x > r->xMax) r->xMax = vertex->x;
  if (vertex->y < r->yMin) r->yMin = vertex->y;
  else if (vertex->y > r->yMax) r->yMax = vertex->y;
  return Fundal::kOk;
}

int32_t TBSPTree::FillLineListProc(TBSPTreeLine* line, uint32_t, uint32_t, void* list) {
  if (line == nullptr || list == nullptr) return Fundal::kInvalidArg;
  return static_cast<IRecList*>(list)->Append(line, nullptr);
}

} // namespace Trigal
