// The workspace's own storage: the decision bytes and the score rows of the
// reference programme (the vector kernels' block is grown next to the plan,
// in viterbi_simd_plan.cpp), and the default workspace.
#include "align/align_workspace.h"

#include <climits>

#include "util/mem.h"

namespace {

// Rows are regrown with this much headroom beyond the LB that needed it.
constexpr unsigned kRowHeadroom = 128;
// Each row holds m_RowCapacity + 3 floats; the first serves as index -1.
constexpr unsigned kRowExtraFloats = 3;

}  // namespace

AlignWorkspace::AlignWorkspace() = default;

AlignWorkspace::~AlignWorkspace() {
  myfree(m_MRowBlock);
  myfree(m_DRowBlock);
  myfree(m_SimdBlock);
  myfree(m_DiagBlock);
}

void AlignWorkspace::AllocBit(unsigned LA, unsigned LB) {
  m_TBBit.Alloc("TBBit", LA + 1, LB + 1, nullptr, UINT_MAX, UINT_MAX);
  m_TBRows = m_TBBit.m_Data;
  if (LB <= m_RowCapacity) return;

  myfree(m_MRowBlock);
  myfree(m_DRowBlock);
  m_RowCapacity = LB + kRowHeadroom;
  unsigned RowBytes =
      (m_RowCapacity + kRowExtraFloats) * unsigned(sizeof(float));
  m_MRowBlock = (float *)mymalloc(RowBytes);
  m_DRowBlock = (float *)mymalloc(RowBytes);
  m_MRow = m_MRowBlock + 1;
  m_DRow = m_DRowBlock + 1;
}

const AlnParams &AlignWorkspace::ParamsFor(const AlignScores &Scores) {
  if (m_Params == nullptr || m_ParamsScores != Scores) {
    m_Params = &GetAlignerParams(Scores);
    m_ParamsScores = Scores;
  }
  return *m_Params;
}

AlignWorkspace &DefaultAlignWorkspace() {
  // Never destroyed: paths lent by its pool may be freed by other objects'
  // destructors at exit.
  static AlignWorkspace *const Default = new AlignWorkspace;
  return *Default;
}

PathPool &DefaultPathPool() { return DefaultAlignWorkspace().m_Paths; }
