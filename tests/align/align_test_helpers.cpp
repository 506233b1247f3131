#include "align_test_helpers.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "util/log.h"

namespace align_test {

namespace {

// Marks cells no alignment can reach; it is finite, so adding gap or substitution scores to it
// still gives an ordinary, very low number.
constexpr float kNegInf = -9e9f;

enum class GapPlace { Left, Inside, Right };

// Open / extension scores of a gap in B (a 'D') lying after j letters of B.
void GapScoresB(const AlnParams &AP, unsigned j, unsigned LB, float &Open,
                float &Ext) {
  // j == 0 is tested first, so when B is empty every gap in B takes the left-end scores.
  if (j == 0) {
    Open = AP.LOpenB;
    Ext = AP.LExtB;
  } else if (j == LB) {
    Open = AP.ROpenB;
    Ext = AP.RExtB;
  } else {
    Open = AP.OpenB;
    Ext = AP.ExtB;
  }
}

// Open / extension scores of a gap in A (an 'I') lying after i letters of A.
void GapScoresA(const AlnParams &AP, unsigned i, unsigned LA, float &Open,
                float &Ext) {
  if (i == 0) {
    Open = AP.LOpenA;
    Ext = AP.LExtA;
  } else if (i == LA) {
    Open = AP.ROpenA;
    Ext = AP.RExtA;
  } else {
    Open = AP.OpenA;
    Ext = AP.ExtA;
  }
}

float Subst(const AlnParams &AP, char a, char b) {
  // The cast keeps bytes above 127 from indexing with a negative value.
  return AP.SubstMx[(unsigned char)a][(unsigned char)b];
}

struct Matrices {
  unsigned Cols;
  std::vector<float> M, D, I;
  explicit Matrices(unsigned LA, unsigned LB)
      : Cols(LB + 1),
        M((LA + 1) * (LB + 1), kNegInf),
        D(M.size(), kNegInf),
        I(M.size(), kNegInf) {}
  // Row-major, with LB + 1 columns per row, so row i - 1 and cell (i, j - 1) are filled before
  // cell (i, j).
  size_t At(unsigned i, unsigned j) const { return size_t(i) * Cols + j; }
};

// Which predecessor state M(i, j) came from.
char MPredecessor(const Matrices &X, unsigned i, unsigned j) {
  size_t p = X.At(i - 1, j - 1);
  float Best = X.M[p];
  char State = 'M';
  if (X.D[p] > Best) {
    Best = X.D[p];
    State = 'D';
  }
  if (X.I[p] > Best) State = 'I';
  return State;
}

bool DOpened(const Matrices &X, const AlnParams &AP, unsigned i, unsigned j,
             unsigned LB) {
  float Open, Ext;
  GapScoresB(AP, j, LB, Open, Ext);
  size_t p = X.At(i - 1, j);
  // Opening from M wins ties with extending D.
  return X.M[p] + Open >= X.D[p] + Ext;
}

bool IOpened(const Matrices &X, const AlnParams &AP, unsigned i, unsigned j,
             unsigned LA) {
  float Open, Ext;
  GapScoresA(AP, i, LA, Open, Ext);
  size_t p = X.At(i, j - 1);
  float OpenScore = X.M[p] + Open;
  float ExtScore = X.I[p] + Ext;
  // At the right end of A an extension wins ties.
  return (i == LA) ? OpenScore > ExtScore : OpenScore >= ExtScore;
}

void FillMatrices(Matrices &X, const std::string &A, const std::string &B,
                  const AlnParams &AP) {
  unsigned LA = unsigned(A.size()), LB = unsigned(B.size());
  // Only the origin starts at 0. Example: D(1, 0) opens from it with LOpenB, because D(0, 0) is
  // still kNegInf; D(2, 0) then extends, since M(1, 0) is kNegInf.
  X.M[0] = 0;
  for (unsigned i = 0; i <= LA; ++i) {
    for (unsigned j = 0; j <= LB; ++j) {
      size_t c = X.At(i, j);
      if (i > 0 && j > 0) {
        size_t p = X.At(i - 1, j - 1);
        char From = MPredecessor(X, i, j);
        float Prev = From == 'M' ? X.M[p] : From == 'D' ? X.D[p] : X.I[p];
        X.M[c] = Prev + Subst(AP, A[i - 1], B[j - 1]);
      }
      if (i > 0) {
        float Open, Ext;
        GapScoresB(AP, j, LB, Open, Ext);
        size_t p = X.At(i - 1, j);
        X.D[c] = DOpened(X, AP, i, j, LB) ? X.M[p] + Open : X.D[p] + Ext;
      }
      if (j > 0) {
        float Open, Ext;
        GapScoresA(AP, i, LA, Open, Ext);
        size_t p = X.At(i, j - 1);
        X.I[c] = IOpened(X, AP, i, j, LA) ? X.M[p] + Open : X.I[p] + Ext;
      }
    }
  }
}

}  // namespace

OracleResult OracleAlign(const std::string &A, const std::string &B,
                         const AlnParams &AP) {
  unsigned LA = unsigned(A.size()), LB = unsigned(B.size());
  Matrices X(LA, LB);
  FillMatrices(X, A, B, AP);

  size_t End = X.At(LA, LB);
  OracleResult R;
  R.Score = X.M[End];
  char State = 'M';
  if (X.D[End] > R.Score) {
    R.Score = X.D[End];
    State = 'D';
  }
  if (X.I[End] > R.Score) {
    R.Score = X.I[End];
    State = 'I';
  }

  // With both sequences empty this loop never runs, and the result is score 0 with an empty path.
  unsigned i = LA, j = LB;
  while (i > 0 || j > 0) {
    R.Path.push_back(State);
    if (State == 'M') {
      State = MPredecessor(X, i, j);
      --i;
      --j;
    } else if (State == 'D') {
      if (DOpened(X, AP, i, j, LB)) State = 'M';
      --i;
    } else {
      if (IOpened(X, AP, i, j, LA)) State = 'M';
      --j;
    }
  }
  // Steps were pushed from the end back to the start, so the path is reversed into forward order.
  R.Path.assign(R.Path.rbegin(), R.Path.rend());
  return R;
}

bool RescorePath(const std::string &A, const std::string &B,
                 const std::string &Path, const AlnParams &AP, float &Score,
                 std::string &Why) {
  unsigned LA = unsigned(A.size()), LB = unsigned(B.size());
  unsigned i = 0, j = 0;
  Score = 0;
  char Prev = 0;
  for (size_t k = 0; k < Path.size(); ++k) {
    char c = Path[k];
    if ((c == 'D' && Prev == 'I') || (c == 'I' && Prev == 'D')) {
      Why = "D next to I at path position " + std::to_string(k);
      return false;
    }
    float Open, Ext;
    if (c == 'M') {
      // A step that would run past either sequence ends the walk early.
      if (i >= LA || j >= LB) break;
      Score += Subst(AP, A[i], B[j]);
      ++i;
      ++j;
    } else if (c == 'D') {
      if (i >= LA) break;
      GapScoresB(AP, j, LB, Open, Ext);
      // A gap opens whenever the previous step was not the same gap letter, including at the very
      // first step.
      Score += (Prev == 'D') ? Ext : Open;
      ++i;
    } else if (c == 'I') {
      if (j >= LB) break;
      GapScoresA(AP, i, LA, Open, Ext);
      Score += (Prev == 'I') ? Ext : Open;
      ++j;
    } else {
      Why = std::string("bad letter '") + c + "'";
      return false;
    }
    Prev = c;
  }
  if (i != LA || j != LB) {
    Why = "path consumes " + std::to_string(i) + " of A (" +
          std::to_string(LA) + ") and " + std::to_string(j) + " of B (" +
          std::to_string(LB) + ")";
    return false;
  }
  return true;
}

uint32_t Lcg::Next() {
  m_State = m_State * 6364136223846793005ull + 1442695040888963407ull;
  // Returns state bits 33 to 63, so the result never exceeds 2^31 - 1; Below(N) takes this modulo
  // N.
  return uint32_t(m_State >> 33);
}

std::vector<FastaRecord> LoadFasta(const std::string &Path) {
  std::ifstream In(Path);
  if (!In) throw std::runtime_error("cannot read " + Path);
  std::vector<FastaRecord> Records;
  std::string Line;
  while (std::getline(In, Line)) {
    // Strips the CR left by CRLF line endings.
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    // Lines before the first '>' header are dropped; sequence lines are joined as they are.
    if (!Line.empty() && Line[0] == '>')
      Records.push_back({Line.substr(1), ""});
    else if (!Records.empty())
      Records.back().Seq += Line;
  }
  return Records;
}

AlnParams DefaultParams() {
  AlnParams AP;
  AP.Init(true, AlignScores());
  return AP;
}

FILE *StartLogCapture() {
  FILE *f = tmpfile();
  if (f == nullptr) throw std::runtime_error("tmpfile failed");
  SetLogStream(f);
  return f;
}

std::string ReadAndCloseLog(FILE *f) {
  // The log stream is detached before the file is read and closed, so no later log write reaches a
  // closed FILE.
  SetLogStream(nullptr);
  fflush(f);
  rewind(f);
  std::string Text;
  char Buffer[4096];
  size_t n;
  while ((n = fread(Buffer, 1, sizeof(Buffer), f)) > 0) Text.append(Buffer, n);
  fclose(f);
  return Text;
}

std::string AlignToPath(const std::string &A, const std::string &B,
                        const AlnParams &AP, float &Score) {
  PathData PD;
  Score = ViterbiFast(A.data(), unsigned(A.size()), B.data(),
                      unsigned(B.size()), AP, PD);
  // Copies the path text out of PD before PD is freed.
  std::string Path = PD.Start;
  PD.Free();
  return Path;
}

}  // namespace align_test
