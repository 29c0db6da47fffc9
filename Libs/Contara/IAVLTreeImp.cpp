/*
 * Keeps a height-balanced tree: an insertion recurses down, adds a node or joins an equal key's
 * chain, and rebalances on the way back as its state word directs. Comparisons use the navKey
 * beside each public record, so a removal can zero the record and still leave the node to guide
 * searches. Rotations swap entries between node objects, so a subtree's top keeps its address and
 * the link from its parent needs no change. The compare procedure must be set before inserting or
 * searching, and must order keys the same way as long as nodes exist.
 */
#include "Contara/IAVLTreeImp.h"

#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace Contara {

using namespace Fundal;

namespace {

// What the tree allocates per node: the public record, then the key that orders the node's place.
struct TAVLNodeBox {
  // Must stay the first member, because BoxOf turns a node's address into its box's.
  TAVLTreeNode node;
  TAVLTreeNodeKeyData navKey;
};
// Standard layout is what guarantees that a struct and its first member share one address.
static_assert(std::is_standard_layout_v<TAVLNodeBox>);

// Valid only for nodes made by MakeNode; a bare TAVLTreeNode has no navKey behind it.
TAVLNodeBox* BoxOf(TAVLTreeNode* node) { return reinterpret_cast<TAVLNodeBox*>(node); }
TAVLTreeNodeKeyData& NavKey(TAVLTreeNode* node) { return BoxOf(node)->navKey; }
bool IsVacant(const TAVLTreeNode* node) { return (node->flags & kAVLNodeVacant) != 0; }

// An entry is everything but the links and the balance, which stay with the node objects.
void SwapEntries(TAVLTreeNode* a, TAVLTreeNode* b) {
  // Flags and navKey travel with the entry, so a vacant entry stays vacant and keeps its own
  // ordering key in its new node.
  std::swap(a->keyData, b->keyData);
  std::swap(a->index, b->index);
  std::swap(a->nextDuplicate, b->nextDuplicate);
  std::swap(a->flags, b->flags);
  std::swap(NavKey(a), NavKey(b));
}

// Writes both copies of the key, which must agree while the node is occupied. Flags and the
// duplicate chain are left to the caller.
void SetEntryKey(TAVLTreeNode* node, const TAVLTreeNodeKeyData& key, uint32_t index) {
  node->keyData = key;
  NavKey(node) = key;
  node->index = index;
}

} // namespace

const char* const IAVLTreeImp::ClassID = "IAVLTreeImp";

// Entries still held are handed to the clear procedure here, so its user pointer must outlive the
// tree.
IAVLTreeImp::~IAVLTreeImp() { Clear(/*callClear=*/1); }

void* IAVLTreeImp::CastTo(ClassIdRef classId) {
  // Classes are told apart by the address of ClassID, not by its text.
  if (classId == &ClassID) return static_cast<IAVLTree*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Procedures -------------------------------------------------------------

int32_t IAVLTreeImp::GetClearProc(TAVLTreeClearProc* proc, void** user) {
  if (proc == nullptr && user == nullptr) return kInvalidArg;
  if (proc != nullptr) *proc = clearProc_;
  if (user != nullptr) *user = clearUser_;
  return kOk;
}

int32_t IAVLTreeImp::SetClearProc(TAVLTreeClearProc proc, void* user) {
  clearProc_ = proc;
  clearUser_ = user;
  return kOk;
}

int32_t IAVLTreeImp::GetCompareProc(TAVLTreeCompareProc* proc, void** user) {
  if (proc == nullptr && user == nullptr) return kInvalidArg;
  if (proc != nullptr) *proc = compareProc_;
  if (user != nullptr) *user = compareUser_;
  return kOk;
}

int32_t IAVLTreeImp::SetCompareProc(TAVLTreeCompareProc proc, void* user) {
  // Nodes already placed are not sorted again, so a procedure with another order would make
  // searches miss them.
  compareProc_ = proc;
  compareUser_ = user;
  return kOk;
}

// -- Entries ----------------------------------------------------------------

int32_t IAVLTreeImp::Clear(int32_t callClear) {
  // The procedures stay set, so the tree can be filled again at once.
  DeleteTree(root_, callClear);
  root_ = nullptr;
  return kOk;
}

int32_t IAVLTreeImp::SearchFirstMatchIndex(const TAVLTreeNodeKeyData* key, uint32_t* index) {
  if (key == nullptr || index == nullptr) return kInvalidArg;
  TAVLTreeNode* node = nullptr;
  const int32_t rc = SearchFirstMatchNode(key, &node);
  *index = rc == kOk ? node->index : 0xFFFFFFFFu;
  return rc;
}

int32_t IAVLTreeImp::SearchFirstMatchNode(const TAVLTreeNodeKeyData* key, TAVLTreeNode** out) {
  if (key == nullptr || out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (compareProc_ == nullptr) return kFailed;
  TAVLTreeNode* node = FindTreeNode(key, root_);
  // A vacant node still matches through its navKey, so finding a node does not yet mean finding an
  // entry.
  if (node == nullptr || IsVacant(node)) return kNo;
  *out = node;
  return kOk;
}

int32_t IAVLTreeImp::Insert(const TAVLTreeNodeKeyData* key, uint32_t index) {
  uint32_t state = kAVLStateSame;
  // In an empty tree both node arguments are null, which InsertNode accepts in that case alone.
  return InsertNode(key, index, root_, root_, &state);
}

int32_t IAVLTreeImp::InsertNode(const TAVLTreeNodeKeyData* key, uint32_t index, TAVLTreeNode* at,
                                TAVLTreeNode* parent, uint32_t* state) {
  if (key == nullptr || state == nullptr) return kInvalidArg;
  if (root_ != nullptr && at == nullptr && parent == nullptr) return kInvalidArg;
  if (compareProc_ == nullptr) return kFailed;
  *state = kAVLStateGrew;
  if (root_ == nullptr) return MakeNode(key, index, &root_);
  if (at == nullptr) return AttachBelow(key, index, parent, state);
  const int32_t side = Compare(key, at);
  if (side == 0) return AddEqual(key, index, at, state);
  // Inserting 1, 2, 3 shows the way back: 3 goes below 2, whose balance becomes +1, and node 1,
  // already at +1, is rotated. The root object then holds 2, with 1 and 3 below it.
  const int32_t rc = InsertNode(key, index, side < 0 ? at->left : at->right, at, state);
  // After a failure, or when this subtree is no higher than before, the balances from here up
  // still hold.
  if (rc != kOk || *state != kAVLStateGrew) return rc;
  const int32_t heavier = side < 0 ? -1 : +1;
  // The side that grew was already the higher one. The rotation brings the subtree back to its
  // former height, so the nodes above need no change.
  if (at->balance == heavier) {
    if (side < 0) LeftRotation(at);
    else RightRotation(at);
    *state = kAVLStateSame;
  } else if (at->balance == 0) {
    // An even node now leans and is one level higher, so the state stays at grew for the parent.
    at->balance = heavier;
  } else {
    // The lower side has caught up; the height is unchanged.
    at->balance = 0;
    *state = kAVLStateSame;
  }
  return kOk;
}

int32_t IAVLTreeImp::Remove(const TAVLTreeNodeKeyData* key, int32_t callClear) {
  // Comes before the check of the key, so an empty tree answers kNo even for a null key.
  if (root_ == nullptr) return kNo;
  return FindAndRemove(key, root_, callClear);
}

// -- Shape ------------------------------------------------------------------

int32_t IAVLTreeImp::LeftDepth(uint32_t* out) {
  if (out == nullptr) return kInvalidArg;
  if (root_ == nullptr) return kFailed;
  return SubtreeDepth(root_->left, out);
}

int32_t IAVLTreeImp::RightDepth(uint32_t* out) {
  if (out == nullptr) return kInvalidArg;
  if (root_ == nullptr) return kFailed;
  return SubtreeDepth(root_->right, out);
}

int32_t IAVLTreeImp::NumberOfLeaves(TAVLTreeNode* node, uint32_t* out) {
  if (node == nullptr || out == nullptr) return kInvalidArg;
  // Vacant nodes count as leaves too, since only the links are looked at.
  if (node->left == nullptr && node->right == nullptr) {
    *out = 1;
    return kOk;
  }
  uint32_t total = 0;
  for (TAVLTreeNode* child : {node->left, node->right}) {
    uint32_t leaves = 0;
    if (child != nullptr && NumberOfLeaves(child, &leaves) == kOk) total += leaves;
  }
  *out = total;
  return kOk;
}

int32_t IAVLTreeImp::GetRoot(TAVLTreeNode** out) {
  if (out == nullptr) return kInvalidArg;
  *out = root_;
  return kOk;
}

// -- Steps ------------------------------------------------------------------

int32_t IAVLTreeImp::FindAndRemove(const TAVLTreeNodeKeyData* key, TAVLTreeNode* node, int32_t callClear) {
  if (key == nullptr || node == nullptr || node->size < sizeof(TAVLTreeNode)) return kInvalidArg;
  if (compareProc_ == nullptr) return kFailed;
  TAVLTreeNode* found = FindTreeNode(key, node);
  if (found == nullptr || IsVacant(found)) return kInvalidArg;
  // Must come before keyData is zeroed, as the clear procedure receives the data word from there.
  DropEntry(found, callClear);
  found->keyData = {};
  if (found->nextDuplicate == nullptr) {
    found->flags |= kAVLNodeVacant; // NavKey keeps ordering the subtree
    return kOk;
  }
  // The most recent duplicate takes the place of the first entry.
  TAVLTreeNode* beforeLast = found;
  while (beforeLast->nextDuplicate->nextDuplicate != nullptr) beforeLast = beforeLast->nextDuplicate;
  // With the chain A, B, C, removing A unlinks C from B and puts its key into A's node, leaving C,
  // B. With a single duplicate, beforeLast is the found node itself and its chain ends up empty.
  TAVLTreeNode* last = std::exchange(beforeLast->nextDuplicate, nullptr);
  SetEntryKey(found, last->keyData, last->index);
  delete BoxOf(last);
  return kNo;
}

int32_t IAVLTreeImp::DeleteTree(TAVLTreeNode* node, int32_t callClear) {
  if (node == nullptr) return kOk;
  // Recursion goes only as deep as the tree is high; duplicates are freed in the loop below.
  DeleteTree(node->left, callClear);
  DeleteTree(node->right, callClear);
  while (node != nullptr) {
    DropEntry(node, callClear);
    // The next link is read and node moved on to it before the old box is deleted.
    delete BoxOf(std::exchange(node, node->nextDuplicate));
  }
  return kOk;
}

int32_t IAVLTreeImp::LeftRotation(TAVLTreeNode* p) {
  if (p == nullptr || p->left == nullptr) return kInvalidArg;
  TAVLTreeNode* l = p->left;
  // A left child leaning left needs a single rotation: 3 over 2 over 1 becomes 2 over 1 and 3.
  // Object l takes over the entry 3 and moves to the right side, and each link is read before it
  // is overwritten.
  if (l->balance == -1) {
    SwapEntries(p, l);
    p->left = l->left;
    l->left = l->right;
    l->right = p->right;
    p->right = l;
    l->balance = 0;
  } else {
    // A left child leaning right needs its right child g on top: with 3, 1, 2 the entry 2 moves
    // into p, and g carries 3 on the right.
    TAVLTreeNode* g = l->right;
    if (g == nullptr) return kInvalidArg;
    SwapEntries(p, g);
    l->right = g->left;
    g->left = g->right;
    g->right = p->right;
    p->right = g;
    // The balance still in g tells which of its former subtrees was lower, and so whether l or g
    // now has a lower side. It is needed for both, so g's own is changed last.
    l->balance = g->balance == +1 ? -1 : 0;
    g->balance = g->balance == -1 ? +1 : 0;
  }
  p->balance = 0;
  return kOk;
}

int32_t IAVLTreeImp::RightRotation(TAVLTreeNode* p) {
  if (p == nullptr || p->right == nullptr) return kInvalidArg;
  TAVLTreeNode* r = p->right;
  // Mirror image of LeftRotation: 1, 2, 3 takes this branch, and 1, 3, 2 the other, where r's left
  // child supplies the new top entry.
  if (r->balance == +1) {
    SwapEntries(p, r);
    p->right = r->right;
    r->right = r->left;
    r->left = p->left;
    p->left = r;
    r->balance = 0;
  } else {
    TAVLTreeNode* g = r->left;
    if (g == nullptr) return kInvalidArg;
    SwapEntries(p, g);
    r->left = g->right;
    g->right = g->left;
    g->left = p->left;
    p->left = g;
    r->balance = g->balance == -1 ? +1 : 0;
    g->balance = g->balance == +1 ? -1 : 0;
  }
  p->balance = 0;
  return kOk;
}

int32_t IAVLTreeImp::TreeDepth(TAVLTreeNode* node, uint32_t* out) {
  if (node == nullptr || out == nullptr) return kInvalidArg;
  uint32_t leftDepth = 0;
  uint32_t rightDepth = 0;
  // Calls itself by way of SubtreeDepth, which answers 0 for a missing child, and so visits every
  // node below instead of trusting the balances.
  SubtreeDepth(node->left, &leftDepth);
  SubtreeDepth(node->right, &rightDepth);
  *out = 1 + std::max(leftDepth, rightDepth);
  return kOk;
}

// -- Helpers ----------------------------------------------------------------

int32_t IAVLTreeImp::Compare(const TAVLTreeNodeKeyData* key, TAVLTreeNode* node) const {
  // The navKey is passed because a vacant node's keyData is zero and would send the walk the wrong
  // way.
  return compareProc_(key, &NavKey(node), compareUser_);
}

int32_t IAVLTreeImp::MakeNode(const TAVLTreeNodeKeyData* key, uint32_t index, TAVLTreeNode** out) {
  Toolra::TMakeAllocSafe guard;
  auto* box = Toolra::NewNoThrow<TAVLNodeBox>();
  // The caller's link is written only on success, so a failed allocation leaves the tree as it
  // was.
  if (box == nullptr) return kOutOfMemory;
  box->node.size = sizeof(TAVLTreeNode);
  DSStructInit(&box->node);
  SetEntryKey(&box->node, *key, index);
  *out = &box->node;
  return kOk;
}

// The walk has left the tree below `parent`: the new node becomes its child, or joins its entry.
int32_t IAVLTreeImp::AttachBelow(const TAVLTreeNodeKeyData* key, uint32_t index, TAVLTreeNode* parent,
                                 uint32_t* state) {
  // Compared again because InsertNode can be called directly with a null `at`, and the parent
  // given may even hold an equal key.
  const int32_t side = Compare(key, parent);
  if (side == 0) return AddEqual(key, index, parent, state);
  // A reference to the link itself, so MakeNode hangs the new node straight into the tree.
  TAVLTreeNode*& slot = side < 0 ? parent->left : parent->right;
  if (slot != nullptr) return kInvalidArg; // would cut off the subtree that stands there
  return MakeNode(key, index, &slot);
}

// The chain is walked here, not recursed, so any number of duplicates costs no stack.
int32_t IAVLTreeImp::AddEqual(const TAVLTreeNodeKeyData* key, uint32_t index, TAVLTreeNode* node,
                              uint32_t* state) {
  *state = kAVLStateNoNode;
  // A node is marked vacant only once its chain is empty, so it can be refilled without looking
  // for duplicates.
  if (IsVacant(node)) {
    SetEntryKey(node, *key, index);
    node->flags &= ~kAVLNodeVacant;
    return kOk;
  }
  TAVLTreeNode* last = node;
  while (last->nextDuplicate != nullptr) last = last->nextDuplicate;
  return MakeNode(key, index, &last->nextDuplicate);
}

TAVLTreeNode* IAVLTreeImp::FindTreeNode(const TAVLTreeNodeKeyData* key, TAVLTreeNode* from) const {
  while (from != nullptr) {
    // Stops at vacant nodes as well; the callers have to test for them.
    const int32_t side = Compare(key, from);
    if (side == 0) break;
    from = side < 0 ? from->left : from->right;
  }
  return from;
}

int32_t IAVLTreeImp::SubtreeDepth(TAVLTreeNode* node, uint32_t* out) {
  if (node == nullptr) {
    *out = 0;
    return kOk;
  }
  return TreeDepth(node, out);
}

void IAVLTreeImp::DropEntry(TAVLTreeNode* node, int32_t callClear) {
  // A vacant node's data word was already dealt with on removal, so it is passed over here.
  if (callClear != 0 && clearProc_ != nullptr && !IsVacant(node)) clearProc_(node->keyData.data, clearUser_);
}

} // namespace Contara
