// The design model: the analysis program's description of one run. What the
// data file holds per subject, how its groups and data positions translate
// into the cells of the analysis, which factors the analysis has, which DVs
// are analysed under which names and which transformation is applied.
//
// The run owns one DesignModel. The driver sets the three header counts from
// the data file, one of the two design readers fills the rest, the work-array
// set-up adds the counts (NWithinCells, NCells, NSources, ...); from then
// on the engine and the output only read it. Every table is a dynamic array indexed from 1 and is kept
// for the whole run.
//
// The run also owns one CommentStore: the comment lines of the file scanned
// last (the design file), echoed at the head of both results files.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "support/DynArray.h"

// Transformation codes: 0..9 name the transformations below; any other
// integer k (below 1 or above 9) means "add k to the value" (0 adds nothing).
enum TransformationCode : int {
  kTransNone = 0,        // "NONE": no change
  kTransLnX = 1,         // "LNX"
  kTransLnSqrX = 2,      // "LNSQRX"
  kTransSqrtX = 3,       // "SQRTX"
  kTransInverse = 4,     // "INVERSE"
  kTransRToZ = 5,        // "RTOZ"
  kTransArcsinPc = 6,    // "ARCSIN(PC)"
  kTransSqrtXHalf = 7,   // "SQRT(X+.5)"
  kTransLnXPlus1 = 8,    // "LN(X+1)"
  kTransInvXPlus1 = 9,   // "1DIV(X+1)"
};

// The names of codes 0..9, as the full design form writes them.
inline constexpr std::array<const char*, 10> kTransformationNames = {
    "NONE",    "LNX",        "LNSQRX",     "SQRTX",    "INVERSE",
    "RTOZ",    "ARCSIN(PC)", "SQRT(X+.5)", "LN(X+1)",  "1DIV(X+1)"};

// The kind of a translation record (its element 1).
enum CodeKind : int {
  kCodeList = 1,  // element 2..size+1: the code of each level of the dimension
  kPairList = 2,  // element 2: c levels after translation; then per level a
                  // count n and n pairs (input level, integer coefficient)
};

inline constexpr int kMaxDV = 50;              // DVs analysed at most
inline constexpr int kMaxLayoutDims = 50;      // record dimensions at most
inline constexpr int kMaxPairRecord = 300;     // integers of a kind-2 record
inline constexpr int kFactorNameWidth = 12;    // factor names are padded to it

struct DesignModel {
  // Data-file header (set by the driver from the data file).
  int NGroups = 0;          // groups in the data file
  int LinesPerSubject = 0;  // data lines per subject
  int DVsPerLine = 0;       // values on each data line

  // Factors of the analysis. Factors 1..NWithin are the within factors,
  // NWithin+1..NFactors the between factors; they are held in the reverse of
  // the order in which the design file lists them (position NFactors is the
  // file's first between factor, position 1 its last within factor).
  int NFactors = 0;
  int NWithin = 0;
  IntArray FactorLevels;      // [1..NFactors] levels of each factor
  Str80Array FactorNames;     // [1..NFactors] blank-padded to >= 12 characters
  // Counts the factors define (the work-array set-up sets them; every
  // table of the engine and the output is sized by them).
  long long NGroupCells = 0;     // product of the between factors' levels
  long long NWithinCells = 0;    // product of the within factors' levels
  long long NCells = 0;          // product of all factors' levels
  long long NWithinSources = 0;  // 2 ^ NWithin: subsets of the within factors
  long long NSources = 0;        // 2 ^ NFactors: sources, the grand mean included
  long long NTerms = 0;          // NSources + NWithinSources: sources and error terms

  // DVs analysed.
  int NDV = 0;          // at most 50
  Str80Array DVNames;   // [1..NDV]
  int FirstDV = 0;      // the range the output writes: 1 ..
  int LastDV = 0;       // .. NDV

  // Assignment of subjects to data-file groups. With ByGroupOn the subjects
  // come in blocks of ByGroup per data-file group; otherwise subject s
  // belongs to group s mod NGroups (a remainder of 0 meaning NGroups).
  bool ByGroupOn = false;
  int ByGroup = 0;
  // With GroupCodesOn, GroupMap[g] is the group of the analysis
  // (1..NGroupCells) of data-file group g; 0 or less drops the subjects of
  // that group.
  bool GroupCodesOn = false;
  // [1..P], where P is the number of data-file groups that the group translation
  // describes (full form: the product of the data's between level fields;
  // short form: NGroups). When P differs from NGroups the design does not
  // describe the data file's groups and the consistency check reports
  // "number of groups"; a data-file group beyond Count() has no mapping.
  IntArray GroupMap;

  // Layout of one subject's record and its translation into cells.
  // Dimension 1 is the DV dimension (size DVsPerLine) and varies fastest.
  bool WithinCodesOn = false;
  int LayoutDims = 0;
  IntArray LayoutSizes;    // [1..LayoutDims]
  Str80Array LayoutNames;  // [1..LayoutDims]; element 1 is "DV" padded to 12
  // [1..50]: the translation record of each record dimension, or an
  // unallocated array (Valid() false) when the dimension passes unchanged.
  // Element 1 of a record is its CodeKind.
  DynArray<IntArray> WithinCodes;

  // Transformations.
  bool TransformOn = false;      // transform raw values before translation
  IntArray DVTransform;          // [1..DVsPerLine] code per data position
  bool PostTransformOn = false;  // transform translated values (needs WithinCodesOn)
  IntArray DVPostTransform;      // [1..NDV] code per analysed DV
};

// Sets the default layout: the record dimensions map one to one onto the DV
// dimension and the within factors. LayoutDims := NWithin + 1; LayoutSizes
// and LayoutNames get LayoutDims elements: element 1 is DVsPerLine and "DV"
// padded to 12 characters, element k (2..LayoutDims) FactorLevels[k-1] and
// FactorNames[k-1]. Stops the run through HaltNoMemory when the memory is
// refused (HaltTooBig for a count beyond the allocators).
void SetDefaultLayout(DesignModel& m);

// The comment store: the leading comment lines of the file scanned last,
// each as it stood in the file (beginning with its "*"), at most 120
// characters, numbered 1..NCommentLines.
inline constexpr int kMaxCommentLines = 200;
inline constexpr int kMaxCommentLength = 120;

struct CommentStore {
  std::array<std::string, kMaxCommentLines + 1> CommentLines;  // [1..200]
  int NCommentLines = 0;
};
