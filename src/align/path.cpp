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

PathBuffer **g_PathBuffers = nullptr;
unsigned g_PathBufferCount = 0;

char *GiveNewBlock(PathBuffer *PB, unsigned Bytes) {
  PB->Bytes = Bytes + kBlockHeadroom;
  PB->Buffer = (char *)mymalloc(PB->Bytes);
  PB->InUse = true;
  return PB->Buffer;
}

void GrowTable() {
  unsigned NewCount = g_PathBufferCount + kTableGrowth;
  PathBuffer **NewTable =
      (PathBuffer **)mymalloc(NewCount * unsigned(sizeof(PathBuffer *)));
  for (unsigned i = 0; i < g_PathBufferCount; ++i)
    NewTable[i] = g_PathBuffers[i];
  for (unsigned i = g_PathBufferCount; i < NewCount; ++i) {
    PathBuffer *PB = (PathBuffer *)mymalloc(unsigned(sizeof(PathBuffer)));
    PB->Magic = PathMagic;
    PB->Buffer = nullptr;
    PB->Bytes = 0;
    PB->InUse = false;
    NewTable[i] = PB;
  }
  myfree(g_PathBuffers);
  g_PathBuffers = NewTable;
  g_PathBufferCount = NewCount;
}

}  // namespace

unsigned GetPathBufferCount() { return g_PathBufferCount; }

const PathBuffer *GetPathBuffer(unsigned Index) {
  asserta(Index < g_PathBufferCount);
  return g_PathBuffers[Index];
}

char *AllocBuffer(unsigned Bytes) {
  if (Bytes == 0) return nullptr;

  // First free record that fits, or that has no block yet. A free record
  // whose block is too small is passed over and keeps its block.
  for (unsigned i = 0; i < g_PathBufferCount; ++i) {
    PathBuffer *PB = g_PathBuffers[i];
    asserta(PB->Magic == PathMagic);
    if (PB->InUse) continue;
    if (PB->Bytes >= Bytes) {
      PB->InUse = true;
      return PB->Buffer;
    }
    if (PB->Buffer == 0) return GiveNewBlock(PB, Bytes);
  }

  unsigned FirstNew = g_PathBufferCount;
  GrowTable();
  PathBuffer *PB = g_PathBuffers[FirstNew];
  asserta(!PB->InUse && PB->Buffer == 0);
  return GiveNewBlock(PB, Bytes);
}

void FreeBuffer(char *Buffer) {
  for (unsigned i = 0; i < g_PathBufferCount; ++i) {
    PathBuffer *PB = g_PathBuffers[i];
    asserta(PB->Magic == PathMagic);
    if (PB->Buffer != Buffer) continue;
    asserta(PB->InUse);
    PB->InUse = false;
    return;
  }
  Die("FreeBuffer, not found");
}

void LogPathStats() {
  unsigned TotalBytes = 0;
  for (unsigned i = 0; i < g_PathBufferCount; ++i)
    TotalBytes += g_PathBuffers[i]->Bytes;
  Log("\n");
  Log("%u paths allocated, total memory %u bytes\n", g_PathBufferCount,
      TotalBytes);
}

void PathData::Alloc(unsigned RequestBytes) {
  // The block already held suffices; Start keeps its value.
  if (Bytes > RequestBytes) return;
  if (Bytes != 0 && Front != nullptr) FreeBuffer(Front);
  Bytes = RequestBytes + 1;
  Front = AllocBuffer(Bytes);
  Start = nullptr;
  Back = Front + Bytes - 1;
}

void PathData::Free() {
  if (Front != nullptr) FreeBuffer(Front);
  Start = nullptr;
  Front = nullptr;
  Back = nullptr;
  Bytes = 0;
}

void PathData::FromStr(const char *PathStr) {
  asserta(PathStr != 0);
  unsigned Length = unsigned(strlen(PathStr));
  // The text with its NUL must fit with one byte to spare.
  if (Length + 1 >= Bytes) {
    if (Bytes != 0 && Front != nullptr) FreeBuffer(Front);
    Bytes = Length + 2;
    Front = AllocBuffer(Bytes);
    Back = Front + Bytes - 1;
  }
  memcpy(Front, PathStr, Length + 1);
  Start = Front;
}
