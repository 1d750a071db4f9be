#pragma once

// The number a value field stands for, computed from the value itself.
//
// trasNS writes a float v as nine characters of text and every reader takes
// the text back with the decimal reading; fieldReading gives that reading
// (the long double the text rounds to) without writing or reading text:
// for the plain range it finds the nine significant digits of "%.9g" with
// integer arithmetic on v's significand, drops the digits that the cut to
// nine characters loses, and forms the reading with one correctly rounded
// division, as the decimal reading does. Other values (exponent fields)
// take the textual path, which is the definition.
//
// Cifra's reading of the field is fieldReading(v) rounded to double; the
// final reading of point evaluation is fieldReading(v) rounded to float.
long double fieldReading(float v);

// The same reading through the text: trasNS, then the decimal reading.
long double fieldReadingThroughText(float v);
