// One sequence as handed to the aligner. Points into a database (or into the
// caller's buffers) and owns nothing.
#pragma once

struct SeqInfo {
  const char *m_Label = nullptr;
  const char *m_Seq = nullptr;  // letters, not NUL-terminated
  unsigned m_L = 0;
  unsigned m_Index = 4294967295u;  // record index, UINT_MAX when none
  bool m_IsNucleo = false;
};
