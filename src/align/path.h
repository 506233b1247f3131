// Alignment paths ('M', 'D' and 'I' letters) and the pools of buffers that
// hold them. Blocks are lent and taken back, never freed while their pool
// lives, so that the many alignments of a run reuse the same few blocks of
// memory. Each aligner workspace owns a pool; the default workspace's pool
// serves every path that names none.
#pragma once

constexpr unsigned PathMagic = 0x9A783A16;

// One pool record. Records are never removed and keep their block for the
// life of the pool.
struct PathBuffer {
  unsigned Magic;  // always PathMagic; checked to catch a damaged record
  char *Buffer;    // owned by the pool; null until first lent
  unsigned Bytes;  // size of Buffer; 0 while Buffer is null
  bool InUse;      // lent to a PathData
};

// A pool belongs to one thread at a time, like the workspace that holds it:
// lending and taking back are not synchronised.
class PathPool {
 public:
  PathPool() = default;
  ~PathPool();
  PathPool(const PathPool &) = delete;
  PathPool &operator=(const PathPool &) = delete;

  // Lends a block of at least Bytes bytes (null for 0).
  char *Lend(unsigned Bytes);
  // Takes a lent block back; dies with "FreeBuffer, not found" when the
  // block is not this pool's.
  void TakeBack(char *Buffer);

  unsigned GetCount() const { return m_Count; }
  const PathBuffer *Get(unsigned Index) const;
  void LogStats() const;

 private:
  char *GiveNewBlock(PathBuffer *PB, unsigned Bytes);
  void GrowTable();

  PathBuffer **m_Buffers = nullptr;
  unsigned m_Count = 0;
};

// The pool of the default workspace.
PathPool &DefaultPathPool();

// One path, owned by its user. Create it empty before an alignment and give
// its block back with Free afterwards, or the block stays lent for ever.
// The block goes back to the pool it came from, so free the path before
// that pool's workspace ends, on the thread that uses the workspace.
struct PathData {
  char *Start = nullptr;  // first letter of the NUL-terminated path
  char *Front = nullptr;  // first byte of the lent block
  char *Back = nullptr;   // last usable byte: Front + Bytes - 1
  unsigned Bytes = 0;     // usable size: the requested size plus one
  PathPool *Pool = nullptr;  // lender of Front; null means the default pool

  // Room for a path of up to Bytes letters plus its NUL, from Lender (the
  // default pool when none is given; FromStr always uses the default pool,
  // so it is for the default workspace's thread only).
  void Alloc(unsigned Bytes);
  void Alloc(PathPool &Lender, unsigned Bytes);
  void Free();
  void FromStr(const char *PathStr);

 private:
  void GiveBack();
};

// The default pool, as the rest of the program has always used it.
char *AllocBuffer(unsigned Bytes);
void FreeBuffer(char *Buffer);
void LogPathStats();
unsigned GetPathBufferCount();
const PathBuffer *GetPathBuffer(unsigned Index);
