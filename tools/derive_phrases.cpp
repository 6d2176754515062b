// derive_phrases CORPUS > volume/phrase_table.cpp
//
// Chooses the 128 entries of the phrase table from an English corpus and prints them as the
// source of the table constant. The table has a fixed shape (1 entry of 1 character, 50 of 2,
// 54 of 3, 20 of 4, 3 of 5) and four fixed entries; the rest are chosen greedily: in each round
// the candidates are ranked by the bytes they would save under the current optimal parse, the
// best few are measured exactly, and the one that saves most is taken. A few exchange passes
// then try to swap each chosen entry for a better one of the same length. Ties go to the
// smaller string, so the same corpus always gives the same table.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kMaxLength = 5;
// Entries still to choose per length (the fixed entries are already taken off).
constexpr std::array<int, kMaxLength + 1> kQuota = {0, 0, 49, 54, 19, 2};

struct FixedEntry {
  int code;
  std::string text;
};
const std::vector<FixedEntry> kFixed = {
    {0x7F, " the"}, {0x90, "ought"}, {0x9C, "\x9C"}, {0xFE, "ge"}};

bool IsPhraseChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || c == ' ' || c == 'I';
}

// A string of up to 5 phrase characters as one number (5 bits per character plus length).
uint64_t Key(const char* s, int length) {
  uint64_t k = static_cast<uint64_t>(length);
  for (int i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint64_t v = c == ' ' ? 27 : c == 'I' ? 28 : static_cast<uint64_t>(c - 'a' + 1);
    k = (k << 5) | v;
  }
  return k;
}

struct Segment {
  std::string text;
  long count;
};

// Runs of phrase characters of the corpus, each distinct run once with its count.
std::vector<Segment> ReadSegments(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string all = buffer.str();
  std::map<std::string, long> counts;
  std::string run;
  for (char ch : all) {
    if (IsPhraseChar(static_cast<unsigned char>(ch))) {
      run.push_back(ch);
    } else {
      if (run.size() >= 2) ++counts[run];
      run.clear();
    }
  }
  if (run.size() >= 2) ++counts[run];
  std::vector<Segment> segments;
  for (auto& [text, count] : counts) segments.push_back({text, count});
  return segments;
}

class Table {
 public:
  void Add(const std::string& s) { keys_.insert(Key(s.data(), static_cast<int>(s.size()))); }
  void Remove(const std::string& s) { keys_.erase(Key(s.data(), static_cast<int>(s.size()))); }
  bool Has(const char* s, int length) const { return keys_.count(Key(s, length)) != 0; }

 private:
  std::unordered_set<uint64_t> keys_;
};

// Fewest bytes for one run; when `share` is given it receives each character's part of the
// cost (1/L for a character inside a phrase of L characters, 1 for a plain one).
long ParseCost(const Table& table, const std::string& s, std::vector<double>* share) {
  const int n = static_cast<int>(s.size());
  std::vector<int> best(n + 1, 0), step(n + 1, 1);
  for (int i = n - 1; i >= 0; --i) {
    best[i] = best[i + 1] + 1;
    step[i] = 1;
    for (int length = 2; length <= kMaxLength && i + length <= n; ++length) {
      if (table.Has(s.data() + i, length) && best[i + length] + 1 < best[i]) {
        best[i] = best[i + length] + 1;
        step[i] = length;
      }
    }
  }
  if (share) {
    share->assign(n, 1.0);
    for (int i = 0; i < n; i += step[i])
      for (int j = 0; j < step[i]; ++j) (*share)[i + j] = 1.0 / step[i];
  }
  return best[0];
}

long TotalCost(const Table& table, const std::vector<Segment>& segments) {
  long total = 0;
  for (const Segment& seg : segments) total += seg.count * ParseCost(table, seg.text, nullptr);
  return total;
}

struct Estimate {
  std::string text;
  double saving;
};

// Estimated saving of every candidate of the wanted lengths not yet in the table.
std::vector<Estimate> EstimateSavings(const Table& table, const std::vector<Segment>& segments,
                                      const std::array<bool, kMaxLength + 1>& wanted) {
  std::unordered_map<uint64_t, double> saving;
  std::unordered_map<uint64_t, std::string> text;
  std::vector<double> share;
  for (const Segment& seg : segments) {
    ParseCost(table, seg.text, &share);
    const int n = static_cast<int>(seg.text.size());
    for (int i = 0; i < n; ++i) {
      double covered = 0;
      for (int length = 1; length <= kMaxLength && i + length <= n; ++length) {
        covered += share[i + length - 1];
        if (length < 2 || !wanted[length]) continue;
        if (table.Has(seg.text.data() + i, length)) continue;
        double gain = covered - 1.0;
        if (gain <= 0) continue;
        uint64_t k = Key(seg.text.data() + i, length);
        saving[k] += gain * static_cast<double>(seg.count);
        if (!text.count(k)) text[k] = seg.text.substr(i, length);
      }
    }
  }
  std::vector<Estimate> out;
  out.reserve(saving.size());
  for (auto& [k, v] : saving) out.push_back({text[k], v});
  std::sort(out.begin(), out.end(), [](const Estimate& a, const Estimate& b) {
    return a.saving != b.saving ? a.saving > b.saving : a.text < b.text;
  });
  return out;
}

constexpr int kMeasured = 64;  // candidates measured exactly per choice

// The candidate (of the wanted lengths) that lowers the total cost most, with that cost.
std::pair<std::string, long> BestCandidate(Table& table, const std::vector<Segment>& segments,
                                           const std::array<bool, kMaxLength + 1>& wanted) {
  std::vector<Estimate> ranked = EstimateSavings(table, segments, wanted);
  std::string bestText;
  long bestCost = -1;
  for (int i = 0; i < kMeasured && i < static_cast<int>(ranked.size()); ++i) {
    table.Add(ranked[i].text);
    long cost = TotalCost(table, segments);
    table.Remove(ranked[i].text);
    if (bestCost < 0 || cost < bestCost || (cost == bestCost && ranked[i].text < bestText)) {
      bestCost = cost;
      bestText = ranked[i].text;
    }
  }
  return {bestText, bestCost};
}

// The characters of an entry as a brace list of character literals.
std::string CharList(const std::string& s) {
  std::string out = "{";
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char buf[12];
    if (c >= 0x20 && c < 0x7F)
      std::snprintf(buf, sizeof buf, "'%c'", c);
    else
      std::snprintf(buf, sizeof buf, "'\\x%02X'", c);
    out += (i ? ", " : "") + std::string(buf);
  }
  return out + "}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: derive_phrases CORPUS > phrase_table.cpp\n";
    return 2;
  }
  const std::vector<Segment> segments = ReadSegments(argv[1]);
  long plain = 0;
  for (const Segment& seg : segments) plain += seg.count * static_cast<long>(seg.text.size());

  Table table;
  for (const FixedEntry& f : kFixed)
    if (f.text.size() >= 2) table.Add(f.text);
  std::vector<std::string> chosen;
  std::array<int, kMaxLength + 1> left = kQuota;
  long cost = TotalCost(table, segments);
  while (true) {
    std::array<bool, kMaxLength + 1> wanted{};
    bool any = false;
    for (int length = 2; length <= kMaxLength; ++length) any |= (wanted[length] = left[length] > 0);
    if (!any) break;
    auto [text, newCost] = BestCandidate(table, segments, wanted);
    table.Add(text);
    chosen.push_back(text);
    --left[text.size()];
    cost = newCost;
    std::cerr << "chose \"" << text << "\" cost " << cost << "\n";
  }

  // Exchange passes: take each chosen entry out and put in the best entry of its length.
  for (int pass = 0; pass < 6; ++pass) {
    bool changed = false;
    for (std::string& entry : chosen) {
      table.Remove(entry);
      std::array<bool, kMaxLength + 1> wanted{};
      wanted[entry.size()] = true;
      auto [text, newCost] = BestCandidate(table, segments, wanted);
      if (newCost < cost) {
        std::cerr << "exchanged \"" << entry << "\" for \"" << text << "\" cost " << newCost
                  << "\n";
        entry = text;
        cost = newCost;
        changed = true;
      }
      table.Add(entry);
    }
    if (!changed) break;
  }
  std::cerr << "phrase characters " << plain << ", coded " << cost << "\n";

  std::sort(chosen.begin(), chosen.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  std::array<std::string, 128> slots;
  for (const FixedEntry& f : kFixed) slots[f.code - 0x7F] = f.text;
  size_t next = 0;
  for (std::string& slot : slots)
    if (slot.empty()) slot = chosen[next++];

  std::cout << "// Generated by tools/derive_phrases from pride-and-prejudice.txt; do not edit.\n"
               "#include \"volume/phrase_table.h\"\n\n"
               "namespace reader {\n\n"
               "const std::array<PhraseSlot, 128> kPhraseTable = {{\n";
  for (size_t i = 0; i < slots.size(); ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "0x%02zX", i + 0x7F);
    std::cout << "    {" << slots[i].size() << ", " << CharList(slots[i]) << "},  // " << code
              << "\n";
  }
  std::cout << "}};\n\n}  // namespace reader\n";
  return 0;
}
