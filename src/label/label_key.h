// The labels of the records a detector reads and writes back: the ";size=N"
// suffix of dereplicated records, and the key under which a detector's
// label is matched to a truth record. The writer of the dereplicated file
// and the matcher of the calls both use these, so that what one writes the
// other finds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The label a record carries where labels end at the first white space (as
// they do in FASTA readers such as vsearch's): every white space becomes
// '_', so the label stays whole. The dereplicated reads are written under
// it, and truth labels are looked up by it.
std::string LabelKey(std::string_view Label);

// Label ";size=" N: the abundance annotation of a dereplicated record.
std::string WithSizeSuffix(std::string_view Label, uint64_t Size);
// Where the first ";size=" of Label starts; npos when it has none.
size_t SizeSuffixStart(std::string_view Label);

// A detector's label cut back to the key it was written under: up to
// ";size=" or the first white space, whichever comes first.
std::string CallLabelKey(std::string_view Label);

// The sample a record's label names with ";sample=<name>" (as records of
// several samples are labelled), up to the next ';' or white space; empty
// when it names none.
std::string_view SampleOfLabel(std::string_view Label);
