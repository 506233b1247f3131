// Alignment paths ('M', 'D' and 'I' letters) and the process-wide pool of
// buffers that holds them. Blocks are lent and taken back, never freed, so
// that the many alignments of a run reuse the same few blocks of memory.
#pragma once

constexpr unsigned PathMagic = 0x9A783A16;

// One pool record. Records are never removed and keep their block for the
// life of the process.
struct PathBuffer {
  unsigned Magic;  // always PathMagic; checked to catch a damaged record
  char *Buffer;    // owned by the pool; null until first lent
  unsigned Bytes;  // size of Buffer; 0 while Buffer is null
  bool InUse;      // lent to a PathData
};

// One path, owned by its user. Create it empty before an alignment and give
// its block back with Free afterwards, or the block stays lent for ever.
struct PathData {
  char *Start = nullptr;  // first letter of the NUL-terminated path
  char *Front = nullptr;  // first byte of the lent block
  char *Back = nullptr;   // last usable byte: Front + Bytes - 1
  unsigned Bytes = 0;     // usable size: the requested size plus one

  // Room for a path of up to Bytes letters plus its NUL.
  void Alloc(unsigned Bytes);
  void Free();
  void FromStr(const char *PathStr);
};

// Lends a block of at least Bytes bytes (null for 0).
char *AllocBuffer(unsigned Bytes);
// Takes a lent block back into the pool.
void FreeBuffer(char *Buffer);
void LogPathStats();

// Inspection of the pool.
unsigned GetPathBufferCount();
const PathBuffer *GetPathBuffer(unsigned Index);
