// The primer pairs of --primers: IUPAC nucleotide codes, the named pairs of
// the common 16S regions with their published sources, and the parsing of
// the option's text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Bases a code stands for, one bit each.
constexpr uint8_t kBaseA = 1, kBaseC = 2, kBaseG = 4, kBaseT = 8;
constexpr uint8_t kAnyBase = kBaseA | kBaseC | kBaseG | kBaseT;

// The bases an IUPAC code (A C G T R Y S W K M B D H V N, either case)
// stands for; 0 for any other byte.
uint8_t IupacBases(char Code);

// The base a reference letter is, as a single bit (U read as T); 0 for an
// ambiguity code or any other letter: an unknown base fits no primer
// position but N.
uint8_t ReferenceBase(char Letter);

// Whether reference letter Letter fits primer code Code (upper case): a
// primer N takes any letter, other codes only the bases they stand for.
bool PrimerCodeFits(char Code, char Letter);

// The complement of a nucleotide or IUPAC letter, case kept (U and u become
// A and a); any other byte is returned as it is.
char ComplementLetter(char Letter);
std::string ReverseComplement(const std::string &Seq);

// Primers shorter than this would be found all over a 16S gene; longer
// than this is no PCR primer (a fusion primer's overhang never binds the
// template, so give only the part that does).
constexpr unsigned kMinPrimerLength = 8;
constexpr unsigned kMaxPrimerLength = 64;

struct PrimerPair {
  std::string Name;          // "V4", or the option text for a custom pair
  std::string Forward;       // 5' to 3' as published, upper case
  std::string Reverse;       // 5' to 3' as published, upper case
  std::string ForwardName;   // "515F"; empty for a custom pair
  std::string ReverseName;   // "806R"; empty for a custom pair
  unsigned DefaultMinLen = 0;  // product window, primers included
  unsigned DefaultMaxLen = 0;
  std::string Source;        // where the primers were published
};

// Product window of a custom pair: from about the shortest region anyone
// sequences to a little above a full-length 16S gene.
constexpr unsigned kCustomMinLen = 50;
constexpr unsigned kCustomMaxLen = 2000;

// V4, V3V4, V4V5 and full, in that order.
const std::vector<PrimerPair> &NamedPrimerPairs();

// A --primers value: a named pair (case ignored) or FWD,REV. Bad text is
// a one-line fatal error naming --primers.
PrimerPair ParsePrimersOption(const std::string &Text);

// "V4 (515F GTGYCAGCMGCCGCGGTAA, 806R GGACTACNVGGGTWTCTAAT)" for a named
// pair, "GTGYCAGC...,GGACTAC..." for a custom one: how messages name it.
std::string DescribePrimerPair(const PrimerPair &Pair);
