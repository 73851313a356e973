// Subject reading and transformation: one subject's record is read from
// the data file, assigned to a group of the analysis, transformed, reshaped
// from data-file positions into within cells (the translation records) and
// transformed once more. The result is the subject vector that the
// accumulation adds up: value (withinCell - 1) x NDV + dv.
//
// The data file after its header is a stream of records of LinesPerSubject
// data lines with DVsPerLine free-format numbers each. Every data line
// begins with a blank; between one data line and the next, every line whose
// first character is not a blank (comments, empty lines) is passed over.
#pragma once

#include <string_view>

#include "analysis/design/DesignModel.h"
#include "support/DynArray.h"
#include "support/TextReader.h"

// What the scan of the data file noticed on the way: lines passed over that
// look like data lines that lost their leading blank (first character a
// digit, a sign, a point or a tab).
struct DataScan {
  long long dataLikeSkipped = 0;
  long firstDataLikeLine = 0;
};

// Positions the file at the second character of the next line that begins
// with a blank (the rest of the current line is passed over first), or at
// the end of the file.
void SkipToDataLine(TextReader& f, DataScan& scan);

// True when nothing but blanks, tabs, line ends and lines that
// SkipToDataLine passes over remain. Otherwise the file is left at the first
// character of the next value.
bool AtDataEnd(TextReader& f, DataScan& scan);

// Reads the record of subject `subject` (LinesPerSubject x DVsPerLine
// values, in reading order) into buffer[1..]. A file that ends inside the
// record stops the run: "ERROR: the data file ends inside the record of
// subject N." on the console, exit code 1. A value that is not a number is
// run-time error 106.
void ReadSubject(TextReader& f, const DesignModel& m, RealArray& buffer, long long subject, DataScan& scan);

// The group of the analysis of subject `subject` (1-based count of records
// read): blocks of ByGroup subjects or interleaved over NGroups, then
// GroupMap. 0 or less: the subject is skipped. A group above nGroupCells
// (or a data-file group beyond GroupMap) stops the run through
// ReportDesignMismatch ("group of subject N: G <> 1..C").
long long SubjectGroup(const DesignModel& m, long long subject, long long nGroupCells);

// The value of one transformation code (see TransformationCode). A value
// outside the transformation's domain stops the run through
// ReportRangeError; a result beyond the stored range is run-time error 205.
long double Transform(int code, long double v);

// Transforms outer x inner values in place; value k takes the code of its
// inner index, codes[(k - 1) mod inner + 1].
void ApplyTransforms(long long outer, long long inner, const IntArray& codes, RealArray& values);

// dst[i - 1] := src[i] for i = 2..n, then dst[n] := src[1].
void RotateLeft(int n, const IntArray& src, IntArray& dst);

// Work arrays of ReshapeSubject, kept between subjects.
struct ReshapeScratch {
  IntArray inSizes, outSizes, idxIn, idxOut, order, combineOrder, count;
  int nCap = -1;
  long long countCap = -1;
};

// Reshapes a subject's values, an n-dimensional array over the record
// dimensions with sizes[1..n] (dimension 1 fastest), one dimension at a
// time: records[k] (when allocated) translates dimension k (kind 1: a code
// per level, the mean of the levels with the same positive code, minus the
// levels with a negative code; kind 2: each output level a sum of input
// levels times integer coefficients); a dimension without a record passes
// unchanged. The axes rotate so that after n steps the starting order is
// back. Works between `input` and `other`, both large enough for every
// intermediate array; returns the one that holds the result.
RealArray& ReshapeSubject(RealArray& input, RealArray& other, int n, const IntArray& sizes,
                          const DynArray<IntArray>& records, ReshapeScratch& scratch);
