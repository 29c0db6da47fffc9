// Rows of delimited text: loading a text file as lines, splitting a row into trimmed fields with double
// quotes switching the separator off, and rows of integers with ranges ("1-3,5,7-8") both ways.
//
// Trimming removes leading and trailing characters of codes 0 to 32. A quote is never part of a field:
// each one toggles whether separators split, and two in a row leave nothing ("a""b" gives ab). When
// memory runs out each function answers as for a row without fields: null, 0 or an empty row.
#pragma once

#include <memory>

#include "Vcl/AnsiString.h"
#include "Vcl/TStringList.h"

namespace Toolra {

// The lines of the file (split at CR, LF and CR LF, neither split further nor trimmed), or null when the
// file cannot be read or memory runs out.
std::unique_ptr<Vcl::TStringList> LoadCSVFile(const Vcl::AnsiString& fileName);

// The trimmed fields of the trimmed row, or null when it has none. Every separator outside quotes ends a
// field, also an empty one; the text after the last separator is a field only when it is not empty
// after trimming ("a,b," gives two fields).
std::unique_ptr<Vcl::TStringList> SplitCSVRow(char separator, const Vcl::AnsiString& row);

// The list form applied to the line at `index` of `list`; null also for a null list or an index
// outside it.
std::unique_ptr<Vcl::TStringList> SplitCSVRow(char separator, const Vcl::TStringList* list, int index);

// Stores at most `maxFields` trimmed fields into fields[0 ..] and answers how many. The text after the
// last separator is stored only when a separator came before it, something (a character or a quote)
// follows that separator and room is left: a row without a separator outside quotes gives 0 fields,
// and `""` after the last separator stores an empty field. Nothing is read after the last field that
// fits. A null array or a count of 0 or less answers 0.
int SplitCSVRow(int maxFields, char separator, const Vcl::AnsiString& row, Vcl::AnsiString* fields);

// Reads the fields of the list form as integers or ranges, storing at most `maxValues` values into
// values[0 ..] and answering how many. A field reads as C's sscanf reads "%ld-%ld": "a-b" stores a,
// a+1, ..., b (nothing when a > b), "-5--3" is the range -5 to -3, one number stores it ("2 - 5" stores
// 2), a field without a number is skipped. Numbers outside the int range make the field be skipped.
int ParseCSVRowOfInts(int maxValues, char separator, const Vcl::AnsiString& row, int* values);

// Joins runs of consecutive ascending values as "first-last" and single values as themselves, with
// the separator between them and nowhere else ({1,2,3,5,7,8} and ',' give "1-3,5,7-8"). Empty for a
// count of 0 or less or a null array.
Vcl::AnsiString ComposeCSVRowOfInts(int count, char separator, const int* values);

} // namespace Toolra
