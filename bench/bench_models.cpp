// Speed of the model search (which sequences two more abundant ones
// rebuild) on 100,000 distinct sequences of 250 to 1,500 letters: 10,000
// bases cut from the real 16S of data/gold16s-first-half.fa (each a real
// record with 1-10% of its letters substituted, cut to a length between
// 250 and 1,500), and 90,000 joins of two of them, a third with one
// substituted letter, as a run's chimeras and their error copies are.
// Abundances: bases 100-10,000, joins 1-50. Indexed search, and the plain
// one on the first 5,000 sequences for scale (it is quadratic).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "score/model_search.h"
#include "util/random.h"

namespace {

struct Input {
  std::vector<std::string> letters;
  std::vector<double> abundance;
};

std::vector<std::string> GoldRecords() {
  std::ifstream in(std::string(MIVRA_DATA_DIR) + "/gold16s-first-half.fa");
  std::vector<std::string> records;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '>') records.emplace_back();
    else for (char c : line) records.back() += char(toupper(c));
  }
  return records;
}

const Input &TheInput() {
  static const Input input = [] {
    Input made;
    const std::vector<std::string> gold = GoldRecords();
    MwcState g = MwcSeeded(100000);
    const char kAlphabet[] = "ACGT";
    std::vector<std::string> bases;
    for (unsigned i = 0; i < 10000; ++i) {
      std::string base = gold[i % gold.size()];
      const size_t length = std::min<size_t>(base.size(), 250 + MwcNext(g) % 1251);
      base.resize(length);
      const unsigned changes = unsigned(length * (1 + MwcNext(g) % 10) / 100);
      for (unsigned c = 0; c < changes; ++c)
        base[MwcNext(g) % length] = kAlphabet[MwcNext(g) % 4];
      bases.push_back(base);
      made.letters.push_back(base);
      made.abundance.push_back(100 + MwcNext(g) % 9901);
    }
    while (made.letters.size() < 100000) {
      const std::string &a = bases[MwcNext(g) % bases.size()];
      const std::string &b = bases[MwcNext(g) % bases.size()];
      const size_t shorter = std::min(a.size(), b.size());
      const size_t at = 1 + MwcNext(g) % (shorter - 1);
      std::string joined = a.substr(0, at) + b.substr(at);
      if (MwcNext(g) % 3 == 0) joined[MwcNext(g) % joined.size()] = 'T';
      made.letters.push_back(joined);
      made.abundance.push_back(1 + MwcNext(g) % 50);
    }
    // Distinct, as the search takes them.
    std::vector<size_t> order(made.letters.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
      return made.letters[x] < made.letters[y] ||
             (made.letters[x] == made.letters[y] && x < y);
    });
    std::vector<bool> keep(order.size(), true);
    for (size_t i = 1; i < order.size(); ++i)
      if (made.letters[order[i]] == made.letters[order[i - 1]]) keep[order[i]] = false;
    Input distinct;
    for (size_t i = 0; i < keep.size(); ++i)
      if (keep[i]) {
        distinct.letters.push_back(made.letters[i]);
        distinct.abundance.push_back(made.abundance[i]);
      }
    return distinct;
  }();
  return input;
}

void Search(benchmark::State &state, bool plain, size_t count) {
  const Input &input = TheInput();
  count = std::min(count, input.letters.size());
  const std::vector<std::string_view> views(input.letters.begin(),
                                            input.letters.begin() + long(count));
  const std::vector<double> abundance(input.abundance.begin(),
                                      input.abundance.begin() + long(count));
  size_t kinds[3] = {0, 0, 0};
  for (auto _ : state) {
    const std::vector<score::SequenceModel> models =
        plain ? score::FindModelsPlain(views, abundance, {})
              : score::FindModelsIndexed(views, abundance, {});
    for (size_t k = 0; k < 3; ++k) kinds[k] = 0;
    for (const score::SequenceModel &model : models) ++kinds[size_t(model.kind)];
  }
  state.counters["sequences"] = double(count);
  state.counters["exact"] = double(kinds[size_t(score::ModelKind::kExact)]);
  state.counters["one_off"] = double(kinds[size_t(score::ModelKind::kOneOff)]);
}

void BM_ModelsIndexed100k(benchmark::State &state) { Search(state, false, 100000); }
void BM_ModelsIndexed5k(benchmark::State &state) { Search(state, false, 5000); }
void BM_ModelsPlain5k(benchmark::State &state) { Search(state, true, 5000); }

BENCHMARK(BM_ModelsIndexed100k)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ModelsIndexed5k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ModelsPlain5k)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
