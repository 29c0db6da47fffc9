#include "Tarvel3/ITarvelChainTreeImp.h"

#include "Fundal/ResultCodes.h"
#include "Tarvel3/ITarvelChain.h"
#include "Tarvel3/ITarvelChainDB.h"

#include <new>
#include <vector>

namespace Tarvel3 {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {
constexpr int32_t kDone = 1;
constexpr int32_t kNotDone = 0;
} // namespace

ITarvelChainTreeImp::ITarvelChainTreeImp() { ResetHead(); }

ITarvelChainTreeImp::~ITarvelChainTreeImp() = default;

void ITarvelChainTreeImp::ResetHead() {
  sentinel_ = Node{};
  sentinel_.left = sentinel_.right = &sentinel_;
  head_ = Node{};
  head_.left = head_.right = &sentinel_;
}

// -- Keys ---------------------------------------------------------------------------------

int ITarvelChainTreeImp::Compare(const TTarvelChainTreeKey& a, const TTarvelChainTreeKey& b) const {
  const int64_t dx = static_cast<int64_t>(a.x) - b.x;
  const int64_t dy = static_cast<int64_t>(a.y) - b.y;
  if (tolerance_ > 0) {
    const int64_t t = tolerance_;
    if (dx >= -t && dx <= t && dy >= -t && dy <= t) return 0;
    if (dx < -t) return -1;
    if (dx > t) return 1;
    return dy < -t ? -1 : 1;
  }
  if (dx != 0) return dx < 0 ? -1 : 1;
  if (dy != 0) return dy < 0 ? -1 : 1;
  return 0;
}

// The head stands below every key: the tree hangs on its right, whatever the coordinates.
bool ITarvelChainTreeImp::GoesLeft(const TTarvelChainTreeKey& key, const Node* node) const {
  return node != &head_ && Compare(key, node->key) < 0;
}

// -- Tree operations ----------------------------------------------------------------------

int32_t ITarvelChainTreeImp::Insert(const TTarvelChainTreeKey& key, const TTarvelChainTreeData& data,
                                    TTarvelChainTreeNodeRec** node) {
  if (node != nullptr) *node = nullptr;
  x_ = p_ = g_ = gg_ = &head_;
  while (x_ != &sentinel_) {
    gg_ = g_;
    g_ = p_;
    p_ = x_;
    x_ = GoesLeft(key, x_) ? x_->left : x_->right;
    if (x_->left->red != 0 && x_->right->red != 0) Split(key);
  }
  Node* added = pool_.Allocate();
  if (added == nullptr) return kNotDone;
  added->key = key;
  added->data = data;
  added->left = added->right = &sentinel_;
  (GoesLeft(key, p_) ? p_->left : p_->right) = added;
  x_ = added;
  Split(key);
  if (node != nullptr) *node = added;
  return kDone;
}

// Makes x red with black children; a red parent then means a red-red pair, undone by one rotation
// (the key went the same way at the grandparent and the parent) or two.
void ITarvelChainTreeImp::Split(const TTarvelChainTreeKey& key) {
  x_->red = 1;
  x_->left->red = 0;
  x_->right->red = 0;
  if (p_->red != 0) {
    g_->red = 1;
    // By direction, not by a three-way comparison: a key equal to the grandparent's and one above the
    // parent's both went right, and a second rotation there would leave a red node under a red one.
    if (GoesLeft(key, g_) != GoesLeft(key, p_)) p_ = Rotate(key, g_);
    x_ = Rotate(key, gg_);
    x_->red = 0;
  }
  head_.right->red = 0;
}

ITarvelChainTreeImp::Node* ITarvelChainTreeImp::Rotate(const TTarvelChainTreeKey& key, Node* y) {
  Node* c = GoesLeft(key, y) ? y->left : y->right;
  Node* gc = nullptr;
  if (GoesLeft(key, c)) {
    gc = c->left;
    c->left = gc->right;
    gc->right = c;
  } else {
    gc = c->right;
    c->right = gc->left;
    gc->left = c;
  }
  (GoesLeft(key, y) ? y->left : y->right) = gc;
  return gc;
}

ITarvelChainTreeImp::Node* ITarvelChainTreeImp::FindNode(const TTarvelChainTreeKey& key) {
  Node* x = head_.right;
  while (x != &sentinel_) {
    if (Compare(key, x->key) == 0) return x;
    x = GoesLeft(key, x) ? x->left : x->right;
  }
  return nullptr;
}

ITarvelChainTreeImp::Node* ITarvelChainTreeImp::FindJoinPartner(const Node* n) {
  ITarvelChain* own = n->data.chain;
  auto joinable = [own](const Node* m) {
    return (m->data.flags & kChainTreeConsumed) == 0 && m->data.chain != nullptr && m->data.chain != own &&
           m->data.chain->IsClosed() == kNo;
  };
  // Nodes that cannot be joined stay in the tree (consumed ones, the chain's own ends); stopping at
  // them would keep two chains apart whose ends lie within the gap.
  pending_.assign(1, head_.right);
  while (!pending_.empty()) {
    Node* x = pending_.back();
    pending_.pop_back();
    while (x != &sentinel_) {
      if (Compare(n->key, x->key) != 0) {
        x = GoesLeft(n->key, x) ? x->left : x->right;
        continue;
      }
      if (joinable(x)) return x;
      pending_.push_back(x->left);
      x = x->right; // equal keys go right: that side first
    }
  }
  return nullptr;
}

TTarvelChainTreeData* ITarvelChainTreeImp::Search(const TTarvelChainTreeKey& key, TTarvelChainTreeNodeRec** node) {
  Node* found = FindNode(key);
  if (node != nullptr) *node = found;
  return found != nullptr ? &found->data : nullptr;
}

uint32_t ITarvelChainTreeImp::SearchMulti(const TTarvelChainTreeKey& key, const TTarvelChainTreeData*) {
  Node* first = FindNode(key);
  if (first == nullptr) return 0;
  // A stack rather than recursion: without rebalancing after deletions the tree may be deep.
  uint32_t count = 0;
  try {
    std::vector<const Node*> pending{first};
    while (!pending.empty()) {
      const Node* x = pending.back();
      pending.pop_back();
      ++count;
      for (const Node* child : {x->left, x->right}) {
        if (child != &sentinel_ && Compare(key, child->key) == 0) pending.push_back(child);
      }
    }
  } catch (const std::bad_alloc&) {
    // the nodes counted so far
  }
  return count;
}

int32_t ITarvelChainTreeImp::Empty() {
  pool_.Clear();
  ResetHead();
  return kDone;
}

int32_t ITarvelChainTreeImp::Delete(const TTarvelChainTreeKey& key, TTarvelChainTreeData* data) {
  Node* parent = &head_;
  Node* t = head_.right;
  while (t != &sentinel_ && Compare(key, t->key) != 0) {
    parent = t;
    t = GoesLeft(key, t) ? t->left : t->right;
  }
  if (t == &sentinel_) return kNotDone;
  Remove(key, parent, t, data);
  return kDone;
}

int32_t ITarvelChainTreeImp::DeleteThisNode(TTarvelChainTreeNodeRec*) { return kNotDone; }

int32_t ITarvelChainTreeImp::DeleteFromData(const TTarvelChainTreeKey& key, const TTarvelChainTreeData* which,
                                            TTarvelChainTreeData* data) {
  Node* parent = &head_;
  Node* t = head_.right;
  while (t != &sentinel_ && &t->data != which) {
    parent = t;
    t = GoesLeft(key, t) ? t->left : t->right;
  }
  if (t == &sentinel_) return kNotDone;
  Remove(key, parent, t, data);
  return kDone;
}

// The replacement is t's left subtree when t has no right child, else the leftmost node of t's right
// subtree, which takes both of t's subtrees. No rebalancing follows.
void ITarvelChainTreeImp::Remove(const TTarvelChainTreeKey& key, Node* parent, Node* t, TTarvelChainTreeData* data) {
  Node* x = nullptr;
  if (t->right == &sentinel_) {
    x = t->left;
  } else if (t->right->left == &sentinel_) {
    x = t->right;
    x->left = t->left;
  } else {
    Node* c = t->right;
    while (c->left->left != &sentinel_) c = c->left;
    x = c->left;
    c->left = x->right;
    x->left = t->left;
    x->right = t->right;
  }
  (GoesLeft(key, parent) ? parent->left : parent->right) = x;
  if (data != nullptr) *data = t->data;
  if (Node* partner = t->data.partner; partner != nullptr && partner->data.partner == t) partner->data.partner = nullptr;
  pool_.Free(t);
}

// -- Chains -------------------------------------------------------------------------------

void ITarvelChainTreeImp::InsertEnds(ITarvelChain* chain) {
  Fundal::T_IPOINT2D start{};
  Fundal::T_IPOINT2D end{};
  chain->GetStartPt(&start);
  chain->GetEndPt(&end);
  Node* startNode = nullptr;
  Node* endNode = nullptr;
  Insert({start.x, start.y}, {start.x, start.y, chain, nullptr, kChainTreeStart}, &startNode);
  Insert({end.x, end.y}, {end.x, end.y, chain, startNode, 0}, &endNode);
  ORTIVEX_ASSERT(startNode != nullptr && endNode != nullptr);
  startNode->data.partner = endNode;
}

void ITarvelChainTreeImp::Consume(Node* node) {
  if (node == nullptr) return;
  node->data.flags |= kChainTreeConsumed;
  node->data.chain = nullptr;
}

int32_t ITarvelChainTreeImp::BuildFromChainDB(ITarvelChainDB* db) {
  if (db == nullptr) return kInvalidArg;
  struct TContext {
    ITarvelChainTreeImp* tree;
    bool outOfMemory;
  } context{this, false};
  const int32_t code = db->EnumChains(
      [](ITarvelChain* chain, void*, uint32_t, void* user) -> int32_t {
        auto& c = *static_cast<TContext*>(user);
        if (!c.tree->pool_.Reserve(2)) {
          c.outOfMemory = true;
          return 0;
        }
        c.tree->InsertEnds(chain);
        return 1;
      },
      &context);
  return context.outOfMemory ? kOutOfMemory : code;
}

int32_t ITarvelChainTreeImp::JoinSplittedChains(uint32_t gap) {
  if (gap == 0) return kInvalidArg;
  tolerance_ = gap;
  int32_t result = kOk;
  // Nodes appended by the joins come last in the pool, so the visit reaches them too; every join
  // leaves one chain without a live node, so the visit ends.
  try {
    for (Node* n = pool_.First(); n != nullptr; n = TChainTreeNodePool::Next(n)) {
      ITarvelChain* a = n->data.chain;
      if ((n->data.flags & kChainTreeConsumed) != 0 || a == nullptr || a->IsClosed() != kNo) continue;
      Node* m = FindJoinPartner(n);
      if (m == nullptr) continue;
      if (!pool_.Reserve(2)) {
        result = kOutOfMemory;
        break;
      }
      if (result = a->Merge(m->data.chain, 0); result != kOk) break;
      Consume(n->data.partner);
      Consume(n);
      Consume(m->data.partner);
      Consume(m);
      InsertEnds(a);
    }
  } catch (const std::bad_alloc&) {
    result = kOutOfMemory;
  }
  tolerance_ = 0;
  return result;
}

int32_t ITarvelChainTreeImp::AutoCloseChains(uint32_t maxDistance) {
  if (maxDistance == 0) return kInvalidArg;
  const double limit = static_cast<double>(maxDistance) * maxDistance;
  for (Node* n = pool_.First(); n != nullptr; n = TChainTreeNodePool::Next(n)) {
    ITarvelChain* chain = n->data.chain;
    if (chain == nullptr || (n->data.flags & kChainTreeConsumed) != 0) continue;
    Fundal::T_IPOINT2D start{};
    Fundal::T_IPOINT2D end{};
    chain->GetStartPt(&start);
    chain->GetEndPt(&end);
    const double dx = static_cast<double>(end.x) - start.x;
    const double dy = static_cast<double>(end.y) - start.y;
    if (dx * dx + dy * dy <= limit) chain->OpenClose(0);
  }
  return kOk;
}

int32_t ITarvelChainTreeImp::EnumChains(TTarvelEnumChainTreeProc proc, void* user) {
  if (proc == nullptr) return kInvalidArg;
  for (Node* n = pool_.First(); n != nullptr; n = TChainTreeNodePool::Next(n)) {
    const TTarvelChainTreeData& d = n->data;
    if (d.chain == nullptr || (d.flags & (kChainTreeConsumed | kChainTreeStart)) != kChainTreeStart) continue;
    if (proc(d.chain, user) == 0) return kNo;
  }
  return kOk;
}

} // namespace Tarvel3
