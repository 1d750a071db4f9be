/*
 * Turns each result row into one ordered list of named text cells, which the CSV and JSON writers
 * then render in their own syntax. rowFields alone sets the columns and their order, so both
 * formats carry the same fields. Values that are not finite become empty cells while their names
 * are gathered, and the gathered names go in as the row's last field.
 */
#include "report/machine_report.h"

#include <charconv>
#include <cmath>

namespace {

// One value of a row: its field's name and its text, empty where absent or
// not finite.
struct Field {
  std::string name;
  std::string text;
  bool number = true;  // a JSON number (or boolean), not a string
};

// The fields of a row, in the order of the CSV columns.
class RowFields {
 public:
  void count(const char* name, long long value) { fields_.push_back({name, std::to_string(value)}); }
  void flag(const char* name, bool value) { fields_.push_back({name, value ? "true" : "false"}); }
  void text(const char* name, std::string value) { fields_.push_back({name, std::move(value), false}); }
  // The name is kept in a blank-separated list, so names must hold no blanks: with eccesso and
  // medio infinite it reads "eccesso medio".
  void value(const char* name, float v) {
    if (!std::isfinite(v)) {
      absent(name);
      if (!notFinite_.empty()) notFinite_ += ' ';
      notFinite_ += name;
      return;
    }
    fields_.push_back({name, shortestDecimal(v)});
  }
  void absent(const char* name) { fields_.push_back({name, ""}); }

  const std::vector<Field>& fields() const { return fields_; }
  const std::string& notFinite() const { return notFinite_; }

 private:
  std::vector<Field> fields_;
  std::string notFinite_;
};

// What the report says of a result: its value, or absent where it has none.
void addError(RowFields& row, const char* name, bool defined, float error) {
  if (defined) {
    row.value(name, error);
  } else {
    row.absent(name);
  }
}

RowFields rowFields(const MachineReport& report, const MachineRow& row) {
  RowFields fields;
  const RunResults& r = row.results;
  fields.count("parti", row.parts);
  fields.value("passo", r.step);
  // n parts have n + 1 ends: 4 parts give 5 abscissae.
  fields.count("punti", row.parts + 1);
  fields.value("eccesso", r.eccesso);
  fields.value("difetto", r.difetto);
  fields.value("medio", r.medio);
  if (report.theoreticalValueKnown) {
    fields.value("teorico", report.intT);
  } else {
    fields.absent("teorico");
  }
  addError(fields, "errore_percentuale", r.errorDefined, r.error);
  fields.count("punti_con_errore", row.failedPoints);
  // The float columns depend on the row too, while csvReport takes its header from the first row:
  // rows must agree on having classic, or cells and header no longer match.
  if (report.comparison && row.classic != nullptr) {
    const ClassicResults& c = *row.classic;
    fields.count("float_punti", c.points);
    if (c.stalled) {
      // A stalled walk has no sums to show, but the same four columns are still added so that the
      // row keeps its shape.
      for (const char* name : {"float_eccesso", "float_difetto", "float_medio", "float_errore_percentuale"})
        fields.absent(name);
    } else {
      fields.value("float_eccesso", c.eccesso);
      fields.value("float_difetto", c.difetto);
      fields.value("float_medio", c.medio);
      addError(fields, "float_errore_percentuale", c.errorDefined, c.error);
    }
    fields.count("float_punti_con_errore", c.failed);
    fields.flag("float_bloccato", c.stalled);
  }
  // Must stay after every value call, since the list of names is complete only then.
  fields.text("non_rappresentabili", fields.notFinite());
  return fields;
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    // A quote inside the field is doubled: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  // Unsigned, as a UTF-8 byte above 0x7F could be negative in a plain char and be taken for a
  // control character.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string jsonValue(const Field& field) {
  if (!field.number) {
    // Told apart by its name, which must stay the one rowFields gives it.
    if (field.name != "non_rappresentabili") return jsonString(field.text);
    // The names of the values that are no finite number, as a list.
    std::string list = "[";
    std::size_t start = 0;
    // "eccesso medio" is cut at 7 and then at its end, 13, giving ["eccesso", "medio"]; an empty
    // text gives [].
    while (start < field.text.size()) {
      std::size_t end = field.text.find(' ', start);
      if (end == std::string::npos) end = field.text.size();
      if (list.size() > 1) list += ", ";
      list += jsonString(field.text.substr(start, end - start));
      start = end + 1;
    }
    return list + "]";
  }
  return field.text.empty() ? "null" : field.text;
}

}  // namespace

std::string shortestDecimal(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminator, so the end comes from result.ptr.
  return std::string(text, result.ptr);
}

std::string csvReport(const MachineReport& report) {
  std::string out;
  bool header = true;
  for (const MachineRow& row : report.rows) {
    const RowFields fields = rowFields(report, row);
    // The names come from the first row's fields, so a report without rows gives an empty string,
    // with no header.
    if (header) {
      for (std::size_t k = 0; k < fields.fields().size(); ++k) {
        if (k > 0) out += ',';
        out += fields.fields()[k].name;
      }
      out += "\r\n";
      header = false;
    }
    for (std::size_t k = 0; k < fields.fields().size(); ++k) {
      if (k > 0) out += ',';
      out += csvField(fields.fields()[k].text);
    }
    out += "\r\n";
  }
  return out;
}

std::string jsonReport(const MachineReport& report) {
  // The entry must not be null, and a and b must be finite: they do not pass through RowFields,
  // which would turn other values into null.
  std::string out = "{\n  \"funzione\": " + jsonString(std::string(report.entry->funzione, report.entry->lung)) +
                    ",\n  \"a\": " + shortestDecimal(report.a) + ",\n  \"b\": " + shortestDecimal(report.b) +
                    ",\n  \"righe\": [";
  for (std::size_t r = 0; r < report.rows.size(); ++r) {
    out += r == 0 ? "\n    {" : ",\n    {";
    const RowFields fields = rowFields(report, report.rows[r]);
    for (std::size_t k = 0; k < fields.fields().size(); ++k) {
      const Field& field = fields.fields()[k];
      if (k > 0) out += ", ";
      out += jsonString(field.name) + ": " + jsonValue(field);
    }
    out += "}";
  }
  return out + "\n  ]\n}\n";
}
