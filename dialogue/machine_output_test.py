#!/usr/bin/env python3
"""The CSV and JSON of --formato, read back by Python's own parsers: every field
equals what the text report of the same run prints, in the C locale and in an
Italian one (whose decimal comma must not show); an unknown format is a usage
error.

    machine_output_test.py PROGRAM
"""
import csv
import io
import json
import math
import os
import struct
import subprocess
import sys
from decimal import ROUND_HALF_UP, Decimal

PROGRAM = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(arguments, locale="C"):
    environment = dict(os.environ, LC_ALL=locale)
    done = subprocess.run([PROGRAM] + arguments, capture_output=True, env=environment)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def as_float32(text):
    """The float nearest to a decimal text."""
    return struct.unpack("f", struct.pack("f", float(text)))[0]


def report_format(value):
    """A float as the report prints it: from its exact value, half up to 6
    decimals, fixed between the decimal exponents -4 and 6."""
    if math.isnan(value) or math.isinf(value):
        return "non rappresentabile"
    if value == 0:
        return "0"
    exact = Decimal(value)
    magnitude = abs(exact)
    exponent = magnitude.adjusted()

    def strip(text):
        return text.rstrip("0").rstrip(".") if "." in text else text

    if -4 <= exponent <= 6:
        text = strip(format(magnitude.quantize(Decimal("0.000001"), rounding=ROUND_HALF_UP), "f"))
    else:
        mantissa = magnitude.scaleb(-exponent).quantize(Decimal("0.000001"), rounding=ROUND_HALF_UP)
        if mantissa >= 10:
            mantissa = (mantissa / 10).quantize(Decimal("0.000001"), rounding=ROUND_HALF_UP)
            exponent += 1
        text = strip(format(mantissa, "f")) + "e" + ("+" if exponent >= 0 else "-") + "%02d" % abs(exponent)
    return ("-" if exact < 0 else "") + text


def number_after(report, label, start=0):
    at = report.find(label, start)
    if at < 0:
        return None
    at += len(label)
    end = report.find("\n", at)
    return report[at:end if end >= 0 else len(report)].strip()


def text_report(function, a, b, parts, theoretical, comparison):
    """What the text report of the single run prints, by field."""
    arguments = ["-f", function, "-a", a, "-b", b, "-n", str(parts)]
    if theoretical is not None:
        arguments += ["-t", theoretical]
    if comparison:
        arguments += ["-c"]
    status, report, _ = run(arguments)
    check(status == 0, "text run %s" % arguments)
    fields = {
        "passo": number_after(report, "Utilizzando un passo uguale a "),
        "eccesso": number_after(report, "Integrale definito per Eccesso ="),
        "difetto": number_after(report, "Integrale definito per Difetto ="),
        "medio": number_after(report, "Integrale Medio ="),
        "teorico": number_after(report, "Integrale inserito dall'utente ="),
        "errore_percentuale": number_after(report, "\nErrore Riscontrato ="),
    }
    failed = 0
    for line in report.split("\n"):
        if line.endswith("con errore, contati 0") or line.endswith("con errore, contato 0"):
            if not line.startswith(" "):
                failed = int(line.split()[0])
    fields["punti_con_errore"] = failed
    if comparison:
        start = report.find("Le stesse somme in aritmetica float")
        fields["float_bloccato"] = "il passo non fa avanzare" in report[start:]
        fields["float_eccesso"] = number_after(report, "  Integrale definito per Eccesso =", start)
        fields["float_difetto"] = number_after(report, "  Integrale definito per Difetto =", start)
        fields["float_medio"] = number_after(report, "  Integrale Medio =", start)
        fields["float_errore_percentuale"] = number_after(report, "  Errore Riscontrato =", start)
        points = number_after(report, "  Ascisse: ", start)
        fields["float_punti"] = int(points.split()[0]) if points else None
    return fields


def compare_row(row, expected, where):
    """A row read from CSV or JSON (numbers as text or as JSON numbers)
    against the text report's fields."""
    not_finite = row["non_rappresentabili"]
    if isinstance(not_finite, str):
        not_finite = not_finite.split()
    for name, shown in expected.items():
        value = row[name]
        if name in ("punti_con_errore", "float_punti"):
            # A stalled float walk shows no count of points in the text.
            check(shown is None or int(value) == shown, "%s %s: %r against %r" % (where, name, value, shown))
            continue
        if name == "float_bloccato":
            check(value in (shown, "true" if shown else "false"), "%s %s: %r" % (where, name, value))
            continue
        absent = value is None or value == ""
        if shown is None or shown.startswith("non calcolabile"):
            check(absent, "%s %s: %r where the report has none" % (where, name, value))
        elif shown == "non rappresentabile":
            check(absent and name in not_finite, "%s %s: %r, flags %r" % (where, name, value, not_finite))
        else:
            check(not absent, "%s %s: absent where the report has %s" % (where, name, shown))
            if not absent:
                got = report_format(as_float32(str(value)))
                check(got == shown, "%s %s: %s prints %s, the report %s" % (where, name, value, got, shown))


CASES = [
    ("sen(x)+2", "0", "1", [10, 100, 100000], "2.4597", False),
    ("x", "0", "1", [3], "0.5", True),
    ("rad(x)", "-1", "1", [4, 10], None, True),  # points that fail, counted
    ("1", "1", "2", [100000000], "1", True),  # a float walk that stalls
    ("300000000000000000000000000000000000000", "0", "2", [4], "0", False),  # beyond the floats
    ("x", "0", "1", [4], "0", False),  # no error against 0
]

LOCALES = ["C"]
available = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
if any(name.lower().replace("-", "") == "it_it.utf8" for name in available):
    LOCALES.append("it_IT.UTF-8")
else:
    print("it_IT.UTF-8 is not generated here (tools/setup makes it): only the C locale")

for function, a, b, parts, theoretical, comparison in CASES:
    arguments = ["-f", function, "-a", a, "-b", b, "-n", ",".join(str(p) for p in parts)]
    if theoretical is not None:
        arguments += ["-t", theoretical]
    if comparison:
        arguments += ["-c"]
    expected = [text_report(function, a, b, p, theoretical, comparison) for p in parts]
    for locale in LOCALES:
        where = "%s under %s" % (" ".join(arguments), locale)
        status, out, err = run(arguments + ["--formato=csv"], locale)
        check(status == 0 and err == "", "%s: status %d, %r" % (where, status, err))
        check(all(line.endswith("\r") for line in out.split("\n")[:-1]), where + ": CSV lines end in CRLF")
        rows = list(csv.DictReader(io.StringIO(out, newline="")))
        check(len(rows) == len(parts), "%s: %d CSV rows" % (where, len(rows)))
        for row, shown, p in zip(rows, expected, parts):
            check(int(row["parti"]) == p and int(row["punti"]) == p + 1, where + ": parti, punti")
            compare_row(row, shown, "CSV %s, %d parts" % (where, p))
        status, out, err = run(arguments + ["--formato=json"], locale)
        check(status == 0 and err == "", "%s: status %d, %r" % (where, status, err))
        document = json.loads(out)
        check(document["funzione"] == function, where + ": funzione")
        check(report_format(document["a"]) == report_format(float(a)), where + ": a")
        check(len(document["righe"]) == len(parts), where + ": JSON rows")
        for row, shown, p in zip(document["righe"], expected, parts):
            compare_row(row, shown, "JSON %s, %d parts" % (where, p))

status, out, err = run(["-f", "x", "-a", "0", "-b", "1", "-n", "4", "--formato=xml"])
check(status == 2 and out == "" and "formato sconosciuto 'xml'" in err, "unknown format: %d %r" % (status, err))
status, out, err = run(["--formato=csv"])
check(status == 2 and "--formato" in err, "the dialogue with --formato: %d %r" % (status, err))

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
