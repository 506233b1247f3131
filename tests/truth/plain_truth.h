// A truth table read the plain way, by the tests alone: lines cut at tabs,
// columns found by their header names. It shares nothing with the program's
// reader, so the checks built on it are independent of it.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace plain_truth {

using Row = std::map<std::string, std::string>;

inline std::vector<std::string> SplitOn(const std::string &text, char sep) {
  std::vector<std::string> items;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, sep)) items.push_back(item);
  if (!text.empty() && text.back() == sep) items.emplace_back();
  return items;
}

// Rows keyed by column name; an empty result when the text has no header.
inline std::vector<Row> Parse(const std::string &text) {
  std::istringstream in(text);
  std::string line;
  std::vector<Row> rows;
  if (!std::getline(in, line)) return rows;
  const std::vector<std::string> names = SplitOn(line, '\t');
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = SplitOn(line, '\t');
    Row row;
    for (size_t i = 0; i < names.size() && i < cells.size(); ++i)
      row[names[i]] = cells[i];
    row["#cells"] = std::to_string(cells.size());
    rows.push_back(row);
  }
  return rows;
}

// The label's "ab=" field.
inline std::string AbField(const std::string &label) {
  for (const std::string &field : SplitOn(label, '/'))
    if (field.rfind("ab=", 0) == 0) return field.substr(3);
  return "";
}

// A chimera's skew worked out from its row: the least of the
// parent_abundance values over chimera_abundance; -1 where the row has
// none (a species, NA columns, a chimera that got no read).
inline double Skew(const Row &row) {
  const auto parents = row.find("parent_abundance");
  const auto own = row.find("chimera_abundance");
  if (parents == row.end() || own == row.end() || parents->second == "NA" ||
      own->second == "NA" || row.at("kind") != "chimera")
    return -1;
  const double chimera = std::stod(own->second);
  if (!(chimera > 0)) return -1;
  double least = -1;
  for (const std::string &item : SplitOn(parents->second, ',')) {
    const double value = std::stod(item.substr(item.rfind(':') + 1));
    if (least < 0 || value < least) least = value;
  }
  return least / chimera;
}

inline std::string Upper(std::string letters) {
  for (char &c : letters)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return letters;
}

}  // namespace plain_truth
