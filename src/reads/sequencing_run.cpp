/*
 * Writes a simulated sequencing run as gzip FASTQ files and, optionally, a truth table.
 * MoleculeGroups makes one group for each record that got reads, or one per PCR variant when PCR
 * errors are on. RunWriter::Run then lets ReadOrder draw groups at random until every read is
 * used. Each draw becomes a pair through WritePair and WriteMate, or a long read through
 * WriteLongRead, which may join a second drawn molecule into a concatemer. All draws after PCR
 * come from one ReadRandom stream, so the order of these calls fixes the output. Each writer is
 * finished only after the last read.
 */
#include "reads/sequencing_run.h"

#include <cmath>
#include <memory>
#include <string>

#include "io/letters.h"
#include "io/block_writer.h"
#include "reads/fastq_letters.h"
#include "reads/long_read_simulator.h"
#include "reads/pcr_errors.h"
#include "reads/read_names.h"
#include "reads/read_order.h"
#include "reads/read_simulator.h"
#include "reads/reads_random.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "sequencing_run";

namespace reads {

namespace {

using io::BlockWriter;
using io::Compression;
using io::CompressionForName;

// Written into truth columns that do not apply to a read.
constexpr const char *kNotApplicable = "NA";
// The ligation adapter's top strand, which nanopore head-to-head fusions
// carry between their two molecules.
constexpr const char *kNanoporeJoin = "TTTTTTTTCCTGTACTTCGTTCAGTTACGTATTGCT";

// A group of reads that share one molecule: a record, or with PCR errors
// one of its variants.
struct MoleculeGroup {
  // Index into records and into the upper-cased letters kept beside them.
  size_t record = 0;
  PcrVariant variant;  // no changes: the record's own letters
};

// Without PCR errors every record that got reads is one group; with them,
// each of its variants is.
std::vector<MoleculeGroup> MoleculeGroups(
    const std::vector<std::string> &letters,
    const std::vector<SequencedRecord> &records,
    const SequencingSettings &settings) {
  // PCR draws use their own stream derived from randseed, so however many draws a record takes,
  // the sequencer's stream is not shifted.
  std::vector<MoleculeGroup> groups;
  ReadRandom pcr_random(DeriveSeed(settings.randseed, kPcrSeedSalt));
  for (size_t i = 0; i < records.size(); ++i) {
    // Records with no reads form no group.
    if (records[i].reads == 0) continue;
    if (settings.pcr_rate <= 0.0) {
      // One group carrying all of the record's reads and no changes.
      groups.push_back({i, {{}, records[i].reads}});
      continue;
    }
    for (PcrVariant &variant :
         PcrVariants(letters[i], records[i].reads, settings.pcr_rate,
                     settings.pcr_cycles, pcr_random,
                     settings.pcr_spectrum.empty() ? nullptr
                                                   : &settings.pcr_spectrum))
      groups.push_back({i, std::move(variant)});
  }
  return groups;
}

class RunWriter {
 public:
  // records and settings are held by reference, so both must outlive the writer. letters_ and
  // qualities_ are sized to the read length at the start, because the mate simulator writes into
  // them through a pointer to their first character.
  RunWriter(const std::vector<SequencedRecord> &records,
            const SequencingSettings &settings)
      : records_(records),
        settings_(settings),
        random_(DeriveSeed(settings.randseed, kSequencerSeedSalt)),
        r1_(settings.profile, Mate::kR1, settings.read_length,
            settings.model, settings.nominal_errors),
        r2_(settings.profile, Mate::kR2, settings.read_length,
            settings.model, settings.nominal_errors),
        letters_(settings.read_length, 'N'),
        qualities_(settings.read_length, 'I') {
    if (settings.long_profile != nullptr)
      long_ = std::make_unique<LongReadSimulator>(*settings.long_profile);
    concatemers_ = long_ && settings.concatemer_share > 0.0;
    // The share scaled to 32 bits: a Next32 draw falls below it with that share, e.g. 0.25 gives
    // 2^30.
    concatemer_threshold_ = uint32_t(std::ldexp(settings.concatemer_share, 32));
    // Cluster classes are drawn only when both a profile and a model are set.
    if (settings.profile != nullptr && settings.model != nullptr)
      classes_ = std::make_unique<ClassPicker>(*settings.model);
    for (const SequencedRecord &record : records)
      upper_.push_back(io::UpperCase(record.sequence));
    fastq_[0] = std::make_unique<BlockWriter>(
        FastqPath(settings.fastq_dir, settings.sample_name, 1),
        Compression::kGzip, settings.background);
    if (settings.paired)
      fastq_[1] = std::make_unique<BlockWriter>(
          FastqPath(settings.fastq_dir, settings.sample_name, 2),
          Compression::kGzip, settings.background);
    if (!settings.readtruth.empty()) {
      truth_ = std::make_unique<BlockWriter>(
          settings.readtruth, CompressionForName(settings.readtruth), false);
      truth_->text() += settings.concatemer_share > 0.0 ? ConcatemerTruthHeaderLine()
                        : long_                          ? LongReadTruthHeaderLine()
                                                         : ReadTruthHeaderLine();
    }
  }

  void Run() {
    std::vector<MoleculeGroup> groups =
        MoleculeGroups(upper_, records_, settings_);
    // One count per group, in group order, so the index ReadOrder returns is a group index.
    std::vector<uint64_t> counts;
    for (const MoleculeGroup &group : groups)
      counts.push_back(group.variant.reads);
    ReadOrder order(counts);
    std::string molecule;
    // index numbers the reads written and goes into their ids. A concatemer uses one index for its
    // two molecules.
    for (uint64_t index = 0; order.remaining() > 0; ++index) {
      const MoleculeGroup &group = groups[order.Next(random_)];
      unsigned pcr_subs = 0;
      std::string_view letters = upper_[group.record];
      if (!group.variant.changes.empty()) {
        // molecule is a buffer reused for every variant, and letters now points into it.
        ApplyVariant(letters, group.variant, molecule, pcr_subs);
        letters = molecule;
      }
      if (!long_) {
        WritePair(index, group.record, letters, pcr_subs);
        continue;
      }
      // A concatemer takes the next molecule drawn as its second.
      const size_t second = concatemers_ && order.remaining() > 0 &&
                                    random_.Next32() < concatemer_threshold_
                                ? order.Next(random_)
                                : groups.size();
      // groups.size() marks that there is no second molecule. A second molecule is drawn only with
      // concatemers on, at least one read left in the order and a draw below the threshold, and
      // that second draw uses up one more read.
      if (second == groups.size()) {
        WriteLongRead(index, group.record, letters, pcr_subs, nullptr);
        continue;
      }
      // The first molecule is copied into joined_ before the second ApplyVariant, because that
      // call refills the buffer the first molecule's view points into.
      joined_.assign(letters);
      std::string_view other = upper_[groups[second].record];
      if (!groups[second].variant.changes.empty()) {
        ApplyVariant(other, groups[second].variant, molecule, pcr_subs);
        other = molecule;
      }
      JoinMolecules(other);
      WriteLongRead(index, group.record, joined_, pcr_subs,
                    &records_[groups[second].record].key);
    }
    // R2's writer exists only for paired runs.
    fastq_[0]->Finish();
    if (fastq_[1]) fastq_[1]->Finish();
    if (truth_) truth_->Finish();
  }

 private:
  MateErrors WriteMate(const std::string &id, Mate mate,
                       std::string_view molecule, unsigned cluster_class) {
    MateSimulator &simulator = mate == Mate::kR1 ? r1_ : r2_;
    // The template is built with kTemplateSlack bases beyond the read length. It is then read into
    // letters_ and qualities_ in place.
    MateTemplate(molecule, mate, settings_.read_length + kTemplateSlack,
                 random_, template_);
    const MateErrors errors =
        simulator.Read(template_, random_, &letters_[0], &qualities_[0],
                       cluster_class);
    // Each mate goes to its own file. A FASTQ record is four lines: header with id and comment,
    // letters, '+', qualities.
    BlockWriter &out = *fastq_[int(mate)];
    std::string &text = out.text();
    text += '@';
    text += id;
    text += ' ';
    text += ReadComment(int(mate) + 1);
    text += '\n';
    text += letters_;
    text += "\n+\n";
    text += qualities_;
    text += '\n';
    out.RecordDone();
    return errors;
  }

  void WritePair(uint64_t index, size_t record, std::string_view molecule,
                 unsigned pcr_subs) {
    // Both mates of the pair share this id.
    const std::string id = ReadId(settings_.profile, index);
    // One class per cluster: R1 and R2 are read from the same one.
    const unsigned cluster_class = classes_ ? classes_->Draw(random_) : 0;
    const MateErrors e1 = WriteMate(id, Mate::kR1, molecule, cluster_class);
    MateErrors e2;
    if (settings_.paired)
      e2 = WriteMate(id, Mate::kR2, molecule, cluster_class);
    if (!truth_) return;
    const unsigned length = settings_.read_length;
    // Read bases past the molecule's end: a 230-base molecule read for 250 cycles gives 20, and a
    // molecule at least as long as the read gives 0.
    const size_t adapter =
        molecule.size() < length ? length - molecule.size() : 0;
    std::string &text = truth_->text();
    text += id + '\t' + records_[record].key + '\t' +
            std::to_string(e1.subs) + '\t' + std::to_string(e1.indels) +
            '\t';
    // Single-end runs write NA in both R2 columns, so every row has the same number of columns.
    if (settings_.paired)
      text += std::to_string(e2.subs) + '\t' + std::to_string(e2.indels);
    else
      text += std::string(kNotApplicable) + '\t' + kNotApplicable;
    text += '\t' + std::to_string(pcr_subs) + '\t' +
            std::to_string(adapter) + '\n';
    truth_->RecordDone();
  }

  // The whole molecule, reverse-complemented for half the reads (one draw).
  // Nanopore fusions join two molecules head to head (the second reverse-
  // complemented) through the sequencing adapter; PacBio ligation joins
  // them end to end, primer to primer, as the molecules carry them.
  void JoinMolecules(std::string_view second) {
    // A non-empty movie name takes the end-to-end join; any other long profile takes the nanopore
    // join. This is reached only when a long profile is set.
    if (settings_.long_profile->movie[0] != '\0') {
      joined_ += second;
      return;
    }
    joined_ += kNanoporeJoin;
    // Builds the reverse complement by walking the second molecule from its last letter.
    for (size_t i = second.size(); i-- > 0;) joined_ += Complement(second[i]);
  }

  void WriteLongRead(uint64_t index, size_t record, std::string_view molecule,
                     unsigned pcr_subs, const std::string *second_key) {
    // The top bit of one 32-bit draw picks the orientation, so each strand comes up half the time.
    const bool reverse = (random_.Next32() >> 31) != 0;
    if (reverse) {
      // oriented_ holds the reverse complement so that molecule can go on pointing at it.
      oriented_.assign(molecule.rbegin(), molecule.rend());
      for (char &c : oriented_) c = Complement(c);
      molecule = oriented_;
    }
    const LongReadErrors errors =
        long_->Read(molecule, random_, letters_, qualities_);
    const std::string id = LongReadId(*settings_.long_profile, index);
    const char strand = reverse ? '-' : '+';
    BlockWriter &out = *fastq_[0];
    std::string &text = out.text();
    text += '@';
    text += id;
    text += " strand=";
    text += strand;
    text += '\n';
    text += letters_;
    text += "\n+\n";
    text += qualities_;
    text += '\n';
    out.RecordDone();
    if (!truth_) return;
    std::string &line = truth_->text();
    // A long read fills the R1 error columns, writes NA for R2 and 0 for the adapter. The
    // concatemer column comes only when concatemers are on, and holds the second molecule's key or
    // NA.
    line += id + '\t' + records_[record].key + '\t' +
            std::to_string(errors.substitutions) + '\t' +
            std::to_string(errors.indels()) + '\t' + kNotApplicable + '\t' +
            kNotApplicable + '\t' + std::to_string(pcr_subs) + "\t0\t" + strand;
    if (concatemers_)
      line += '\t' + (second_key ? *second_key : std::string(kNotApplicable));
    line += '\n';
    truth_->RecordDone();
  }

  const std::vector<SequencedRecord> &records_;
  const SequencingSettings &settings_;
  // Upper-cased letters of each record, indexed like records_.
  std::vector<std::string> upper_;
  ReadRandom random_;
  MateSimulator r1_;
  MateSimulator r2_;
  std::unique_ptr<ClassPicker> classes_;  // with a model
  std::unique_ptr<LongReadSimulator> long_;  // long reads
  // Buffers reused from one read to the next.
  std::string oriented_;
  bool concatemers_ = false;
  uint32_t concatemer_threshold_ = 0;
  std::string joined_;
  std::unique_ptr<BlockWriter> fastq_[2];
  std::unique_ptr<BlockWriter> truth_;
  std::string template_;
  std::string letters_;
  std::string qualities_;
};

}  // namespace

const char *ReadTruthHeaderLine() {
  return "read\tkey\tr1_subs\tr1_indels\tr2_subs\tr2_indels\tpcr_subs\t"
         "adapter\n";
}

const char *LongReadTruthHeaderLine() {
  return "read\tkey\tr1_subs\tr1_indels\tr2_subs\tr2_indels\tpcr_subs\t"
         "adapter\tstrand\n";
}

const char *ConcatemerTruthHeaderLine() {
  return "read\tkey\tr1_subs\tr1_indels\tr2_subs\tr2_indels\tpcr_subs\t"
         "adapter\tstrand\tconcatemer\n";
}

void WriteSequencingRun(const std::vector<SequencedRecord> &records,
                        const SequencingSettings &settings) {
  // Short reads need a read length; a long read's length comes from its molecule.
  asserta(settings.read_length > 0 || settings.long_profile != nullptr);
  RunWriter writer(records, settings);
  writer.Run();
}

}  // namespace reads
