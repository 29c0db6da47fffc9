// The chain tree: both end points of every chain of a chain database in a red-black search tree keyed
// by point, to join chains split at small gaps, close nearly closed chains and enumerate the result.
//
// Keys compare by x, then y. Below sends a search left; equal or above sends it right, so equal keys
// are kept side by side. While JoinSplittedChains runs, two keys whose x and y both differ by at most
// the gap compare equal (a tolerance that is not transitive).
//
// The tree operations (Insert to DeleteFromData) answer 1 for done and 0 for not done; the chain
// operations answer result codes. The tree holds no references to the chains: the chain database
// that owns them must outlive it. ITarvelChainTreeImp is the implementation, made with `new` and
// freed through the base object model.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterface.h"

namespace Tarvel3 {

class ITarvelChain;
class ITarvelChainDB;
struct TTarvelChainTreeNodeRec;

struct TTarvelChainTreeKey {
  int32_t x;
  int32_t y;
};

// TTarvelChainTreeData::flags
inline constexpr uint8_t kChainTreeStart = 0x01;    // the node is its chain's start
inline constexpr uint8_t kChainTreeConsumed = 0x02; // its chain was joined into another; it no longer counts

struct TTarvelChainTreeData {
  int32_t x;
  int32_t y;
  ITarvelChain* chain;              // not counted; null once consumed
  TTarvelChainTreeNodeRec* partner; // the node of the chain's other end, null when none
  uint8_t flags;
};

struct TTarvelChainTreeNodeRec {
  uint32_t red; // 1 red, 0 black
  TTarvelChainTreeData data;
  TTarvelChainTreeKey key;
  TTarvelChainTreeNodeRec* left;
  TTarvelChainTreeNodeRec* right;
  void* poolHandle; // the node's place in the tree's node pool
};

// Called by EnumChains; answering 0 stops the enumeration.
using TTarvelEnumChainTreeProc = int32_t (*)(ITarvelChain* chain, void* user);

class ITarvelChainTree : public virtual Fundal::IStdInterface {
public:
  // -- Tree operations --------------------------------------------------------------------
  // Adds a node (top-down red-black insertion; no key is ever placed left of the head). 1, or 0 when
  // no node can be allocated. `node` (optional) receives the new node, null on failure.
  virtual int32_t Insert(const TTarvelChainTreeKey& key, const TTarvelChainTreeData& data,
                         TTarvelChainTreeNodeRec** node) = 0;
  // The data of the first node on the key's search path whose key compares equal, or null. `node`
  // (optional) receives that node or null.
  virtual TTarvelChainTreeData* Search(const TTarvelChainTreeKey& key, TTarvelChainTreeNodeRec** node) = 0;
  // The number of nodes counted from the first equal node: it and, recursively, each child whose key
  // compares equal; 0 when none. `data` does not change the count.
  virtual uint32_t SearchMulti(const TTarvelChainTreeKey& key, const TTarvelChainTreeData* data) = 0;
  // Removes every node; the tree stays usable. 1.
  virtual int32_t Empty() = 0;
  // Removes the first node on the key's search path with an equal key, copying its data to `data`
  // (optional). The tree is not rebalanced; a partner link to the removed node is cleared. 1, or 0
  // when there is none.
  virtual int32_t Delete(const TTarvelChainTreeKey& key, TTarvelChainTreeData* data) = 0;
  // Does nothing. 0.
  virtual int32_t DeleteThisNode(TTarvelChainTreeNodeRec* node) = 0;
  // As Delete, for the node whose data record is `which` (the pointer Search hands out), looked for
  // along the key's search path. 1, or 0 when the path ends without it.
  virtual int32_t DeleteFromData(const TTarvelChainTreeKey& key, const TTarvelChainTreeData* which,
                                 TTarvelChainTreeData* data) = 0;

  // -- Chains --------------------------------------------------------------------------------
  // Inserts the start (flag kChainTreeStart) and the end of every chain of the database, in order,
  // each node the other's partner. The database's enumeration answer; kInvalidArg for null;
  // kOutOfMemory when a chain's nodes cannot be allocated (the chains before it stay inserted).
  virtual int32_t BuildFromChainDB(ITarvelChainDB* db) = 0;
  // Visits the nodes in the order they were made, those made during the visit included. For a live
  // node N of an open chain A it looks for M, the first node on the search path of N's point that
  // lies within `gap` pixels in x and y and belongs to another open chain B (looking past nodes
  // within the gap that do not: consumed ones, A's own, closed chains'). A is merged with B at their
  // nearest ends (ITarvelChain::Merge with mode 0), the nodes of both chains' old ends are consumed
  // and A's new ends inserted. B keeps its steps and stays in the database, but no live node names it
  // any more. kOk; kInvalidArg for a gap of 0; a failing merge or allocation ends the visit with its
  // answer (kOutOfMemory), the chains joined so far staying joined.
  virtual int32_t JoinSplittedChains(uint32_t gap) = 0;
  // Closes (OpenClose(0)) every chain of a live node whose start and end lie at most `maxDistance`
  // apart. kOk; kInvalidArg for 0.
  virtual int32_t AutoCloseChains(uint32_t maxDistance) = 0;
  // Calls `proc` with (chain, user) at the start node of every live chain, in the order the nodes were
  // made. kOk when all were visited, kNo when the callback stopped it, kInvalidArg for null.
  virtual int32_t EnumChains(TTarvelEnumChainTreeProc proc, void* user) = 0;
};

} // namespace Tarvel3
