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

inline std::string Upper(std::string letters) {
  for (char &c : letters)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return letters;
}

}  // namespace plain_truth
