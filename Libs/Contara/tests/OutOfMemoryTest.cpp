// Every allocating operation of the containers, run with each of its allocations failing in turn:
// the operation answers kOutOfMemory (never an exception), leaks nothing (LeakSanitizer) and, run
// without a failure, answers kOk. Each script builds its objects, works and frees them itself.
#include "Contara/IAVLTreeImp.h"
#include "Contara/IBinaryHeapImp.h"
#include "Contara/IHashTableImp.h"
#include "Contara/IKeyedBinaryHeapImp.h"
#include "Contara/IPtrArrayImp.h"
#include "Contara/IPtrListImp.h"
#include "Contara/IQuadTreeImp.h"
#include "Contara/IRecListImp.h"
#include "Contara/ISplayTreeImp.h"
#include "Contara/ITaggedValSetImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/NewFailure.h"
#include "Streamel/IFIOIStreamImp.h"
#include "Streamel/IFIOOStreamImp.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace Contara {
namespace {

using Fundal::kOk;
using Fundal::kOutOfMemory;
template <class T>
using TOwned = Fundal::TOwnedPtr<T>;

// Makes a small integer pass for an element pointer. The scripts store and compare such values but
// never dereference them, so nothing has to be allocated or freed for an element.
void* P(uintptr_t value) { return reinterpret_cast<void*>(value); }

// The first answer that is not kOk, or kOk.
int32_t FirstFailure(std::initializer_list<int32_t> codes) {
  // The braces at a call site have run all their calls, left to right, before this loop starts. An
  // early failure therefore doesn't stop the later calls, it just hides their answers: {kOk,
  // kOutOfMemory, kOk} gives kOutOfMemory.
  for (int32_t code : codes)
    if (code != kOk) return code;
  return kOk;
}

// Takes a plain function pointer, so a script can capture nothing: it builds its state afresh on
// each run, and anything it needs from a test must come through a global such as gStreamFile.
void ExpectOutOfMemoryOrOk(const char* name, int32_t (*script)()) {
  SCOPED_TRACE(name);
  Fundal::Testing::ExpectFailureAnswersWhenNewFails(script);
}

// Orders by difference: 3 against 5 gives -2, so 3 sorts first. The sign survives the narrowing
// only while the difference fits in 32 bits, which holds for the 1 to 6 used here.
int32_t ComparePointerInts(const void* a, const void* b) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(a) - reinterpret_cast<intptr_t>(b));
}
// The heap constructors are given the address of a procedure pointer, so a named object is needed;
// at namespace scope it outlives each heap.
const TBinaryHeapCompareProc kCompareInts = ComparePointerInts;
double KeyOfInt(const void* element, void*) { return static_cast<double>(reinterpret_cast<intptr_t>(element)); }
const TKeyedBinaryHeapKeyProc kKeyOfInt = KeyOfInt;

// The answer's meaning depends on mode. For kHashCmpEqual, 0 means the same pointer; in other
// modes, 1 means stored lies below other. With stored 5 and other 2 that is 1 in the first case
// and 0 in the second.
int32_t HashCompare(const void* stored, const void* other, void*, int32_t mode) {
  if (mode == kHashCmpEqual) return stored == other ? 0 : 1;
  return stored < other ? 1 : 0;
}
// Compares rather than subtracts, so no key, however large, can wrap round and flip the order.
int32_t AVLCompare(const TAVLTreeNodeKeyData* key, const TAVLTreeNodeKeyData* nodeKey, void*) {
  return key->key < nodeKey->key ? -1 : key->key > nodeKey->key ? 1 : 0;
}
int32_t SplayCompare(const void* key, const void* nodeKey, void*) {
  return key < nodeKey ? -1 : key > nodeKey ? 1 : 0;
}

int32_t RecListScript() {
  TOwned<IRecListImp> list(new (std::nothrow) IRecListImp(sizeof(int32_t)));
  TOwned<IRecListImp> copy(new (std::nothrow) IRecListImp(sizeof(int32_t)));
  // Checked after both allocations were tried; if one of them succeeded, its owner frees it on
  // this return.
  if (list == nullptr || copy == nullptr) return kOutOfMemory;
  const int32_t values[] = {1, 2, 3};
  // Copy and AppendEx read list, so they follow the calls that fill it. If one of those fails,
  // list holds fewer than 3 records, and the earlier failure is what gets reported.
  return FirstFailure({list->Append(&values[0], nullptr), list->Prepend(&values[1], nullptr),
                       list->Insert(&values[2], 1, nullptr), copy->Copy(list.get()),
                       copy->AppendEx(list.get(), 0, 3)});
}

int32_t PtrListScript() {
  TOwned<IPtrListImp> list(new (std::nothrow) IPtrListImp());
  TOwned<IPtrListImp> copy(new (std::nothrow) IPtrListImp());
  if (list == nullptr || copy == nullptr) return kOutOfMemory;
  return FirstFailure({list->Append(P(1), nullptr), list->Prepend(P(2), nullptr), list->Insert(P(3), 1, nullptr),
                       copy->Copy(list.get()), copy->AppendEx(list.get(), 0, 3)});
}

int32_t PtrArrayScript() {
  TOwned<IPtrArrayImp> array(new (std::nothrow) IPtrArrayImp());
  if (array == nullptr) return kOutOfMemory;
  int32_t code = kOk;
  // Unlike a FirstFailure list, this loop stops at the first failed Append.
  for (uintptr_t i = 1; code == kOk && i <= 10; ++i) code = array->Append(P(i), nullptr);
  if (code != kOk) return code;
  // Starts null so that the release below doesn't see an indeterminate pointer if Clone fails
  // without setting it.
  IPtrArray* clone = nullptr;
  code = FirstFailure({array->Insert(0, P(11)), array->AppendEx(P(12), 20, nullptr), array->Clone(&clone)});
  // Released before code is looked at: Clone runs even when Insert or AppendEx failed, so a clone
  // can exist although code is not kOk.
  Fundal::StdClassFree(clone);
  return code;
}

int32_t HeapsScript() {
  TOwned<IBinaryHeapImp> heap(new (std::nothrow) IBinaryHeapImp(&kCompareInts));
  TOwned<IKeyedBinaryHeapImp> keyed(new (std::nothrow) IKeyedBinaryHeapImp(&kKeyOfInt, nullptr));
  if (heap == nullptr || keyed == nullptr) return kOutOfMemory;
  int32_t code = kOk;
  for (uintptr_t i = 1; code == kOk && i <= 6; ++i) code = FirstFailure({heap->Insert(P(i)), keyed->Insert(P(i), nullptr)});
  return code;
}

int32_t HashTableScript() {
  TOwned<IHashTableImp> table(new (std::nothrow) IHashTableImp());
  if (table == nullptr) return kOutOfMemory;
  table->SetCmpFn(HashCompare, nullptr);
  int32_t code = kOk;
  for (uintptr_t i = 1; code == kOk && i <= 40; ++i) code = table->Insert(P(i));
  return code;
}

int32_t TreesScript() {
  TOwned<IAVLTreeImp> avl(new (std::nothrow) IAVLTreeImp());
  TOwned<ISplayTreeImp> splay(new (std::nothrow) ISplayTreeImp());
  TOwned<IQuadTreeImp> quad(new (std::nothrow) IQuadTreeImp());
  if (avl == nullptr || splay == nullptr || quad == nullptr) return kOutOfMemory;
  avl->SetCompareProc(AVLCompare, nullptr);
  splay->SetCompareProc(SplayCompare, nullptr);
  // This is the quad tree's one operation here. If it fails, the loop below is skipped and its
  // code is returned.
  int32_t code = quad->SetTreeDepth(4);
  for (uintptr_t i = 1; code == kOk && i <= 5; ++i) {
    const TAVLTreeNodeKeyData key{i, i};
    // The same key goes in twice, so the second AVL insertion meets a key that is already there,
    // provided the first one succeeded.
    code = FirstFailure({avl->Insert(&key, 0), avl->Insert(&key, 1), splay->Insert(P(i))});
  }
  // The splay tree frees no node of its own accord.
  for (uintptr_t i = 1; i <= 5; ++i) splay->Delete(P(i));
  // The deletions ran for keys 1 to 5 even if the loop stopped early, and their answers are left
  // out so that code still tells of the first failure.
  return code;
}

int32_t TaggedValSetScript() {
  TOwned<ITaggedValSetImp> set(new (std::nothrow) ITaggedValSetImp());
  TOwned<ITaggedValSetImp> sub(new (std::nothrow) ITaggedValSetImp());
  if (set == nullptr || sub == nullptr) return kOutOfMemory;
  const int32_t ints[] = {1, 2, 3};
  const double reals[] = {0.5, 1.5};
  // The 12 is the size of ints in bytes, three values of four. RepStrValue comes after AddStrValue
  // because it replaces the text stored under 3.
  int32_t code = FirstFailure({set->SetSetName("a set with a name"), sub->SetSetName("a sub-set"),
                               set->AddSIntValues(1, 3, ints), set->AddFloatValues(2, 2, reals),
                               set->AddStrValue(3, "a text value"), set->AddBinValue(4, ints, 12),
                               sub->AddUIntValue(5, 7), set->AddSubSet(sub.get(), nullptr),
                               set->RepStrValue(3, "another text value, longer than the first")});
  if (code != kOk) return code;
  ITaggedValSet* clone = nullptr;
  code = set->Clone(&clone);
  // Tested by pointer and not by code, so a clone handed out along with a failure is freed too.
  if (clone != nullptr) Fundal::StdClassFree(clone);
  if (code != kOk) return code;
  TOwned<ITaggedValSetImp> merged(new (std::nothrow) ITaggedValSetImp());
  if (merged == nullptr) return kOutOfMemory;
  return merged->Merge(set.get());
}

// Saving and loading through the file streams, in a file the test names.
std::string gStreamFile;
const double kReals[] = {1, 2};

int32_t TaggedValSetStreamScript() {
  TOwned<ITaggedValSetImp> set(new (std::nothrow) ITaggedValSetImp());
  TOwned<ITaggedValSetImp> sub(new (std::nothrow) ITaggedValSetImp());
  TOwned<Streamel::IFIOOStreamImp> out(new (std::nothrow) Streamel::IFIOOStreamImp());
  TOwned<Streamel::IFIOIStreamImp> in(new (std::nothrow) Streamel::IFIOIStreamImp());
  TOwned<ITaggedValSetImp> loaded(new (std::nothrow) ITaggedValSetImp());
  if (set == nullptr || sub == nullptr || out == nullptr || in == nullptr || loaded == nullptr) return kOutOfMemory;
  // The values are made before anything can fail in the stream operations, so that a failure there
  // shows as the stream operation's answer.
  int32_t code = FirstFailure({set->SetSetName("saved"), set->AddStrValue(1, "a text value"),
                               set->AddFloatValues(2, 2, kReals),
                               sub->SetSetName("sub"), set->AddSubSet(sub.get(), nullptr)});
  if (code != kOk) return code;
  code = FirstFailure({out->SetFileName(gStreamFile.c_str()), out->Open(0)});
  if (code != kOk) return code;
  if (code = set->SaveToStream(out.get()); code != kOk) return code;
  // Closed before the input stream opens the same file, so that loading doesn't start while the
  // writer still has it open.
  out->Close();
  code = FirstFailure({in->SetFileName(gStreamFile.c_str()), in->Open(0)});
  if (code != kOk) return code;
  return loaded->LoadFromStream(in.get());
}

TEST(ContaraContainers, OutOfMemoryAnswersOutOfMemoryAndLeaksNothing) {
  ExpectOutOfMemoryOrOk("IRecList", RecListScript);
  ExpectOutOfMemoryOrOk("IPtrList", PtrListScript);
  ExpectOutOfMemoryOrOk("IPtrArray", PtrArrayScript);
  ExpectOutOfMemoryOrOk("heaps", HeapsScript);
  ExpectOutOfMemoryOrOk("IHashTable", HashTableScript);
  ExpectOutOfMemoryOrOk("trees", TreesScript);
  ExpectOutOfMemoryOrOk("ITaggedValSet", TaggedValSetScript);
}

TEST(ITaggedValSetStream, OutOfMemoryAnswersOutOfMemoryAndLeaksNothing) {
  // A writable array, not a pointer to a literal, because mkstemp replaces the X characters in
  // place with the name it chose.
  char pattern[] = "/tmp/ortivex-oom-XXXXXX";
  const int fd = ::mkstemp(pattern);
  ASSERT_GE(fd, 0);
  ::close(fd);
  // Must be set before the script runs, since the script takes no arguments. The descriptor is
  // already closed because the streams open the file by name.
  gStreamFile = pattern;
  ExpectOutOfMemoryOrOk("save and load", TaggedValSetStreamScript);
  std::remove(pattern);
}

} // namespace
} // namespace Contara
