#include "align/path.h"

#include <cstring>

#include "util/log.h"
#include "util/mem.h"

static constexpr const char *kAssertModule = "path";

namespace {

// The record table grows by this many records at a time, and every new
// block carries this much headroom beyond the request that caused it.
constexpr unsigned kTableGrowth = 1024;
constexpr unsigned kBlockHeadroom = 1024;

}  // namespace

PathPool::~PathPool() {
  for (unsigned i = 0; i < m_Count; ++i) {
    myfree(m_Buffers[i]->Buffer);
    myfree(m_Buffers[i]);
  }
  myfree(m_Buffers);
}

char *PathPool::GiveNewBlock(PathBuffer *PB, unsigned Bytes) {
  PB->Bytes = Bytes + kBlockHeadroom;
  PB->Buffer = (char *)mymalloc(PB->Bytes);
  PB->InUse = true;
  return PB->Buffer;
}

void PathPool::GrowTable() {
  unsigned NewCount = m_Count + kTableGrowth;
  PathBuffer **NewTable =
      (PathBuffer **)mymalloc(NewCount * unsigned(sizeof(PathBuffer *)));
  for (unsigned i = 0; i < m_Count; ++i) NewTable[i] = m_Buffers[i];
  for (unsigned i = m_Count; i < NewCount; ++i) {
    PathBuffer *PB = (PathBuffer *)mymalloc(unsigned(sizeof(PathBuffer)));
    PB->Magic = PathMagic;
    PB->Buffer = nullptr;
    PB->Bytes = 0;
    PB->InUse = false;
    NewTable[i] = PB;
  }
  myfree(m_Buffers);
  m_Buffers = NewTable;
  m_Count = NewCount;
}

const PathBuffer *PathPool::Get(unsigned Index) const {
  asserta(Index < m_Count);
  return m_Buffers[Index];
}

char *PathPool::Lend(unsigned Bytes) {
  if (Bytes == 0) return nullptr;

  // First free record that fits, or that has no block yet. A free record
  // whose block is too small is passed over and keeps its block.
  for (unsigned i = 0; i < m_Count; ++i) {
    PathBuffer *PB = m_Buffers[i];
    asserta(PB->Magic == PathMagic);
    if (PB->InUse) continue;
    if (PB->Bytes >= Bytes) {
      PB->InUse = true;
      return PB->Buffer;
    }
    if (PB->Buffer == 0) return GiveNewBlock(PB, Bytes);
  }

  unsigned FirstNew = m_Count;
  GrowTable();
  PathBuffer *PB = m_Buffers[FirstNew];
  asserta(!PB->InUse && PB->Buffer == 0);
  return GiveNewBlock(PB, Bytes);
}

void PathPool::TakeBack(char *Buffer) {
  for (unsigned i = 0; i < m_Count; ++i) {
    PathBuffer *PB = m_Buffers[i];
    asserta(PB->Magic == PathMagic);
    if (PB->Buffer != Buffer) continue;
    asserta(PB->InUse);
    PB->InUse = false;
    return;
  }
  Die("FreeBuffer, not found");
}

void PathPool::LogStats() const {
  unsigned TotalBytes = 0;
  for (unsigned i = 0; i < m_Count; ++i) TotalBytes += m_Buffers[i]->Bytes;
  Log("\n");
  Log("%u paths allocated, total memory %u bytes\n", m_Count, TotalBytes);
}

char *AllocBuffer(unsigned Bytes) { return DefaultPathPool().Lend(Bytes); }
void FreeBuffer(char *Buffer) { DefaultPathPool().TakeBack(Buffer); }
void LogPathStats() { DefaultPathPool().LogStats(); }
unsigned GetPathBufferCount() { return DefaultPathPool().GetCount(); }
const PathBuffer *GetPathBuffer(unsigned Index) {
  return DefaultPathPool().Get(Index);
}

void PathData::GiveBack() {
  (Pool != nullptr ? *Pool : DefaultPathPool()).TakeBack(Front);
}

void PathData::Alloc(unsigned RequestBytes) {
  Alloc(DefaultPathPool(), RequestBytes);
}

void PathData::Alloc(PathPool &Lender, unsigned RequestBytes) {
  // The block already held suffices; Start keeps its value.
  if (Bytes > RequestBytes) return;
  if (Bytes != 0 && Front != nullptr) GiveBack();
  Bytes = RequestBytes + 1;
  Front = Lender.Lend(Bytes);
  Pool = &Lender;
  Start = nullptr;
  Back = Front + Bytes - 1;
}

void PathData::Free() {
  if (Front != nullptr) GiveBack();
  Start = nullptr;
  Front = nullptr;
  Back = nullptr;
  Bytes = 0;
  Pool = nullptr;
}

void PathData::FromStr(const char *PathStr) {
  asserta(PathStr != 0);
  unsigned Length = unsigned(strlen(PathStr));
  // The text with its NUL must fit with one byte to spare.
  if (Length + 1 >= Bytes) {
    if (Bytes != 0 && Front != nullptr) GiveBack();
    Bytes = Length + 2;
    Front = DefaultPathPool().Lend(Bytes);
    Pool = nullptr;
    Back = Front + Bytes - 1;
  }
  memcpy(Front, PathStr, Length + 1);
  Start = Front;
}
